#pragma once
// The pro server's answer to a configuration request.

#include <boost/json/fwd.hpp>

#include <QString>

#include <optional>

namespace kelvaro {

struct ProConfigResponse {
    std::optional<QString> newUrl;  // a new base URL for the server
    QString bankName;
    bool preventUpdatePopup = false;

    // "bankName" required; "newUrl" missing or null is none; "preventUpdatePopup" missing
    // or null is false.
    static ProConfigResponse fromJson(const boost::json::object& json);
};

}  // namespace kelvaro
