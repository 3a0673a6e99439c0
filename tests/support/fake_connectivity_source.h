#pragma once
// The network's comings and goings as a test tells them.

#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"

#include <utility>
#include <vector>

namespace kelvaro::testing {

class FakeConnectivitySource final : public ConnectivitySource {
public:
    void start(Listener listener) override { _listener = std::move(listener); }
    void send(std::vector<ConnectivityResult> results) {
        if (_listener) _listener(results);
    }

private:
    Listener _listener;
};

}  // namespace kelvaro::testing
