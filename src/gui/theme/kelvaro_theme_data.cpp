#include "gui/theme/kelvaro_theme_data.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

namespace kelvaro {

QFont KelvaroThemeData::font(int pixelSize, int weight) {
    QFont f(QString::fromLatin1(kFontFamily));
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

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
    p.setColor(QPalette::ToolTipBase, QColor(0x61, 0x61, 0x61));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x75, 0x75, 0x75));
    p.setColor(QPalette::Link, secondary);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::white);
    return p;
}

QString KelvaroThemeData::styleSheet() {
    // Colours written once here; widgets pick roles, never colours.
    return QStringLiteral(R"(
* { font-family: "Noto Sans"; }
QWidget { color: #2C5384; }
QToolTip { color: white; background: #616161; border: none; padding: 4px; }

QPushButton { background: #00ABA9; color: white; border: none; border-radius: 4px;
              padding: 8px 16px; font-weight: 600; min-height: 20px; }
QPushButton:hover { background: #13BDBB; }
QPushButton:pressed { background: #008E8C; }
QPushButton:disabled { background: #BDBDBD; color: white; }
QPushButton[kelvaroRole="outlined"] { background: transparent; color: #00ABA9; border: 1px solid #00ABA9; }
QPushButton[kelvaroRole="text"] { background: transparent; color: #00ABA9; padding: 8px 8px; }
QPushButton[kelvaroRole="text"]:hover { background: rgba(0, 171, 169, 0.08); }
QPushButton[kelvaroRole="text"]:disabled { background: transparent; color: #BDBDBD; }
QPushButton[kelvaroRole="danger"] { background: transparent; color: #B00020; padding: 8px 8px; }
QPushButton[kelvaroRole="danger"]:hover { background: rgba(176, 0, 32, 0.08); }
QPushButton[kelvaroRole="tonal"] { background: #D5EEEE; color: #2C5384; }
QPushButton[kelvaroRole="primary"] { background: #2C5384; color: white; }
QPushButton[kelvaroRole="primary"]:disabled { background: #9E9E9E; }
QPushButton[kelvaroRole="perso"] { background: #2C5384; color: white; border-radius: 22px; min-height: 45px;
                                    padding: 0 24px; }
QPushButton[kelvaroRole="pro"] { background: #F6A400; color: white; border-radius: 22px; min-height: 45px;
                                  padding: 0 24px; }
QPushButton[kelvaroRole="clear"] { background: #F6A400; color: white; border-radius: 20px; padding: 4px 14px; }
QToolButton { border: none; background: transparent; padding: 4px; border-radius: 4px; }
QToolButton:hover { background: rgba(44, 83, 132, 0.08); }

QLineEdit, QPlainTextEdit, QComboBox { background: white; color: #212121; border: 1px solid #000000;
              border-radius: 4px; padding: 8px 10px; selection-background-color: #2C5384; }
QLineEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 2px solid #2C5384; padding: 7px 9px; }
QLineEdit[kelvaroInvalid="true"], QComboBox[kelvaroInvalid="true"] { border: 2px solid #B00020; padding: 7px 9px; }
QLineEdit[kelvaroRole="search"] { border: 2px solid rgba(44, 83, 132, 0.5); border-radius: 24px;
              padding: 0 16px; min-height: 44px; }
QComboBox::drop-down { border: none; width: 24px; }

QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid #2C5384; border-radius: 4px; background: transparent; }
QCheckBox::indicator:checked { background: #2C5384; }

QLabel[kelvaroRole="error"] { color: #B00020; font-size: 12px; }
QLabel[kelvaroRole="title"] { font-size: 20px; font-weight: 600; }
QLabel[kelvaroRole="small"] { font-size: 12px; }

QFrame[kelvaroRole="appBar"] { background: #F0F0F0; border-bottom: 1px solid #E0E0E0; }
QFrame[kelvaroRole="tile"] { background: #F0F0F0; border-radius: 4px; }
QFrame[kelvaroRole="dialog"] { background: white; border-radius: 4px; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
)");
}

void KelvaroThemeData::apply(QApplication& application) {
    application.setFont(font());
    application.setPalette(palette());
    application.setStyleSheet(styleSheet());
}

void KelvaroThemeData::setRole(QWidget* widget, const char* role) {
    widget->setProperty("kelvaroRole", QString::fromLatin1(role));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

void KelvaroThemeData::applyPersoVaultButtonTheme(QPushButton* button) {
    setRole(button, "perso");
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(45);
}

void KelvaroThemeData::applyProVaultButtonTheme(QPushButton* button) {
    setRole(button, "pro");
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(45);
}

}  // namespace kelvaro
