/*
 * Passes each request to the fake pro server, then looks up whether a code or token now exists for
 * the user and device named in the body, and prints it as mail. The server is asked after every
 * such request, so the last printed values are remembered to avoid repeats.
 */
#include "pro_mailbox.h"

#include "foundation/json_io.h"

#include <cstdio>

using namespace kelvaro;
using namespace kelvaro::testing;

// _server is declared before _host, so it takes its copy before the pointer is moved away.
// Swapping the two members would leave _server null.
ProMailbox::ProMailbox(std::shared_ptr<FakeProServer> server) : _server(server), _host(std::move(server)) {}

FakeResponse ProMailbox::handle(const FakeRequest& request) {
    // Handled first, so that a code created by this very request is found below.
    auto response = _host.handle(request);
    std::optional<QString> email;
    std::optional<QString> deviceId;
    try {
        const auto body = request.jsonBody();
        email = json::readOptString(body, "userEmail");
        deviceId = json::readOptString(body, "deviceId");
    } catch (const JsonFormatError&) {
        return response;  // the server has refused it already
    }
    if (!email || !deviceId) return response;
    if (const auto code = _server->validationCodeOf(*deviceId))
        _print(*email, QStringLiteral("validation code for device ") + *deviceId, *code, _codes);
    if (const auto token = _server->resetTokenOf(*email))
        _print(*email, QStringLiteral("password reset token"), *token, _tokens);
    return response;
}

// The key joins the kind of mail and the address. For codes the kind includes the device id, so
// two devices of one user are tracked apart. A repeated value is silent, and a changed one is
// printed and replaces it.
void ProMailbox::_print(const QString& to, const QString& what, const QString& value, QHash<QString, QString>& sent) {
    const QString key = what + u'|' + to;
    if (sent.value(key) == value) return;
    sent.insert(key, value);
    std::printf("mail to %s: %s: %s\n", qPrintable(to), qPrintable(what), qPrintable(value));
    std::fflush(stdout);
}
