#pragma once
// The personal server's fault hooks, for end-to-end runs over HTTP that need a fault the
// network does not give on demand. Served under "/test-hooks/personal" by the development
// server, which listens on 127.0.0.1 only. Each hook is a POST with a JSON body:
//
//   shorten-inserted-ids-map     {"count": n}          the next n upload answers lack their last entry
//   damage-event-in-next-fetch   {"eventIndex": i, "encryptedData": t}
//   drop-from-next-fetch         {"eventIndexes": [i, ...]}
//   drop-next-answer             {"endpoint": "update-perso-vault-events"}
//   set-app-versions             {"minimumAllowedAppVersion", "mostRecentVersionByPlatform", "appVersionCheckIntervalInMinutes"}
//   set-emergency-message        {"emergencyMessage": {...} or null, "checkFrequencyMinutes": n}
//
// A hook answers 204; a body it cannot read, 400.

#include "support/fake_personal_server.h"

#include <memory>

class PersonalServerFaultHooks final : public kelvaro::testing::FakeServer {
public:
    explicit PersonalServerFaultHooks(std::shared_ptr<kelvaro::testing::FakePersonalServer> server)
        : _server(std::move(server)) {}

    kelvaro::testing::FakeResponse handle(const kelvaro::testing::FakeRequest& request) override;

private:
    std::shared_ptr<kelvaro::testing::FakePersonalServer> _server;
};
