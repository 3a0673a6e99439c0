#pragma once
// The lines the settings pages are made of: a tappable line with a title, an optional
// subtitle and a control at its right end, the switch those lines carry, and the dividers.

#include "gui/l10n/retranslate.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kelvaro {

enum class IconName;

// An on/off switch: an amber track while on, grey while off.
class SettingsSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A line of a settings list. A press anywhere on it (outside its control) runs onTap.
class SettingsRow final : public QFrame {
    Q_OBJECT
public:
    SettingsRow(TextFn title, std::optional<TextFn> subtitle = {}, QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    // The control at the right end (a switch, a drop-down).
    void setTrailing(QWidget* control);
    void setLeadingIcon(IconName icon, const QColor& colour);
    // Red title and icon for a destructive line.
    void setDanger();

    QLabel* title() const { return _title; }
    QLabel* subtitle() const { return _subtitle; }
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QHBoxLayout* _row;
    QLabel* _icon = nullptr;
    QLabel* _title;
    QLabel* _subtitle = nullptr;
    std::function<void()> _onTap;
};

QFrame* settingsDivider(QWidget* parent);

class Page;
// The app bar with its way back, and under it a scrolling column that the page fills (its
// parent widget is the column's body).
QVBoxLayout* addSettingsPageFrame(Page* page, TextFn title);

}  // namespace kelvaro
