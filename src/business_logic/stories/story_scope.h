#pragma once
// The common shape of a story: it logs its name, shows the loader and the synchronisation
// indicator while it works, never throws, and turns any failure into a report with its tag and
// a call of its error callback.
//
//   co_await runStory({.name = "storyCreateFolder", .loader = true, .sync = true, .environment = environment},
//       [&](StoryScope& scope) -> QCoro::Task<void> {
//           ... co_await orchestrator->createFolder(...);
//           scope.finish();      // hides the loader, marks the synchronisation done
//           cb.onSuccess();
//       },
//       cb.onError);
//
// A story that ends quietly (a refusal, a cancelled dialog) simply returns from its body: the
// loader is hidden and a started indicator marked done, nothing is reported, no callback runs.

#include "foundation/exceptions/kelvaro_exception.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;
class DeviceIndicators;
class ErrorReporter;

// What an error callback receives: the program's own exception when the failure is one, null
// otherwise (screens then show their generic text).
using StoryFailure = std::shared_ptr<const KelvaroException>;
using StoryErrorCallback = std::function<void(StoryFailure)>;

// What a story reaches of its device: the loader and synchronisation indicator it drives, and
// the reporter its name and failures go to (the device's, which forwards to the process's
// reporter when the device was given none). It has no default: every story names its device.
class StoryEnvironment {
public:
    // Null is refused (std::invalid_argument), here as below.
    StoryEnvironment(const std::shared_ptr<DeviceEnvironment>& environment);  // NOLINT: a story's options take it as is
    // For what holds the two parts without the whole environment.
    StoryEnvironment(std::shared_ptr<DeviceIndicators> indicators, std::shared_ptr<ErrorReporter> reporter);

    const std::shared_ptr<DeviceIndicators>& indicators() const { return _indicators; }
    const std::shared_ptr<ErrorReporter>& reporter() const { return _reporter; }

private:
    std::shared_ptr<DeviceIndicators> _indicators;
    std::shared_ptr<ErrorReporter> _reporter;
};

struct StoryOptions {
    QString name = {};
    // The tag of its reports, when it differs from the logged name.
    std::optional<QString> tag = std::nullopt;
    // Log the name first (a few stories do not).
    bool log = true;
    // Show the loader from the start (stories that ask a question first show it later through
    // the scope).
    bool loader = true;
    // Drive the synchronisation indicator (stories that change synchronised data).
    bool sync = false;
    // A failure marks the synchronisation indicator failed also when it came before the work
    // started it (a refusal, a missing vault, a question that failed); a quiet end does not.
    bool failureMarksSync = false;
    // A few stories call back before the report.
    bool callBackBeforeReport = false;
    // The error callback receives null even for the program's own failures (screens that show
    // one general text).
    bool passFailure = true;
    // Report a failure (a few stories only call back).
    bool report = true;
    // The device the story works for.
    StoryEnvironment environment;
};

class StoryScope {
public:
    explicit StoryScope(const StoryOptions& options);
    StoryScope(const StoryScope&) = delete;
    StoryScope& operator=(const StoryScope&) = delete;
    // Hides what is still shown: a quiet end.
    ~StoryScope();

    const QString& name() const { return _name; }
    const QString& tag() const { return _tag; }
    const StoryEnvironment& environment() const { return _environment; }

    // Logs the name (again, for a story that starts over).
    void logName() const;

    // The loader around dialogs: hidden before a callback opens a page or dialog, shown again
    // when the story goes on.
    void showLoader();
    // Shows the loader with a text, or changes the text of the loader shown.
    void showLoader(const QString& text);
    void hideLoader();
    // Starts the synchronisation indicator (once).
    void startSync();

    // Success: hides the loader and marks a started synchronisation done. Call it before the
    // success callback.
    void finish();
    // Failure: hides the loader and marks a started synchronisation failed (any synchronisation,
    // for a story whose failures always mark it). cause: the failure that ended it, when one did
    // (a failed save is told from other failures by it).
    void fail(std::exception_ptr cause = nullptr);

    // Reports a failure under the tag without ending the story: for work that failed after what
    // the user asked for was done.
    void report(std::exception_ptr error) const;
    // The same under the name of a step of the story that reports by its own name.
    void report(std::exception_ptr error, const QString& tag) const;
    // Reports a failure (if the story reports) and calls the callback, as the end of a failed
    // story does.
    void reportAndCallBack(std::exception_ptr error, const StoryErrorCallback& onError) const;

    bool loaderShown() const { return _loaderShown; }
    bool syncStarted() const { return _syncStarted; }

private:
    QString _name;
    QString _tag;
    StoryEnvironment _environment;
    bool _report = true;
    bool _passFailure = true;
    bool _callBackBeforeReport = false;
    bool _failureMarksSync = false;
    bool _loaderShown = false;
    bool _syncStarted = false;
    bool _ended = false;
};

using StoryBody = std::function<QCoro::Task<void>(StoryScope&)>;

// Runs a story body in a scope. True when the body ended without a failure (also a quiet end).
// Never throws: a failure is reported with the scope's tag (the program's own user exceptions are
// logged, not sent, by the reporter) and handed to onError, which may be empty.
QCoro::Task<bool> runStory(StoryOptions options, StoryBody body, StoryErrorCallback onError = {});

// Reports a failure under a story's tag to its device's reporter and calls the callback, as
// runStory does; for stories that catch a failure themselves and go on.
void reportStoryFailure(const StoryEnvironment& environment, const QString& tag, std::exception_ptr error,
                        const StoryErrorCallback& onError, bool callBackBeforeReport = false);

// An error callback for screens whose callback takes no argument.
StoryErrorCallback withoutFailure(std::function<void()> onError);
// An error callback that hands the program's own failures to onOwn (whose text the screen
// shows), and any other failure, or all of them without onOwn, to onError.
StoryErrorCallback ownFailureOr(std::function<void()> onError, std::function<void(StoryFailure)> onOwn);

// The program's own exception held by a failure, else null.
StoryFailure storyFailureOf(const std::exception_ptr& error);

}  // namespace kelvaro
