#pragma once
// A random source that hands out scripted bytes in order, so a writer's output can be
// compared byte for byte with a text made elsewhere from the same nonce, salt and challenge.

#include "business_logic/services/cryptography/crypto_random.h"

#include <QByteArray>

#include <cstring>
#include <deque>
#include <stdexcept>

namespace kelvaro::testing {

class ScriptedRandomSource final : public RandomSource {
public:
    explicit ScriptedRandomSource(std::deque<QByteArray> draws) : _draws(std::move(draws)) {}

    void fill(unsigned char* out, std::size_t size) override {
        if (_draws.empty()) throw std::logic_error("no scripted random bytes left");
        const QByteArray next = _draws.front();
        _draws.pop_front();
        if (std::size_t(next.size()) != size) throw std::logic_error("scripted random bytes of another size asked");
        std::memcpy(out, next.constData(), size);
    }

    bool exhausted() const { return _draws.empty(); }

private:
    std::deque<QByteArray> _draws;
};

}  // namespace kelvaro::testing
