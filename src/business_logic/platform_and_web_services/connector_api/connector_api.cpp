/*
 * Talks to a partner's own server about a user's account there: button configuration, creation,
 * connection, export, update and deletion. Each call builds its address with partnerEndpointUrl,
 * sends JSON through ProxiedRequest and decodes the reply, and each has its own rule for which
 * status or body means refusal. Most failures are thrown to the awaiting caller; deletion instead
 * reports them and returns an error status. Parameters are taken by value because a coroutine can
 * outlive the caller's temporaries.
 */
#include "business_logic/platform_and_web_services/connector_api/connector_api.h"

#include "business_logic/platform_and_web_services/transport/proxied_request.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "foundation/report_to.h"

#include <stdexcept>

namespace kelvaro::connector_api {

namespace {

json::object decodeObject(const QString& body) {
    // Kept in a variable because the view passed to the parser only points into these bytes.
    const QByteArray utf8 = body.toUtf8();
    return json::asObject(json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size()))));
}

// Keeps the order of the fields; an empty list is sent as an empty array.
json::array fieldMaps(const std::vector<SharedFieldStructure>& data) {
    json::array out;
    out.reserve(data.size());
    for (const auto& field : data) out.emplace_back(field.toMap());
    return out;
}

json::value text(const QString& s) {
    return json::stringValue(s);
}

// The enumeration readers name an unknown value in their error; a partner's value stays out of
// every text, so such a failure names the key alone.
template <class Read>
auto withoutValues(const char* key, Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const JsonFormatError& e) {
        // An error that already names its key passes unchanged. Only one without a key is
        // replaced, by the key the caller gave.
        if (!e.key().empty()) throw;
        throw JsonFormatError(key, "a known value");
    }
}

}  // namespace

QUrl partnerEndpointUrl(const QString& partnerUrl, const QString& endpointAndQuery) {
    // The slash is added here, so endpoints are passed without one, as in "connect".
    const SafeUri uri = parseUnsafeUri(urlWithCleanEnd(partnerUrl) + QLatin1Char('/') + endpointAndQuery);
    // The reader's fallback is the loopback host: the user's partner password must not go there.
    if (uri.isLastResort()) throw std::invalid_argument("The partner URL cannot be read");
    return uri.url();
}

// An id such as a&b/c is sent as a%26b%2Fc and so stays one parameter value. The result rests on
// the body alone.
QCoro::Task<ButtonConfig> getConnectorButtonConfig(QString partnerUrl, QString buttonId,
                                                   std::shared_ptr<ErrorReporter> reporter) {
    // The id comes from a link: encoded, it cannot add parameters or change the path.
    const QString query =
        QStringLiteral("button-config?buttonId=") + QString::fromLatin1(QUrl::toPercentEncoding(buttonId));
    const auto response =
        co_await ProxiedRequest::getForJSON(partnerEndpointUrl(partnerUrl, query), std::move(reporter));
    const auto body = decodeObject(response.body);
    co_return withoutValues("fields", [&] { return ButtonConfig::fromMap(body); });
}

QCoro::Task<QString> createAccount(QString partnerUrl, QString password, std::vector<SharedFieldStructure> data,
                                   std::shared_ptr<ErrorReporter> reporter) {
    const json::object request{{"password", text(password)}, {"data", fieldMaps(data)}};
    const auto response = co_await ProxiedRequest::postForJSON(
        partnerEndpointUrl(partnerUrl, QStringLiteral("create-account")), request, std::move(reporter));
    // Decoded before the status is tested, because a 403 carries its reason in the same JSON
    // object, under "message".
    const auto body = decodeObject(response.body);
    if (response.statusCode == 403) throw ConnectorForbiddenException(json::readString(body, "message"));
    co_return json::readString(body, "userId");
}

