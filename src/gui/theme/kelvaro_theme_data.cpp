/*
 * Gives the application its look in three parts, a font, a palette and a style sheet, which
 * themeData() gathers and apply() installs. Widgets then pick a look through dynamic properties:
 * setRole() writes the role that the sheet's attribute selectors match and has the style applied
 * again. The button helpers build on setRole() and add sizes and a size policy. The palette mostly
 * uses KelvaroColors while the sheet spells its colours out, so a change to one does not reach the
 * other.
 */
#include "gui/theme/kelvaro_theme_data.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>

namespace kelvaro {

// The size is in pixels, not points, the same unit as the font sizes in the style sheet.
QFont KelvaroThemeData::font(int pixelSize, int weight) {
    QFont f(QString::fromLatin1(kFontFamily));
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

// Starts from the default palette, so roles not named here keep its colours. Text roles go with
// the fill beneath them: WindowText with Window, ButtonText with Button, HighlightedText with
// Highlight. Change such a pair together to keep it readable.
QPalette KelvaroThemeData::palette() {
    QPalette p;
    using namespace KelvaroColors;
    p.setColor(QPalette::Window, surface);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, lightGrey);
    p.setColor(QPalette::WindowText, primary);
    p.setColor(QPalette::Text, primary);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Button, secondary);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // The same grey as the QToolTip background in the style sheet, #616161.
    p.setColor(QPalette::ToolTipBase, QColor(0x61, 0x61, 0x61));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x75, 0x75, 0x75));
    p.setColor(QPalette::Link, secondary);
    // The calls without a group set the colour for every group, the disabled one included, so
    // these must come after them or be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::white);
    return p;
}

