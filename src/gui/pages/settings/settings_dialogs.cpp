/*
 * Builds two choice dialogs and the functions that open them and wait for the answer. Each
 * constructor fills the dialog's frame with buttons whose click calls finish, with the picked
 * value or with nullopt for "Cancel". The coroutine awaiting host.open hands that optional to its
 * caller, so an empty result means that nothing was chosen. One more function shows a plain
 * message and gives no result.
 */
#include "gui/pages/settings/settings_dialogs.h"

#include "gui/dialogs/common_dialogs.h"
#include "gui/l10n/retranslate.h"
#include "gui/pages/settings/settings_rows.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

ExportFormatDialog::ExportFormatDialog(QWidget* parent) : AlertDialog<ExportFormat>(parent) {
    setDismissible(true);
    auto* title = new QLabel(this);
    KelvaroThemeData::setRole(title, "dialogTitle");
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    bindText(title, [] { return qtTrId("settings_export_format_title"); });
    frame().content()->addWidget(title);
    frame().content()->addSpacing(8);
    struct Item {
        ExportFormat format;
        TextFn label;
    };
    // The order here is the order of the buttons and of entries(). Labels are functions, so a
    // translation is looked up when the label is called, not when this array is built.
    const Item items[] = {{ExportFormat::xlsx, [] { return qtTrId("settings_export_format_xlsx"); }},
                          {ExportFormat::csv,
                           [] {
                               return qtTrId("settings_export_format_csv") + QStringLiteral("\n") +
                                      qtTrId("settings_export_format_csv_subtitle");
                           }},
                          {ExportFormat::json, [] { return qtTrId("settings_export_format_json"); }},
                          {ExportFormat::pdf, [] { return qtTrId("settings_export_format_pdf"); }}};
    // This line closes the list at the top and the loop adds one below each button, so four
    // formats give five dividers.
    frame().content()->addWidget(settingsDivider(this));
    for (const Item& item : items) {
        auto* button = new QPushButton(this);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; color: #2C5384; "
                           "text-align: left; padding: 10px 8px; font-size: 15px; }"
                           "QPushButton:hover { background: #F0F0F0; }"));
        bindText(button, item.label);
        // Copied because the click handler outlives items, which ends with the constructor;
        // capturing the loop's reference would leave it dangling.
        const ExportFormat format = item.format;
        connect(button, &QPushButton::clicked, this, [this, format] { finish(format); });
        frame().content()->addWidget(button);
        frame().content()->addWidget(settingsDivider(this));
        _entries.emplace_back(format, button);
    }
    _cancel = frame().addButton([] { return qtTrId("dialog_cancel"); }, "text", [this] { finish(std::nullopt); });
}

QCoro::Task<std::optional<ExportFormat>> showExportFormatDialog(DialogHost& host) {
    co_return co_await host.open(new ExportFormatDialog());
}

// The message text is passed before the title.
QCoro::Task<void> showExportNotAllowedDialog(DialogHost& host) {
    co_await showInformationDialog(
        host, [] { return qtTrId("settings_export_not_allowed_text"); },
        [] { return qtTrId("settings_export_not_allowed_title"); });
}

ScreenCaptureDurationDialog::ScreenCaptureDurationDialog(QWidget* parent) : AlertDialog<std::chrono::seconds>(parent) {
    setDismissible(true);
    frame().setTitle([] { return qtTrId("settings_screen_capture_duration_title"); });
    struct Choice {
        TextFn label;
        std::chrono::seconds duration;
    };
    // The buttons follow this order, so durationButtons()[1] finishes with 1800 seconds, which is
    // 30 minutes.
    const Choice choices[] = {
        {[] { return qtTrId("settings_screen_capture_5_minutes"); }, std::chrono::seconds(300)},
        {[] { return qtTrId("settings_screen_capture_30_minutes"); }, std::chrono::seconds(1800)},
        {[] { return qtTrId("settings_screen_capture_60_minutes"); }, std::chrono::seconds(3600)}};
    for (const Choice& choice : choices) {
        auto* button = new QPushButton(this);
        KelvaroThemeData::setRole(button, "filled");
        bindText(button, choice.label);
        // A copy for the handler, since choices is gone by the time of a click.
        const auto duration = choice.duration;
        connect(button, &QPushButton::clicked, this, [this, duration] { finish(duration); });
        frame().content()->addWidget(button);
        _durations.push_back(button);
    }
    _cancel = frame().addButton([] { return qtTrId("dialog_cancel"); }, "text", [this] { finish(std::nullopt); });
}

QCoro::Task<std::optional<std::chrono::seconds>> showScreenCaptureDurationDialog(DialogHost& host) {
    co_return co_await host.open(new ScreenCaptureDurationDialog());
}

}  // namespace kelvaro
