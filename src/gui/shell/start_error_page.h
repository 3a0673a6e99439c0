#pragma once
// The start-error page: centred in a scrollable column, the advice, a gap, then what went wrong
// in red.

#include <QWidget>

class QLabel;
class QMainWindow;

namespace kelvaro {

class StartErrorPageModel;
struct StartupFailure;

class StartErrorPage final : public QWidget {
public:
    explicit StartErrorPage(StartErrorPageModel* model, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return _message; }
    QLabel* errorLabel() const { return _error; }

private:
    void _render();

    StartErrorPageModel* _model;
    QLabel* _message;
    QLabel* _error;
};

// Puts the start-error page of the failure in the window, in place of the application.
StartErrorPage* showStartErrorPage(QMainWindow& window, const StartupFailure& failure, const QString& supportEmail);

}  // namespace kelvaro
