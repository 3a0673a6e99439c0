#pragma once
// The program's look in one place: the colours that carry meaning, the font, the sizes, and
// the palette and style sheet that apply them to every widget.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QComboBox;
class QPushButton;

namespace kelvaro {

namespace KelvaroColors {
inline const QColor primary{0x2C, 0x53, 0x84};    // dark blue: texts, icons, focus, personal vaults
inline const QColor secondary{0x00, 0xAB, 0xA9};  // teal: filled buttons, positive and shared
inline const QColor error{0xB0, 0x00, 0x20};      // red: errors, weak passwords
inline const QColor amber{0xF6, 0xA4, 0x00};      // warnings, pro vaults, switches when on
inline const QColor lightGrey{0xF0, 0xF0, 0xF0};  // tiles, app bar
// White on the amber, or the amber as text on white, reads at about 2:1. Text on an amber or a
// teal fill takes the dark text colour (7.8:1 on amber, 5.7:1 on teal); amber text on white
// takes the deep amber of the pro buttons (4.6:1).
inline const QColor darkText{0x21, 0x21, 0x21};
inline const QColor amberText{0xA8, 0x65, 0x00};
inline const QColor surface{Qt::white};
inline const QColor disabled{0x9E, 0x9E, 0x9E};
}  // namespace KelvaroColors

class KelvaroThemeData {
public:
    KelvaroThemeData() = delete;

    // The design's "NotoSans", as the font package installs it.
    static constexpr const char* kFontFamily = "Noto Sans";
    // Where characters alike must be told apart (O and 0, l and 1): generated secrets.
    static constexpr const char* kMonospaceFamily = "Noto Sans Mono";

    static QFont font(int pixelSize = 14, int weight = QFont::Normal);
    static QPalette palette();
    // The style sheet of the whole program. Buttons take a role through the dynamic property
    // "kelvaroRole": "filled" (default: the one main colour, teal, for every page's main
    // action), "outlined" (a retry, a secondary action), "text" (a dialog's buttons), "danger"
    // and "warning" (a dialog's button in red or amber), "tonal", "perso", "pro".
    static QString styleSheet();
    // The program's visual theme: its font, palette and style sheet.
    struct Theme {
        QFont font;
        QPalette palette;
        QString styleSheet;
    };
    static Theme themeData();
    // Installs the theme on the application.
    static void apply(QApplication& application);

    // The vault list's buttons: full width, 45 px high, fully rounded; the colour tells a
    // personal vault (dark blue) from a pro one (amber).
    static void persoVaultButtonTheme(QPushButton* button);
    static void proVaultButtonTheme(QPushButton* button);

    // A page's main action has one shape everywhere: a filled button, 40 px high, corners of
    // 4 px, at least 200 px wide and as wide as its label needs, never stretched across the
    // page. Where it stands is the page's choice: at the right end of the bar at the page's foot
    // (MainActionBar: forms, wizard steps, steps that ask for one thing), or at the start of the
    // section it acts on, under its text (a page of several sections, such as the vault's
    // password settings). `role` is "filled" (teal) or "caution" (amber, an action that lowers
    // the vault's protection).
    static constexpr int kMainActionHeight = 40;
    static constexpr int kMainActionMinimumWidth = 200;
    static void mainActionTheme(QPushButton* button, const char* role = "filled");

    // A drop-down list drawn as the program's menus are.
    static constexpr int kDropDownVisibleItems = 16;
    static void dropDownTheme(QComboBox* box);

    // Sets a button's role and refreshes its style.
    static void setRole(QWidget* widget, const char* role);
    // The corner radius of the pill-shaped buttons (the vault buttons, "Clear").
    static constexpr int kPillRadius = 22;
};

}  // namespace kelvaro
