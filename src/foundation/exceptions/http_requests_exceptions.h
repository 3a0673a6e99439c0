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
// The body is kept but never shown in the diagnostic text.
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

class ServerInternalErrorException final : public ProgrammingError {
public:
    ServerInternalErrorException(int statusCode, QString body, QString url)
        : statusCode(statusCode), body(std::move(body)), url(std::move(url)) {}
    ExceptionKind kind() const override { return ExceptionKind::ServerInternalErrorException; }
    QString toString() const override;

    const int statusCode;
    const QString body;
    const QString url;
};


}  // namespace kelvaro
