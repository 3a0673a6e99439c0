#pragma once
// The code field of the pages that take a one-time transfer code: the scan button (disabled,
// no camera here) beside the field, which keeps letters and digits in the
// "XXXXXXXX-XXXXXXXX-XXXXXXXX" pattern, and the field's message under it.

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro {

// The code field's check: "This field is required", or "Wrong format" unless the text is three
// groups of exactly 8 characters joined by "-".
std::optional<QString> codeValidator(const QString& code);

class PhysicalDataTransferCodeInput final : public QWidget {
    Q_OBJECT
public:
    explicit PhysicalDataTransferCodeInput(QWidget* parent = nullptr);

    QLineEdit* field() const { return _field; }
    QPushButton* scanButton() const { return _scan; }
    QLabel* errorLabel() const { return _error; }

    // The text as the model holds it (a change made by the user is not undone).
    void setCode(const QString& code);
    void setError(const std::optional<QString>& error);

signals:
    void edited(const QString& code);
    // Enter in the field.
    void submitted();

private:
    QLineEdit* _field;
    QPushButton* _scan;
    QLabel* _error;
};

}  // namespace kelvaro
