#pragma once
// The road from the process start to the first frame, as a sequence of named steps run in
// order. Later steps read what earlier ones stored, so the order matters. The first step that
// fails stops the sequence: its failure is reported as "bootstrap" and the start-error page
// replaces the application (there is no retry; the user restarts the program).

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace kelvaro {

struct StartupStep {
    QString name;
    std::function<QCoro::Task<void>()> run;
};

struct StartupFailure {
    QString stepName;
    QString errorText;
    QString stackTrace;
    std::exception_ptr error;
};

class Startup {
public:
    inline static const QString kStoryName = QStringLiteral("bootstrap");

    Startup() = default;
    explicit Startup(std::vector<StartupStep> steps) : _steps(std::move(steps)) {}

    void append(StartupStep step) { _steps.push_back(std::move(step)); }
    void prepend(StartupStep step) { _steps.insert(_steps.begin(), std::move(step)); }
    // Replaces the work of the named step; std::invalid_argument for an unknown name.
    void replace(const QString& name, std::function<QCoro::Task<void>()> run);

    // Runs every step in order, each awaited before the next. Never throws: the first failure
    // is reported as "bootstrap" and returned.
    QCoro::Task<std::optional<StartupFailure>> run();

private:
    std::vector<StartupStep> _steps;
};

// Runs the start-up, then shows the start-error page when it failed. True when it succeeded.
QCoro::Task<bool> bootstrap(Startup& startup, std::function<void(const StartupFailure&)> showStartError);

}  // namespace kelvaro
