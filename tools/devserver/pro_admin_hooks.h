#pragma once
// The company administrator's side of the fake pro server, so the set-up and reset flows that
// wait for an approval can be finished by hand or by a test over HTTP. Served under
// "/test-hooks/pro" by the development server, which listens on 127.0.0.1 only. Each hook is a
// POST with a JSON body:
//
//   set-device-access-mode      {"mode": "authorizeAtOnce" | "mailCode" | "adminApproval"}
//   set-reset-needs-admin       {"needsAdmin": true | false}
//   authorise-device            {"deviceId": id}
//   grant-password-reset        {"email": address}   (the token is then "mailed")
//
// A hook answers 204; a body it cannot read, 400; an unknown hook, 404.

#include "support/fake_pro_server.h"

#include <memory>

class ProAdminHooks final : public kelvaro::testing::FakeServer {
public:
    explicit ProAdminHooks(std::shared_ptr<kelvaro::testing::FakeProServer> server) : _server(std::move(server)) {}

    kelvaro::testing::FakeResponse handle(const kelvaro::testing::FakeRequest& request) override;

private:
    std::shared_ptr<kelvaro::testing::FakeProServer> _server;
};
