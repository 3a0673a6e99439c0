/*
 * Turns a list of instruction items into the body of a dismissible dialog: a label, a row, a
 * button or a gap for each item, in list order, with a close button at the end. The dialog carries
 * no answer, so whoever opens it only waits for it to finish. The dots icon is painted here at the
 * dialog's own pixel ratio.
 */
#include "gui/pages/import/export_password_from_another_manager_dialog.h"

#include "foundation/overloaded.h"
#include "gui/controls/buttons.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

QLabel* stepLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this, QLabel guesses the format and could take a step containing tags for markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

QPixmap menuIconPixmap(MenuIcon icon, int size, qreal devicePixelRatio) {
    // Allocated in device pixels and then given its ratio, so the painting below works in points:
    // size 24 at ratio 2 makes 48 by 48 pixels that are drawn on as 24 by 24.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap has undefined content, so it is cleared before the dots go on.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(KelvaroColors::primary);
    // For size 24 the radius is 2.4 and the dots are centred at 6, 12 and 18 along the chosen
    // axis, which leaves 1.2 points between neighbours.
    const qreal radius = size / 10.0;
    for (int i = -1; i <= 1; ++i) {
        const qreal offset = i * size / 4.0;
        const QPointF centre = icon == MenuIcon::vertical ? QPointF(size / 2.0, size / 2.0 + offset)
                                                          : QPointF(size / 2.0 + offset, size / 2.0);
        painter.drawEllipse(centre, radius, radius);
    }
    return pixmap;
}

ExportPasswordFromAnotherManagerDialog::ExportPasswordFromAnotherManagerDialog(
    std::vector<InstructionItem> instructions, QWidget* parent)
    : AlertDialog<std::monostate>(parent) {
    setDismissible(true);
    frame().setTitle([] { return qtTrId("import_help_dialog_title"); });
    QVBoxLayout* content = frame().content();
    for (const InstructionItem& item : instructions) {
        // std::visit needs a branch for every alternative, so a new kind of item needs its own
        // here.
        std::visit(Overloaded{
                       [&](const InstructionText& step) {
                           if (!step.trailingIcon) {
                               content->addWidget(stepLabel(step.text, this));
                               return;
                           }
                           auto* row = new QHBoxLayout();
                           row->setSpacing(6);
                           // The stretch gives the text all the spare width, and the bottom
                           // alignment below keeps the icon level with the last line when the text
                           // wraps.
                           row->addWidget(stepLabel(step.text, this), 1);
                           auto* icon = new QLabel(this);
                           icon->setPixmap(menuIconPixmap(*step.trailingIcon, 24, devicePixelRatioF()));
                           row->addWidget(icon, 0, Qt::AlignBottom);
                           content->addLayout(row);
                       },
                       [&](const InstructionCopyButton& button) {
                           // The address is copied into the callback because the item belongs to
                           // the constructor's parameter, which is gone by the time the button is
                           // pressed.
                           auto* copy = new ClipboardButton(
                               button.address, [] { return qtTrId("import_help_link_label"); }, false,
                               [address = button.address] { return address; }, this);
                           KelvaroThemeData::setRole(copy, "filled");
                           content->addWidget(copy, 0, Qt::AlignLeft);
                       },
                       [&](const InstructionSpacing& spacing) { content->addSpacing(spacing.height); },
                   },
                   item);
    }
    content->addSpacing(64);
    _close =
        frame().addButton([] { return qtTrId("import_help_close"); }, "text", [this] { finish(std::monostate{}); });
}

// Takes the instructions by value, so the caller's list may change or go away while the dialog is
// open.
QCoro::Task<void> showExportPasswordFromAnotherManagerDialog(DialogHost& host,
                                                             std::vector<InstructionItem> instructions) {
    co_await host.open(new ExportPasswordFromAnotherManagerDialog(std::move(instructions)));
}

}  // namespace kelvaro
