// Linked into every benchmark program: the process makes its temporary files under a folder of its
// own, removed when the process ends. A bench keeps the vaults it makes once until the end without
// destroying them, and the processes it starts to time a program just started end at once without
// cleaning up: those inherit the folder as their temporary directory, so whatever they leave goes
// with it.
//
// Plain C++ rather than Qt: the folder is made before main and removed after it, when neither the
// application object nor Qt's own statics can be counted on.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

class TemporaryRoot {
public:
    TemporaryRoot() {
        const char* parent = std::getenv("TMPDIR");
        std::string pattern = (parent && *parent ? std::string(parent) : std::string("/tmp")) + "/kelvaro_bench-XXXXXX";
        // Without it the files go where they would have gone.
        if (!mkdtemp(pattern.data())) return;
        _path = pattern;
        _owner = getpid();
        setenv("TMPDIR", _path.c_str(), 1);
    }
    ~TemporaryRoot() {
        // A forked child that ends normally must not take its parent's folder away.
        if (_path.empty() || getpid() != _owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TemporaryRoot(const TemporaryRoot&) = delete;
    TemporaryRoot& operator=(const TemporaryRoot&) = delete;

private:
    std::string _path;
    pid_t _owner = 0;
};

const TemporaryRoot root;

}  // namespace
