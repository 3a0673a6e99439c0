#pragma once
// Re-renders texts when the language changes, without a restart: `retranslate(owner, apply)`
// calls `apply` at once and again each time the owner receives QEvent::LanguageChange (sent
// to every widget when a text set is installed or removed). Ends with the owner.

#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;

namespace kelvaro {

// A text computed from the current text set each time it is shown.
using TextFn = std::function<QString()>;

void retranslate(QObject* owner, std::function<void()> apply);

// The usual cases: a text computed from the current text set.
void bindText(QLabel* label, std::function<QString()> text);
void bindText(QAbstractButton* button, std::function<QString()> text);
void bindPlaceholder(QLineEdit* field, std::function<QString()> text);
void bindToolTip(QWidget* widget, std::function<QString()> text);

}  // namespace kelvaro