QCoro::Task<ConnectorConnectResult> connect(QString partnerUrl, QString userId, QString password,
                                            std::optional<QString> buttonId, std::shared_ptr<ErrorReporter> reporter) {
    // The partner reads null as "no button" (its default page); an empty text is a button id.
    const json::object request{{"userId", text(userId)},
                               {"password", text(password)},
                               {"buttonId", buttonId ? text(*buttonId) : json::value(nullptr)}};
    const auto response = co_await ProxiedRequest::postForJSON(
        partnerEndpointUrl(partnerUrl, QStringLiteral("connect")), request, std::move(reporter));
    // Statuses from 401 up throw before the body is parsed, so a refusal need not be JSON. A 400
    // goes on to the decoder.
    if (response.statusCode > 400) throw ConnectorAccountConnectionRefusedException(response.statusCode);
    co_return ConnectorConnectResult::fromMap(decodeObject(response.body));
}

QCoro::Task<ImportedAccountData> exportAccountWithToken(QString partnerUrl, QString connectionToken,
                                                        QString newPassword, std::shared_ptr<ErrorReporter> reporter) {
    const json::object request{{"connectionToken", text(connectionToken)}, {"newPassword", text(newPassword)}};
    const auto response = co_await ProxiedRequest::postForJSON(
        partnerEndpointUrl(partnerUrl, QStringLiteral("export-account")), request, std::move(reporter));
    // Stricter than the other calls: even another success status such as 204 is an error here,
    // with the server's reason phrase as its text.
    if (response.statusCode != 200) throw ConnectorApiError(response.reasonPhrase);
    // Tested before decoding, so that an empty reply gets this message and not a parsing error.
    if (response.body.isEmpty()) throw ConnectorApiError(QStringLiteral("No content"));
    const auto body = decodeObject(response.body);
    co_return withoutValues("userData", [&] { return ImportedAccountData::fromMap(body); });
}

QCoro::Task<void> updateData(QString partnerUrl, QString userId, QString password,
                             std::vector<SharedFieldStructure> data, std::shared_ptr<ErrorReporter> reporter) {
    const json::object request{{"userId", text(userId)}, {"password", text(password)}, {"data", fieldMaps(data)}};
    const auto response = co_await ProxiedRequest::postForJSON(
        partnerEndpointUrl(partnerUrl, QStringLiteral("update-data")), request, std::move(reporter));
    // An empty reply means the update was accepted, and there is nothing to decode.
    if (response.body.isEmpty()) co_return;
    const auto body = decodeObject(response.body);
    // The presence of "message" marks the refusal, whatever the status; a JSON object without it
    // counts as success.
    if (body.contains("message")) throw ConnectorForbiddenException(json::readString(body, "message"));
}

QCoro::Task<DeletionStatus> deleteAccountAndData(QString partnerUrl, QString userId, QString password,
                                                 std::shared_ptr<ErrorReporter> reporter) {
    // Checked first because the reporter is dereferenced after a failure. Even this exception
    // reaches the caller only through the awaited task.
    if (!reporter) throw std::invalid_argument("deleteAccountAndData: no reporter");
    // Holds the exception beyond the handler, so that it can be reported once the try block is
    // over.
    std::exception_ptr failure;
    try {
        const json::object request{{"userId", text(userId)}, {"password", text(password)}};
        // The reporter is copied into the request, not moved as in the other calls, since it is
        // needed again below.
        const auto response = co_await ProxiedRequest::postForJSON(
            partnerEndpointUrl(partnerUrl, QStringLiteral("delete-account-and-data")), request, reporter);
        // A 401 counts as deleted and its body is not read.
        if (response.statusCode == 401) co_return DeletionStatus::done;
        // These return without a report, as nothing was thrown. Other statuses, 400 and 403 among
        // them, are judged by the body's "deletionStatus".
        if (response.statusCode == 404 || response.statusCode >= 500) co_return DeletionStatus::error;
        const QString status = json::readString(decodeObject(response.body), "deletionStatus");
        // An unknown status text throws here and ends in the handler below, so it is reported and
        // returned as error.
        co_return withoutValues("deletionStatus", [&] { return deletionStatusFromString(status); });
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only after an exception, since each path through the try block returns.
    reportTo(*reporter, QStringLiteral("connector_api.deleteAccountAndData"), failure);
    co_return DeletionStatus::error;
}

}  // namespace kelvaro::connector_api
