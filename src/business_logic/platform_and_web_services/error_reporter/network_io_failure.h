#pragma once
// A failure of the network I/O layer itself: a socket, a TLS handshake or certificate, an HTTP
// exchange cut short. It tells nothing about the program, so the error reporter writes it to
// the local log and never sends it.

#include <QString>

#include <stdexcept>

namespace kelvaro {

class NetworkIoFailure : public std::runtime_error {
public:
    enum class Kind { socket, tls, http };

    NetworkIoFailure(Kind kind, const QString& message) : std::runtime_error(message.toStdString()), kind(kind) {}

    const Kind kind;
};

}  // namespace kelvaro
