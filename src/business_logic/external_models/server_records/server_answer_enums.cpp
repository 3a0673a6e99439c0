#include "business_logic/external_models/server_records/server_answer_enums.h"

#include <array>
#include <utility>

namespace kelvaro {

namespace {
struct DeviceAccessEntry {
    DeviceAccessRequestResult value;
    const char* name;
    const char* wire;
};
constexpr std::array<DeviceAccessEntry, 3> kDeviceAccess{{
    {DeviceAccessRequestResult::pending, "pending", "PENDING"},
    {DeviceAccessRequestResult::mailSent, "mailSent", "MAIL_SENT"},
    {DeviceAccessRequestResult::authorized, "authorized", "AUTHORIZED"},
}};

struct ResetEntry {
    PasswordResetRequestStatus value;
    const char* name;
    const char* wire;
};
constexpr std::array<ResetEntry, 2> kReset{{
    {PasswordResetRequestStatus::pendingAdminCheck, "pendingAdminCheck", "pending_admin_check"},
    {PasswordResetRequestStatus::mailSent, "mailSent", "mail_sent"},
}};

template <class Table, class V>
const auto& entryOf(const Table& table, V value) {
    for (const auto& e : table)
        if (e.value == value) return e;
    return table.front();
}
}  // namespace

std::optional<DeviceAccessRequestResult> deviceAccessRequestResultFromWire(const QString& text) {
    for (const auto& e : kDeviceAccess)
        if (text == QLatin1String(e.wire)) return e.value;
    return std::nullopt;
}
QString toWire(DeviceAccessRequestResult value) {
    return QLatin1String(entryOf(kDeviceAccess, value).wire);
}
QString toName(DeviceAccessRequestResult value) {
    return QLatin1String(entryOf(kDeviceAccess, value).name);
}
QString toString(DeviceAccessRequestResult value) {
    return QStringLiteral("DeviceAccessRequestResult.") + toName(value);
}

std::optional<PasswordResetRequestStatus> passwordResetRequestStatusFromWire(const QString& text) {
    for (const auto& e : kReset)
        if (text == QLatin1String(e.wire)) return e.value;
    return std::nullopt;
}
QString toWire(PasswordResetRequestStatus value) {
    return QLatin1String(entryOf(kReset, value).wire);
}
QString toName(PasswordResetRequestStatus value) {
    return QLatin1String(entryOf(kReset, value).name);
}
QString toString(PasswordResetRequestStatus value) {
    return QStringLiteral("PasswordResetRequestStatus.") + toName(value);
}

}  // namespace kelvaro
