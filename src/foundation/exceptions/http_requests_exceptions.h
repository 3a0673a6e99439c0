#pragma once

#include "foundation/exceptions/kelvaro_exception.h"
#include "foundation/kelvaro_api_response.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

class HttpTransportException final : public UserException {
public:
    HttpTransportException(QString method, QString address, QString error)
        : method(std::move(method)), address(std::move(address)), error(std::move(error)) {}
    ExceptionKind kind() const override { return ExceptionKind::HttpTransportException; }
    QString toString() const override;

    const QString method;
    const QString address;
    const QString error;
};

KELVARO_SIMPLE_EXCEPTION(DeprecatedAppException, U)
KELVARO_SIMPLE_EXCEPTION(TimeOutAPIException, U)
KELVARO_SIMPLE_EXCEPTION(ProServerNotFoundException, P)
// The body is kept for the code that judges it, but never shown in the diagnostic text, whose
// address has no query or user-info.
class UnexpectedApiResult final : public ProgrammingError {
public:
    UnexpectedApiResult(QString url, int statusCode, QString reasonPhrase, QString body,
                        std::optional<QString> context = std::nullopt)
        : url(std::move(url)),
          statusCode(statusCode),
          reasonPhrase(std::move(reasonPhrase)),
          body(std::move(body)),
          context(std::move(context)) {}
    static UnexpectedApiResult fromResponse(const KelvaroApiResponse& response,
                                            std::optional<QString> context = std::nullopt);
    ExceptionKind kind() const override { return ExceptionKind::UnexpectedApiResult; }
    QString toString() const override;

    const QString url;
    const int statusCode;
    const QString reasonPhrase;
    const QString body;
    const std::optional<QString> context;
};

// A broken server's answer. Its body may echo what was sent (codes, ciphertext): only its shape
// is kept, and the address without query or user-info, so no text built from it can leak them.
class ServerInternalErrorException final : public ProgrammingError {
public:
    ServerInternalErrorException(int statusCode, const QString& body, const QString& url);
    ExceptionKind kind() const override { return ExceptionKind::ServerInternalErrorException; }
    QString toString() const override;

    const int statusCode;
    const QString bodyShape;
    const QString url;
};


}  // namespace kelvaro
