// Texts built from a server exchange carry the status, the address without query or user-info
// and the body's shape: never a value of the body, a code in the query or an e-mail address.
#include "foundation/exceptions/server_answer_redaction.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/kelvaro_api_response.h"

#include <gtest/gtest.h>

using namespace kelvaro;

namespace {

TEST(ServerAnswerRedaction, BodiesAreDescribedByTheirShape) {
    const std::vector<std::pair<QString, QString>> cases{
        {"", "empty body"},
        {R"({"syncAuthCode":"c0de-1234","vaultSyncId":"v"})", "JSON object with keys syncAuthCode, vaultSyncId"},
        {"{}", "JSON object without keys"},
        {R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9,"j":10})",
         "JSON object with keys a, b, c, d, e, f, g, h and 2 more"},
        // A key is shown only in the usual key alphabet, and cut short.
        {R"({"we ird\"key":1})", "JSON object with keys we?ird?key"},
        {"{\"" + QString(50, u'k') + "\":1}", "JSON object with keys " + QString(40, u'k') + "…"},
        {R"([{"encryptedData":"x"},2])", "JSON array of 2 items"},
        {R"("token")", "JSON string"},
        {"42", "JSON number"},
        {"null", "JSON null"},
        {"<!DOCTYPE html><p>session=abc</p>", "HTML page of 33 characters"},
        {"  <html><body>x</body></html>", "HTML page of 29 characters"},
        {"Bad gateway: token=abc", "text of 22 characters"},
        {R"({"cut":)", "text of 7 characters"},
    };
    for (const auto& [body, shape] : cases) EXPECT_EQ(bodyShape(body), shape) << body.toStdString();
}

TEST(ServerAnswerRedaction, AddressesLoseUserInfoQueryAndFragment) {
    const std::vector<std::pair<QString, QString>> cases{
        {"https://pro.example.com/api2/get-vault-data", "https://pro.example.com/api2/get-vault-data"},
        {"https://bob:pw@partner.example/p/connect?token=t0k#frag", "https://partner.example/p/connect"},
        {"https://partner.example/button-config?buttonId=%251", "https://partner.example/button-config"},
        {"http://127.0.0.1:8765/pro/api2/authenticate", "http://127.0.0.1:8765/pro/api2/authenticate"},
    };
    for (const auto& [url, redacted] : cases) EXPECT_EQ(redactedUrl(url), redacted) << url.toStdString();
}

TEST(ServerAnswerRedaction, ExceptionAndResponseTextsCarryNoSecret) {
    const QString url = "https://bob:pw@partner.example/api/connect?token=s3cret";
    const QString body = R"({"syncAuthCode":"s3cret","error":"boom"})";
    const KelvaroApiResponse response{url, body, 500, "500"};
    const std::vector<std::pair<QString, QString>> cases{
        {ServerInternalErrorException(500, body, url).toString(),
         "ServerInternalErrorException: https://partner.example/api/connect returned 500, JSON object with keys "
         "syncAuthCode, error"},
        {UnexpectedApiResult::fromResponse(response).toString(),
         "UnexpectedApiResult: https://partner.example/api/connect returned 500, 500, -"},
        {response.toString(),
         "KelvaroApiResponse(url: https://partner.example/api/connect, body: JSON object with keys syncAuthCode, "
         "error, statusCode: 500, reasonPhrase: 500)"},
        {NewEmailAddressException("s3cret@corp.example").toString(), "NewEmailAddressException"},
        {ConnectorForbiddenException("s3cret@mail.example is taken").toString(),
         "ConnectorForbiddenException (message of 28 characters)"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(text, expected);
        EXPECT_FALSE(text.contains("s3cret"));
    }
    // What the callers need stays in the fields.
    EXPECT_EQ(NewEmailAddressException("new@corp.example").newEmailAddress, "new@corp.example");
    EXPECT_EQ(ConnectorForbiddenException("taken").message(), QString("taken"));
}

// Percent escapes in an address are text, not placeholders of the format.
TEST(ServerAnswerRedaction, AResponseTextKeepsPercentEscapesOfItsAddress) {
    const KelvaroApiResponse response{"https://pro.example.com/a%2Fb%3F/api2/x", "", 404, "404"};
    EXPECT_EQ(response.toString(),
              "KelvaroApiResponse(url: https://pro.example.com/a%2Fb%3F/api2/x, body: empty body, statusCode: 404, "
              "reasonPhrase: 404)");
}

}  // namespace
