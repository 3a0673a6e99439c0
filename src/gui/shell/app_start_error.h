#pragma once
// The start-error page, shaped as the program's error pages: centred in a scrollable column,
// the error icon, a title, the advice, a gap, what went wrong in red, and a button that quits.

#include <QWidget>

class QLabel;
class QMainWindow;
class QPushButton;

namespace kelvaro {

class AppStartErrorTranslatedMessageModel;
struct StartupFailure;

class AppStartErrorTranslatedMessage final : public QWidget {
    Q_OBJECT
public:
    explicit AppStartErrorTranslatedMessage(AppStartErrorTranslatedMessageModel* model, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return _title; }
    QLabel* messageLabel() const { return _message; }
    QLabel* errorLabel() const { return _error; }
    QPushButton* quitButton() const { return _quit; }

signals:
    // There is nothing else to do here: the user restarts the program.
    void quitRequested();

private:
    void _render();

    AppStartErrorTranslatedMessageModel* _model;
    QLabel* _title;
    QLabel* _message;
    QLabel* _error;
    QWidget* _gap;
    QPushButton* _quit;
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
