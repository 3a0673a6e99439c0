/*
 * Carries out the import page's dealings with the desktop in three functions that share no state.
 * Two are coroutines: each checks its guarded pointer first, then suspends until the user answers,
 * and a missing window or navigator counts as no file or a refusal. The third paints a pixmap and
 * returns it at once, without waiting for anything.
 */
#include "gui/pages/import/import_platform.h"

#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/file_dialog.h"
#include "gui/frame/navigator.h"

#include <QFileDialog>
#include <QFont>
#include <QPainter>

namespace kelvaro {

// Parameters come by value because the coroutine's frame keeps its own copies, which stay valid
// across the wait after the caller's temporaries are gone.
QCoro::Task<std::optional<PickFileResult>> pickImportFile(QPointer<QWidget> window, QString title,
                                                          QStringList extensions) {
    if (!window) co_return std::nullopt;
    // The top-level window owns the dialog, so destroying that window destroys the dialog too; the
    // guarded pointer then reads null instead of dangling.
    QPointer<QFileDialog> dialog = new QFileDialog(window->window(), title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QStringList patterns;
    // Extensions come without a dot: csv and txt give the filter "*.csv *.txt".
    for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
    dialog->setNameFilter(patterns.join(QLatin1Char(' ')));

    const std::optional<QString> path = co_await chosenFile(dialog);
    if (!path) co_return std::nullopt;
    co_return PickFileResult{*path};
}

QCoro::Task<bool> askDeleteImportedFile(QPointer<Navigator> navigator) {
    if (!navigator) co_return false;
    co_return co_await showConfirmationDialog(
        navigator->dialogs(), [] { return qtTrId("import_delete_refuse"); },
        [] { return qtTrId("import_delete_question"); }, [] { return qtTrId("import_delete_accept"); },
        ConfirmationOptions{.title = std::nullopt, .warningMessage = std::nullopt, .confirmRole = "danger"});
}

QPixmap browserBadge(BrowserApp browser, int size) {
    struct Look {
        QColor colour;
        QChar initial;
    };
    const Look look = [browser]() -> Look {
        switch (browser) {
            case BrowserApp::googlechrome:
                return {QColor(0x1A, 0x73, 0xE8), QLatin1Char('C')};
            case BrowserApp::firefox:
                return {QColor(0xE6, 0x60, 0x00), QLatin1Char('F')};
            case BrowserApp::edge:
                return {QColor(0x0C, 0x8C, 0x7A), QLatin1Char('E')};
            case BrowserApp::safari:
                return {QColor(0x1E, 0x88, 0xE5), QLatin1Char('S')};
            case BrowserApp::opera:
                return {QColor(0xCC, 0x0F, 0x16), QLatin1Char('O')};
            case BrowserApp::brave:
                return {QColor(0xFB, 0x54, 0x2B), QLatin1Char('B')};
            case BrowserApp::vivaldi:
                return {QColor(0xEF, 0x39, 0x39), QLatin1Char('V')};
            case BrowserApp::tor:
                return {QColor(0x7D, 0x46, 0x98), QLatin1Char('T')};
            // Unknown leaves the switch for the question mark below. With no default label,
            // compilers can warn when a new browser lacks its case.
            case BrowserApp::unknown:
                break;
        }
        return {QColor(0x2C, 0x53, 0x84), QLatin1Char('?')};
    }();
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, so the corners outside the disc must be cleared before
    // painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.colour);
    painter.drawEllipse(QRectF(0, 0, size, size));
    QFont font = painter.font();
    font.setBold(true);
    // Half the disc's width: 40 gives a letter of 20 pixels. The division drops the remainder, so
    // a size of 1 would give 0, which QFont does not accept.
    font.setPixelSize(size / 2);
    painter.setFont(font);
    // Text is drawn with the pen, which was switched off to leave the disc without an outline.
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(look.initial));
    return pixmap;
}

}  // namespace kelvaro
