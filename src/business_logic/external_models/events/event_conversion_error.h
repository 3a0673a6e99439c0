#pragma once
// The failure of the event dispatcher: no kind has the tag under "T".

#include "foundation/json_io.h"

#include <string>

namespace kelvaro {

class KelvaroEventConversionError : public JsonFormatError {
public:
    KelvaroEventConversionError(std::string jsonKey, std::string family, std::string message)
        : JsonFormatError(message),
          _jsonKey(std::move(jsonKey)),
          _family(std::move(family)),
          _message(std::move(message)) {}
    const std::string& jsonKey() const { return _jsonKey; }  // "T"
    const std::string& family() const { return _family; }    // "KelvaroEvent"
    const std::string& message() const { return _message; }  // Invalid union type "..."!

private:
    std::string _jsonKey;
    std::string _family;
    std::string _message;
};

}  // namespace kelvaro
