#pragma once
// Hears the user's session being locked on Linux: logind's "Lock" signal of this process's
// session on the system bus. Without a system bus, logind or a session, it stays silent.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kelvaro {

class ErrorReporter;

class LogindSessionLockWatcher final : public QObject {
    Q_OBJECT
public:
    // Why notices are not available goes to the reporter (required).
    LogindSessionLockWatcher(std::function<void()> onLock, std::shared_ptr<ErrorReporter> reporter,
                             QObject* parent = nullptr);
    ~LogindSessionLockWatcher() override;

    // Looks up this process's session and subscribes to its Lock signal once the answer comes.
    // False when no system bus can be reached.
    bool start();
    // The session's object path once subscribed, else empty.
    const QString& sessionPath() const { return _sessionPath; }

public Q_SLOTS:
    // Logind's Lock signal lands here; tests call it to stand for logind.
    void handleLock();

private:
    void _askSession(const QString& method, bool isFallback);
    void _subscribe(const QString& sessionPath);

    std::function<void()> _onLock;
    std::shared_ptr<ErrorReporter> _reporter;
    QString _sessionPath;
};

}  // namespace kelvaro
