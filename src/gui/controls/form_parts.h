#pragma once
// Small pieces that forms and sheets share: the label above a field, the error line under it,
// a thin divider, and the layout of a field that a QR code could fill.

#include "gui/l10n/retranslate.h"

#include <optional>

class QFrame;
class QGridLayout;
class QLabel;
class QWidget;

namespace kelvaro {

class QRButtonPlaceholder;

QLabel* formFieldLabel(TextFn text, QWidget* parent);
// Hidden until an error is shown in it.
QLabel* formErrorLabel(QWidget* parent);
QFrame* horizontalDivider(QWidget* parent);
// The message under a field and the field's error look (a red border), on every form alike;
// none clears both.
void showFieldError(QWidget* field, QLabel* label, const std::optional<QString>& error);
// A field that a QR code could fill: its label over it, the scan button before it, in line with
// it and as high, then under it its error and a line saying why scanning is off and what to do
// instead.
struct ScanField {
    QGridLayout* grid = nullptr;
    QRButtonPlaceholder* scan = nullptr;
    QLabel* note = nullptr;
};
ScanField scanField(QLabel* label, QWidget* field, QLabel* error, QWidget* parent, TextFn reason = {});
// The error look alone, for a field whose message is drawn otherwise.
void markFieldInvalid(QWidget* field, bool invalid);

}  // namespace kelvaro
