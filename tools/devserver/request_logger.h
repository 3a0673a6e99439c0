#pragma once
// Prints one line per request (never the body: it may hold codes) and passes it on.

#include "support/fake_transport.h"

#include <memory>

class RequestLogger final : public kelvaro::testing::FakeServer {
public:
    RequestLogger(QString name, std::shared_ptr<kelvaro::testing::FakeServer> server)
        : _name(std::move(name)), _server(std::move(server)) {}

    kelvaro::testing::FakeResponse handle(const kelvaro::testing::FakeRequest& request) override;

private:
    QString _name;
    std::shared_ptr<kelvaro::testing::FakeServer> _server;
};
