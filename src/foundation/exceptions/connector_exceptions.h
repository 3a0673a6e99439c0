/*
 * Declares two refusals met by a connector: one keeps only a status code, the other only a
 * message.
 */
#pragma once

#include "foundation/exceptions/kelvaro_exception.h"

#include <cstdint>
#include <optional>

namespace kelvaro {

class ConnectorAccountConnectionRefusedException final : public UserException {
public:
    explicit ConnectorAccountConnectionRefusedException(int statusCode) : statusCode(statusCode) {}
    ExceptionKind kind() const override { return ExceptionKind::ConnectorAccountConnectionRefusedException; }
    QString toString() const override;

    const int statusCode;
};

// The message stays whole in message() for the screen, while toString() gives just its length, so
// logs should use toString().
class ConnectorForbiddenException final : public UserException {
public:
    explicit ConnectorForbiddenException(QString message) : UserException(std::move(message)) {}
    ExceptionKind kind() const override { return ExceptionKind::ConnectorForbiddenException; }
    QString toString() const override;
};


}  // namespace kelvaro
