#pragma once
// Keeps the personal server's state in a file of its own, so that a restart of the development
// server still knows the vaults that the program made before: the file is read at start and
// written again (whole, atomically, readable by the user only) after every request.

#include "support/fake_personal_server.h"

#include <memory>

class PersistedPersonalServer final : public kelvaro::testing::FakeServer {
public:
    PersistedPersonalServer(std::shared_ptr<kelvaro::testing::FakePersonalServer> server, QString path)
        : _server(std::move(server)), _path(std::move(path)) {}

    // Reads the file when there is one. False, with the reason, when it cannot be read.
    bool load(QString* error);

    kelvaro::testing::FakeResponse handle(const kelvaro::testing::FakeRequest& request) override;

private:
    void _save();

    std::shared_ptr<kelvaro::testing::FakePersonalServer> _server;
    QString _path;
};
