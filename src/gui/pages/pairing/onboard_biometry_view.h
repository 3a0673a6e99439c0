#pragma once
// The biometry offer as a sheet over the vault screen: a close cross, the two choices (the
// reminder under the first while it is selected), and "Continue".

#include "gui/frame/dialog_host.h"
#include "gui/pages/pairing/onboard_biometry_view_model.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kelvaro {

class OnBoardBiometryView final : public Dialog<bool> {
    Q_OBJECT
public:
    // The view-model's close and isShown are set by the sheet.
    explicit OnBoardBiometryView(OnBoardBiometryViewModel::Dependencies dependencies, QWidget* parent = nullptr);

    OnBoardBiometryViewModel& viewModel() { return *_viewModel; }
    QToolButton* closeButton() const { return _close; }
    QRadioButton* biometryChoice() const { return _biometry; }
    QRadioButton* passwordChoice() const { return _password; }
    QWidget* reminder() const { return _reminder; }
    QPushButton* continueButton() const { return _continue; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A press inside the sheet is the sheet's, never the barrier's.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _render();

    OnBoardBiometryViewModel* _viewModel;
    QToolButton* _close;
    QRadioButton* _biometry;
    QRadioButton* _password;
    QWidget* _reminder;
    QPushButton* _continue;
};

// Opens the sheet over what is shown; ends when it closes.
QCoro::Task<void> showOnBoardBiometry(DialogHost& host, OnBoardBiometryViewModel::Dependencies dependencies);

}  // namespace kelvaro