// An attribute and a state weigh the same in a selector, so the later rule wins: "tonal", placed
// after QPushButton:hover and without a hover rule of its own, keeps its fill under the mouse. On
// focus a field's border grows from 1 to 2 px and its padding shrinks by 1 (1 + 8 = 2 + 7), so the
// text does not move. The focus rule's padding would also shrink the combo box's right side to 9
// px, hence the separate QComboBox:focus rule with 31 px, which keeps room for the arrow.
QString KelvaroThemeData::styleSheet() {
    // Colours written once here; widgets pick roles, never colours.
    return QStringLiteral(R"(
* { font-family: "Noto Sans"; }
*[kelvaroCode="true"] { font-family: "Noto Sans Mono", monospace; }
QWidget { color: #2C5384; }
QToolTip { color: white; background: #616161; border: none; padding: 4px; }

QPushButton { background: #00ABA9; color: white; border: none; border-radius: 4px;
              padding: 8px 16px; font-weight: 600; min-height: 20px; }
QPushButton:hover { background: #13BDBB; }
QPushButton:pressed { background: #008E8C; }
QPushButton:disabled { background: #BDBDBD; color: white; }
/* A page's main action: 40 px high with its 8 px paddings. */
QPushButton[kelvaroMainAction="true"] { min-height: 24px; }
QPushButton[kelvaroRole="outlined"] { background: transparent; color: #00ABA9; border: 1px solid #00ABA9; }
QPushButton[kelvaroRole="outlined"]:hover { background: rgba(0, 171, 169, 0.08); }
/* Texts are dark blue: teal text on white reads at 2.8:1. */
QPushButton[kelvaroRole="text"] { background: transparent; color: #2C5384; padding: 8px 8px; }
QPushButton[kelvaroRole="text"]:hover { background: rgba(44, 83, 132, 0.08); }
QPushButton[kelvaroRole="text"]:disabled { background: transparent; color: #BDBDBD; }
QPushButton[kelvaroRole="danger"] { background: transparent; color: #B00020; padding: 8px 8px; }
QPushButton[kelvaroRole="danger"]:hover { background: rgba(176, 0, 32, 0.08); }
QPushButton[kelvaroRole="tonal"] { background: #D5EEEE; color: #2C5384; }
/* A dialog's button in amber: the amber behind a dark caption, since amber text on white, or
   white on amber, reads at 2:1. */
QPushButton[kelvaroRole="warning"] { background: #F6A400; color: #212121; padding: 8px 12px; }
QPushButton[kelvaroRole="warning"]:hover { background: #FFB524; }
QPushButton[kelvaroRole="perso"] { background: #2C5384; color: white; border-radius: 22px; min-height: 45px;
                                    padding: 0 24px; }
/* The amber tells a pro vault; its texts are dark, as white on amber is too pale to read. */
QPushButton[kelvaroRole="pro"] { background: #F6A400; color: #212121; border-radius: 22px; min-height: 45px;
                                  padding: 0 24px; }
QPushButton[kelvaroRole="caution"] { background: #F6A400; color: #212121; }
QPushButton[kelvaroRole="caution"]:hover { background: #FFB524; }
QPushButton[kelvaroRole="clear"] { background: #F6A400; color: #212121; border-radius: 22px; padding: 0 18px; min-height: 44px; }
/* The focus shows as the program's ring (KeyboardFocus), not the style's own. */
QPushButton, QToolButton, QCheckBox, QRadioButton { outline: none; }
QToolButton { border: none; background: transparent; padding: 4px; border-radius: 4px; }
QToolButton:hover { background: rgba(44, 83, 132, 0.08); }

QToolButton[kelvaroRole="appBarIcon"] { padding: 6px; border-radius: 18px; }
QToolButton[kelvaroRole="appBarIcon"]:hover { background: #DDE6F0; }

QLineEdit, QPlainTextEdit, QComboBox { background: white; color: #212121; border: 1px solid #000000;
              border-radius: 4px; padding: 8px 10px; selection-background-color: #2C5384; }
QLineEdit { lineedit-password-character: 8226; }
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 2px solid #2C5384; padding: 7px 9px; }
QLineEdit[kelvaroInvalid="true"], QComboBox[kelvaroInvalid="true"] { border: 2px solid #B00020; padding: 7px 9px; }
/* The dark blue at half strength on the white bar, opaque: a translucent border is laid twice
   where its round ends meet its straight edges, and darker dots showed there. */
QLineEdit[kelvaroRole="search"] { border: 2px solid #96A9C2; border-radius: 24px;
              padding: 0 16px; min-height: 44px; }
QLineEdit[kelvaroRole="search"]:focus { border-color: #2C5384; }
QComboBox { padding-right: 32px; combobox-popup: 0; }
QComboBoxPrivateContainer { border: none; background: transparent; padding: 0; margin: 0; }
QComboBox:focus { padding-right: 31px; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; border: none; width: 28px; }
QComboBox::down-arrow { image: url(:/theme/arrow_down.svg); width: 24px; height: 24px; }
QComboBox::down-arrow:disabled { image: url(:/theme/arrow_down_disabled.svg); }
QComboBox QAbstractItemView { background: white; color: #2C5384; border: 1px solid #D6D6D6; border-radius: 4px;
              padding: 4px 0; selection-background-color: #F0F0F0; selection-color: #2C5384; outline: none; }
QComboBox QAbstractItemView::item { padding: 8px 24px 8px 16px; min-height: 20px; border: none; }
QComboBox QAbstractItemView::item:selected, QComboBox QAbstractItemView::item:hover { background: #F0F0F0; }

QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid #2C5384; border-radius: 4px; background: transparent; }
QCheckBox::indicator:checked { background: #2C5384; image: url(:/theme/check.svg); }
QCheckBox::indicator:disabled { border-color: #9E9E9E; }
QCheckBox::indicator:checked:disabled { background: #9E9E9E; }
QRadioButton { spacing: 8px; }
QRadioButton::indicator { width: 16px; height: 16px; border: 2px solid #2C5384; border-radius: 10px; background: white; }
QRadioButton::indicator:checked { background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
              stop: 0 #2C5384, stop: 0.55 #2C5384, stop: 0.6 white, stop: 1 white); }
QRadioButton::indicator:disabled { border-color: #9E9E9E; }

QMenu { background: white; color: #2C5384; border: 1px solid #D6D6D6; border-radius: 4px; padding: 4px 0; }
QMenu::item { padding: 8px 24px 8px 16px; background: transparent; }
QMenu::item:selected { background: #F0F0F0; }
QMenu::item:disabled { color: #9E9E9E; }
QMenu::icon { padding-left: 12px; }
QMenu::separator { height: 1px; background: #E0E0E0; margin: 4px 0; }
QMenu[kelvaroRole="danger"]::item { color: #B00020; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 0; border: none; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: rgba(44, 83, 132, 0.35); border-radius: 3px; min-height: 32px; margin: 2px; }
QScrollBar::handle:horizontal { background: rgba(44, 83, 132, 0.35); border-radius: 3px; min-width: 32px; margin: 2px; }
QScrollBar::handle:hover { background: rgba(44, 83, 132, 0.6); }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: transparent; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QWidget[kelvaroRole="onError"] QScrollBar::handle { background: rgba(255, 255, 255, 0.55); }
QWidget[kelvaroRole="onError"] QScrollBar::handle:hover { background: rgba(255, 255, 255, 0.8); }

QLabel[kelvaroRole="error"] { color: #B00020; font-size: 12px; }
QLabel[kelvaroRole="title"] { font-size: 20px; font-weight: 600; }
QLabel[kelvaroRole="dialogTitle"] { font-size: 20px; font-weight: 600; color: #2C5384; }
QLabel[kelvaroRole="small"] { font-size: 12px; }
QLabel[kelvaroRole="body"] { font-size: 15px; }

QFrame[kelvaroRole="appBar"] { background: #F0F0F0; border-bottom: 1px solid #E0E0E0; }
QFrame[kelvaroRole="tile"] { background: #F0F0F0; border-radius: 4px; }
QWidget[kelvaroRole="dialog"] { background: white; border-radius: 4px; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
)");
}

// Only gathers the parts and touches no application, so the theme can be read without being
// installed.
KelvaroThemeData::Theme KelvaroThemeData::themeData() {
    return {font(), palette(), styleSheet()};
}

void KelvaroThemeData::apply(QApplication& application) {
    // Names and notes may hold emoji, which the text font lacks: drawn in colour, not as boxes.
    QFont::insertSubstitution(QString::fromLatin1(kFontFamily), QStringLiteral("Noto Color Emoji"));
    const Theme theme = themeData();
    application.setFont(theme.font);
    application.setPalette(theme.palette);
    // Where the sheet and the palette both give a colour, the sheet wins; the palette serves what
    // no rule covers.
    application.setStyleSheet(theme.styleSheet);
}

// The role becomes a dynamic property, which selectors such as QPushButton[kelvaroRole="text"]
// compare with the given name. A name that no rule mentions is accepted too and leaves the widget
// the plain look of its class.
void KelvaroThemeData::setRole(QWidget* widget, const char* role) {
    const QString name = QString::fromLatin1(role);
    widget->setProperty("kelvaroRole", name);
    // The focus ring follows the shape the role draws.
    if (name == QLatin1String("appBarIcon"))
        widget->setProperty("kelvaroFocusShape", QStringLiteral("round"));
    else if (name == QLatin1String("perso") || name == QLatin1String("pro") || name == QLatin1String("clear"))
        widget->setProperty("kelvaroFocusRadius", kPillRadius);
    // Qt does not match attribute selectors again when a property changes: without these two
    // calls, a widget already polished would keep its former look. They come after the properties
    // are set, so that the new values are the ones matched.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void KelvaroThemeData::mainActionTheme(QPushButton* button, const char* role) {
    // The style sheet's rule gives the height: it would override a minimum set here.
    button->setProperty("kelvaroMainAction", true);
    // Called after kelvaroMainAction is set, so that its one refresh of the style takes in both
    // properties.
    setRole(button, role);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(kMainActionHeight);
    button->setMinimumWidth(kMainActionMinimumWidth);
    // Maximum keeps the button from stretching beyond its size hint in a wide row, while the
    // minimum width above limits how far it can shrink. Fixed does the same for the height in a
    // tall layout.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The box owns the delegate it is given, so nothing here has to delete it.
void KelvaroThemeData::dropDownTheme(QComboBox* box) {
    // The list's entries drawn by the item delegate take the menus' look from the style sheet
    // and keep each entry's own colour; every entry shows at once, with no scroll strips.
    box->setItemDelegate(new QStyledItemDelegate(box));
    // Works together with "combobox-popup: 0" in the style sheet: Qt ignores this count for a
    // non-editable box whose style asks for a menu-like popup.
    box->setMaxVisibleItems(kDropDownVisibleItems);
}

void KelvaroThemeData::persoVaultButtonTheme(QPushButton* button) {
    setRole(button, "perso");
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Agrees with the min-height of 45px in the "perso" rule, whose 22px radius is just under half
    // of it and so rounds the ends fully. Change the three together.
    button->setMinimumHeight(45);
}

// Same size and policy as the perso button; the role alone makes the difference, through its
// colours. A new height belongs in both helpers and in both rules of the sheet.
void KelvaroThemeData::proVaultButtonTheme(QPushButton* button) {
    setRole(button, "pro");
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(45);
}

}  // namespace kelvaro
