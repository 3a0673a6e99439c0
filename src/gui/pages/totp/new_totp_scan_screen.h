#pragma once
// The page that obtains a new one-time-password key for an account: a heading, the scan
// placeholder beside the key field, and "Validate". It leaves with the descriptor, or with
// nothing through its back arrow.

#include "gui/frame/navigator.h"
#include "gui/pages/totp/new_totp_scan_view_model.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro {

class NewTotpScanScreen final : public Page {
    Q_OBJECT
public:
    explicit NewTotpScanScreen(QWidget* parent = nullptr);

    NewTotpScanViewModel& viewModel() { return *_viewModel; }
    QLabel* heading() const { return _heading; }
    QPushButton* scanButton() const { return _scan; }
    QLineEdit* keyField() const { return _key; }
    QLabel* errorLabel() const { return _error; }
    QPushButton* validateButton() const { return _validate; }

private:
    void _render();

    NewTotpScanViewModel* _viewModel;
    QLabel* _heading;
    QPushButton* _scan;
    QLineEdit* _key;
    QLabel* _error;
    QPushButton* _validate;
};

// Pushes the page on the navigator and awaits its descriptor (none without a navigator): the
// internet account form's one-time-password set-up.
QCoro::Task<std::optional<TotpUrlDescriptor>> openNewTotpScanScreen(Navigator* navigator);

}  // namespace kelvaro
