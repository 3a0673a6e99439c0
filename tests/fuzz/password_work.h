#pragma once
// Password texts that ask for more Argon2 work than a few milliseconds are skipped, so the
// targets explore the format rather than key derivation.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kelvaro::fuzz {

inline bool asksForLittleWork(const QString& text) {
    constexpr std::uint64_t kMaxFuzzOps = 3;
    constexpr std::uint64_t kMaxFuzzMemory = 64 * 1024;
    const QStringList fields = text.split(QLatin1Char('-'));
    if (fields.size() < 4) return true;
    bool opsOk = false;
    bool memoryOk = false;
    const qulonglong ops = fields[2].toULongLong(&opsOk);
    const qulonglong memory = fields[3].toULongLong(&memoryOk);
    // Limits that do not read as numbers are refused before any derivation.
    return !(opsOk && ops > kMaxFuzzOps) && !(memoryOk && memory > kMaxFuzzMemory);
}

}  // namespace kelvaro::fuzz
