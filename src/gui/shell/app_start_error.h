#pragma once
// The start-error page: centred in a scrollable column, the advice, a gap, then what went wrong
// in red.

#include <QWidget>

class QLabel;
class QMainWindow;

namespace kelvaro {

class AppStartErrorTranslatedMessageModel;
struct StartupFailure;

class AppStartErrorTranslatedMessage final : public QWidget {
public:
    explicit AppStartErrorTranslatedMessage(AppStartErrorTranslatedMessageModel* model, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return _message; }
    QLabel* errorLabel() const { return _error; }

private:
    void _render();

    AppStartErrorTranslatedMessageModel* _model;
    QLabel* _message;
    QLabel* _error;
};

// The application that replaces the program when its start-up failed: the window holds only
// the start-error page, for the rest of the process.
class AppStartError {
public:
    AppStartError() = delete;
    static AppStartErrorTranslatedMessage* run(QMainWindow& window, const StartupFailure& failure,
                                               const QString& supportEmail);
};

}  // namespace kelvaro
