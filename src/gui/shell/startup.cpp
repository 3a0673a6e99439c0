/*
 * Runs named steps one after another and turns the first exception into a value, which bootstrap()
 * hands to a callback that shows the error. The steps run from a copy of the list, so a
 * replacement made during a run counts only for the next one.
 */
#include "gui/shell/startup.h"

#include "foundation/error_reporting.h"
#include "gui/shell/app_initializer.h"

#include <stdexcept>

namespace kelvaro {

void Startup::replace(const QString& name, std::function<QCoro::Task<void>()> run) {
    for (auto& step : _steps) {
        if (step.name == name) {
            step.run = std::move(run);
            return;
        }
    }
    throw std::invalid_argument("unknown start-up step " + name.toStdString());
}

QCoro::Task<std::optional<StartupFailure>> Startup::run() {
    const auto steps = _steps;  // a step may change the sequence it runs in
    for (const auto& step : steps) {
        std::exception_ptr failure;
        try {
            // Calling an empty std::function would throw std::bad_function_call; this gives the
            // failure a text that names the cause.
            if (!step.run) throw std::logic_error("start-up step without work");
            co_await step.run();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            AppInitializer::onAppError(failure);
            QString trace = stackTraceOf(failure);
            co_return StartupFailure{step.name, describeError(failure), std::move(trace), failure};
        }
    }
    co_return std::nullopt;
}

QCoro::Task<bool> bootstrap(Startup& startup, std::function<void(const StartupFailure&)> showStartError) {
    const auto failure = co_await startup.run();
    if (!failure) co_return true;
    try {
        if (showStartError) showStartError(*failure);
    } catch (...) {
        // A failing error page is only reported: the caller still gets false.
        reportException(Startup::kStoryName, std::current_exception());
    }
    co_return false;
}

}  // namespace kelvaro
