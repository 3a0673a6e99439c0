/*
 * Lets an HTTP client play the administrator of the fake pro server. Two hooks change settings
 * that stay in force until changed again, and two act at once on a given device or user. All of
 * them work on the server object shared with the "/pro" route, so their effect shows in the
 * program's later requests there.
 */
#include "pro_admin_hooks.h"

#include "foundation/json_io.h"

#include <cstdio>

using namespace kelvaro;
using namespace kelvaro::testing;

FakeResponse ProAdminHooks::handle(const FakeRequest& request) {
    if (request.method != QLatin1String("POST")) return FakeResponse::empty(405);
    try {
        const auto body = request.jsonBody();
        const QString& hook = request.endpoint;
        if (hook == QLatin1String("set-device-access-mode")) {
            const QString mode = json::readString(body, "mode");
            if (mode == QLatin1String("authorizeAtOnce")) {
                _server->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::authorizeAtOnce;
            } else if (mode == QLatin1String("mailCode")) {
                _server->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::mailCode;
            } else if (mode == QLatin1String("adminApproval")) {
                _server->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::adminApproval;
            } else {
                // The body was readable but the mode is not one of the three names, which are
                // case-sensitive. The current mode stays.
                return FakeResponse::empty(400);
            }
        } else if (hook == QLatin1String("set-reset-needs-admin")) {
            _server->settings.passwordResetNeedsAdmin = json::readBool(body, "needsAdmin");
        } else if (hook == QLatin1String("authorise-device")) {
            _server->authoriseDevice(json::readString(body, "deviceId"));
        } else if (hook == QLatin1String("grant-password-reset")) {
            const QString email = json::readString(body, "email");
            _server->grantPasswordReset(email);
            // The token is read back after the grant. When there is none, nothing is printed and
            // the hook still answers 204.
            if (const auto token = _server->resetTokenOf(email)) {
                std::printf("mail to %s: password reset token: %s\n", qPrintable(email), qPrintable(*token));
                // Output to a pipe or file is buffered, so without the flush someone waiting for
                // the token might not see it.
                std::fflush(stdout);
            }
        } else {
            return FakeResponse::empty(404);
        }
    } catch (const JsonFormatError&) {
        return FakeResponse::empty(400);
    }
    return FakeResponse::empty(204);
}
