#pragma once
// The wire form of an emergency message and of the server's answer that carries it.

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstddef>
#include <optional>

namespace kelvaro {

struct EmergencyMessageDto {
    std::optional<QString> publishDate;
    std::optional<QString> maxDate;
    std::optional<QString> minVersion;
    std::optional<QString> maxVersion;
    std::optional<bool> hideAndroid;
    std::optional<bool> hideWindows;
    std::optional<bool> hideIOS;
    std::optional<bool> hideMacOS;
    std::optional<bool> hideLinux;
    std::optional<QString> link;
    std::optional<QString> fr;
    std::optional<QString> en;

    // Every key optional; missing or null gives none; other types fail.
    static EmergencyMessageDto fromJson(const boost::json::object& json);
    // The twelve keys in order, none as null.
    boost::json::object toJson() const;

    bool operator==(const EmergencyMessageDto&) const = default;
    std::size_t hash() const;
    QString toString() const;
};

struct EmergencyMessageResponseDto {
    std::optional<EmergencyMessageDto> emergencyMessageDto;  // "emergencyMessage"
    double emergencyMessageCheckFrequencyInMinutes = 0;      // "emergencyMessageCheckFrequencyMinutes"

    // The frequency must be a JSON integer (held as a real).
    static EmergencyMessageResponseDto fromJson(const boost::json::object& json);

    bool operator==(const EmergencyMessageResponseDto&) const = default;
    std::size_t hash() const;
    QString toString() const;
};

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::EmergencyMessageDto> {
    std::size_t operator()(const kelvaro::EmergencyMessageDto& v) const noexcept { return v.hash(); }
};
template <>
struct std::hash<kelvaro::EmergencyMessageResponseDto> {
    std::size_t operator()(const kelvaro::EmergencyMessageResponseDto& v) const noexcept { return v.hash(); }
};
