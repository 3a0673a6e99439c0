// Feeds every file of a committed corpus folder to one fuzz target, once: the regression
// replay of the ordinary build. Usage: kelvaro_fuzz_replay <target> <folder>...
#include "fuzz/fuzz_target.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kelvaro::fuzz {

namespace {
std::map<std::string, TargetFunction>& targets() {
    static std::map<std::string, TargetFunction> table;
    return table;
}
}  // namespace

bool registerTarget(const char* name, TargetFunction function) {
    targets().emplace(name, function);
    return true;
}

}  // namespace kelvaro::fuzz

int main(int argc, char** argv) {
    using kelvaro::fuzz::targets;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <corpus folder>...\n", argv[0]);
        for (const auto& [name, function] : targets()) std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    const auto found = targets().find(argv[1]);
    if (found == targets().end()) {
        std::fprintf(stderr, "unknown target %s\n", argv[1]);
        return 2;
    }
    QStringList files;
    for (int i = 2; i < argc; ++i) {
        QDirIterator it(QString::fromLocal8Bit(argv[i]), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
    }
    std::sort(files.begin(), files.end());
    if (files.isEmpty()) {
        std::fprintf(stderr, "no corpus file for %s\n", argv[1]);
        return 1;
    }
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        // A buffer of exactly the input's size, so a read past its end is caught under the sanitizers.
        std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
        found->second(input.data(), input.size());
    }
    std::printf("%s: %lld inputs replayed\n", argv[1], static_cast<long long>(files.size()));
    return 0;
}
