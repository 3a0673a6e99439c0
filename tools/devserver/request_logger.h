#pragma once
// Prints one line per request (never the body: it may hold codes) and passes it on. The path is
// printed percent-encoded and cut to kLoggedPathLength characters, whatever a client sends.

#include "support/fake_server.h"

#include <memory>

class RequestLogger final : public kelvaro::testing::FakeServer {
public:
    static constexpr int kLoggedPathLength = 200;

    RequestLogger(QString name, std::shared_ptr<kelvaro::testing::FakeServer> server)
        : _name(std::move(name)), _server(std::move(server)) {}

    kelvaro::testing::FakeResponse handle(const kelvaro::testing::FakeRequest& request) override;

private:
    QString _name;
    std::shared_ptr<kelvaro::testing::FakeServer> _server;
};
