#pragma once
// A folder as the professional contents store it. Its name comes before its parent.

#include <boost/json/fwd.hpp>

#include <QString>

namespace kelvaro {

struct FolderDTO {
    QString id;
    QString name;
    QString parentID;  // "0_0" at the root
    // Whether the folder stands for a shared vault; a missing or null key reads as false.
    bool isSharedVault = false;

    // Throws JsonFormatError.
    static FolderDTO fromJson(const boost::json::object& json);
    boost::json::object toJson() const;

    bool operator==(const FolderDTO& other) const = default;
    std::size_t hash() const;
    QString toString() const;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::FolderDTO> {
    std::size_t operator()(const kelvaro::FolderDTO& r) const noexcept { return r.hash(); }
};
