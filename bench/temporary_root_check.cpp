// A program that leaves temporary folders as the benchmark programs do, with the same temporary
// root linked in: a folder made and never destroyed, a forked child that ends normally, and the
// program started again as a child that leaves a folder of its own and ends at once. Run under an
// empty temporary directory, that directory is empty again once it has ended.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    // Kept to the end and never destroyed, as a vault a bench makes once.
    const auto* kept = new QTemporaryDir;
    if (!kept->isValid()) return 2;
    if (argc > 1 && std::string_view(argv[1]) == "--child") std::_Exit(0);

    const pid_t forked = fork();
    if (forked == 0) std::exit(0);
    int status = 0;
    if (forked < 0 || waitpid(forked, &status, 0) != forked) return 2;
    if (!QDir(kept->path()).exists()) {
        std::fprintf(stderr, "a forked child that ended took its parent's folders away\n");
        return 1;
    }

    QCoreApplication application(argc, argv);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
    if (!child.waitForFinished(30'000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the child process failed\n");
        return 2;
    }
    return 0;
}
