#pragma once
// The hooks that make the whole development server stop answering and start again, for runs
// of the program against a server that accepts requests and never answers. Served under
// "/test-hooks/server", on 127.0.0.1 only; the program itself never calls them. Each is a POST:
//
//   pause    {} or {"from": "update-perso-vault-events"}: from now on (or from the first
//            request to a path that ends so), every request outside "/test-hooks" is read and
//            held without an answer, its connection left open; the client gives up on its
//            own                                                                        -> 204
//   resume   {} or {"handleAbandoned": true}: requests are answered again. The held ones are
//            handled in the order they came when their client still waits, and let go
//            unhandled otherwise, as by a server that never got to them; with
//            handleAbandoned, handled all the same, as by a server that worked through its
//            backlog after its clients left                                                -> 200
//            {"held": [{"method": "POST", "target": "/api2/...", "handled": false,
//                       "answered": false}, ...]}
//
// With curl: curl -X POST http://127.0.0.1:8765/test-hooks/server/pause

#include "support/fake_server_http_host.h"

class ServerHooks final : public kelvaro::testing::FakeServer {
public:
    // Under this prefix, requests are served while the host is paused.
    static inline const QString kHooksPrefix = QStringLiteral("/test-hooks");

    explicit ServerHooks(kelvaro::testing::FakeServerHttpHost& host) : _host(host) {}

    kelvaro::testing::FakeResponse handle(const kelvaro::testing::FakeRequest& request) override;

private:
    kelvaro::testing::FakeServerHttpHost& _host;
};
