#pragma once
// One parser's fuzz entry point, built two ways: as a libFuzzer program (fuzz preset, clang,
// sanitizers) and, with every other target, into the replay program that CTest runs over
// the committed corpus with the ordinary compiler.
//
// A target returns normally for input the parser accepts or refuses with its typed error;
// anything else (a crash, a sanitizer finding, an unexpected exception escaping, a failed
// KELVARO_FUZZ_CHECK) is a finding.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvaro::fuzz {

using TargetFunction = int (*)(const std::uint8_t* data, std::size_t size);

// Replay build only: adds the target to the table the replay program reads.
bool registerTarget(const char* name, TargetFunction function);

// A QCoreApplication for the targets that run a coroutine to completion.
void ensureApplication();

// Prints the failed condition and aborts, so both builds stop on it.
[[noreturn]] void checkFailed(const char* condition, const char* file, int line);

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The bytes as UTF-8; invalid sequences become U+FFFD as with any text read from a file.
inline QString asQString(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace kelvaro::fuzz

#define KELVARO_FUZZ_CHECK(condition) \
    ((condition) ? void(0) : ::kelvaro::fuzz::checkFailed(#condition, __FILE__, __LINE__))

#ifdef KELVARO_LIBFUZZER
#define KELVARO_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#else
#define KELVARO_FUZZ_TARGET(name)                                                                           \
    static int kelvaroFuzz_##name(const std::uint8_t* data, std::size_t size);                             \
    [[maybe_unused]] static const bool kelvaroFuzzRegistered_##name =                                      \
        ::kelvaro::fuzz::registerTarget(#name, &kelvaroFuzz_##name);                                       \
    static int kelvaroFuzz_##name(const std::uint8_t* data, std::size_t size)
#endif
