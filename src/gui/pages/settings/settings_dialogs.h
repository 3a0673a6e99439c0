#pragma once
// The dialogs the settings pages open: the export format, and how long screen captures are
// allowed.

#include "business_logic/services/csv/export_structure.h"
#include "gui/dialogs/alert_frame.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <vector>

class QPushButton;

namespace kelvaro {

class DialogHost;

// XLSX, CSV ("incompatible with Excel"), JSON and PDF, in that order, and "Cancel".
class ExportFormatDialog final : public AlertDialog<ExportFormat> {
    Q_OBJECT
public:
    explicit ExportFormatDialog(QWidget* parent = nullptr);
    // The format entries in their order.
    const std::vector<std::pair<ExportFormat, QPushButton*>>& entries() const { return _entries; }
    QPushButton* cancelButton() const { return _cancel; }

private:
    std::vector<std::pair<ExportFormat, QPushButton*>> _entries;
    QPushButton* _cancel;
};
QCoro::Task<std::optional<ExportFormat>> showExportFormatDialog(DialogHost& host);

// The refusal of a pro vault whose company forbids exports.
QCoro::Task<void> showExportNotAllowedDialog(DialogHost& host);

// 5, 30 or 60 minutes; "Cancel" gives none.
class ScreenCaptureDurationDialog final : public AlertDialog<std::chrono::seconds> {
    Q_OBJECT
public:
    explicit ScreenCaptureDurationDialog(QWidget* parent = nullptr);
    const std::vector<QPushButton*>& durationButtons() const { return _durations; }
    QPushButton* cancelButton() const { return _cancel; }

private:
    std::vector<QPushButton*> _durations;
    QPushButton* _cancel;
};
QCoro::Task<std::optional<std::chrono::seconds>> showScreenCaptureDurationDialog(DialogHost& host);

}  // namespace kelvaro
