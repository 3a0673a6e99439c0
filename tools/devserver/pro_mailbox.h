#pragma once
// The fake pro server's "mail": the device validation codes and password-reset tokens it sends
// to the company's users are printed, so a developer can finish those flows by hand.

#include "support/fake_pro_server.h"

#include <QHash>

#include <memory>

class ProMailbox final : public kelvaro::testing::FakeServer {
public:
    explicit ProMailbox(std::shared_ptr<kelvaro::testing::FakeProServer> server);

    kelvaro::testing::FakeResponse handle(const kelvaro::testing::FakeRequest& request) override;

private:
    void _print(const QString& to, const QString& what, const QString& value, QHash<QString, QString>& sent);

    std::shared_ptr<kelvaro::testing::FakeProServer> _server;
    kelvaro::testing::FakeProServerHost _host;
    QHash<QString, QString> _codes;   // device id -> last code printed
    QHash<QString, QString> _tokens;  // e-mail -> last token printed
};
