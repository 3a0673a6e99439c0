#pragma once
// How to export the passwords of one password manager: its steps, and "Close".

#include "gui/dialogs/alert_frame.h"
#include "gui/pages/import/password_manager_data.h"

#include <QPixmap>

#include <qcoro/qcorotask.h>

#include <variant>

class QPushButton;

namespace kelvaro {

class ExportPasswordFromAnotherManagerDialog final : public AlertDialog<std::monostate> {
    Q_OBJECT
public:
    explicit ExportPasswordFromAnotherManagerDialog(std::vector<InstructionItem> instructions,
                                                    QWidget* parent = nullptr);
    QPushButton* closeButton() const { return _close; }

private:
    QPushButton* _close;
};

QCoro::Task<void> showExportPasswordFromAnotherManagerDialog(DialogHost& host,
                                                             std::vector<InstructionItem> instructions);

// The three-dot menu icon some steps end with, size points high.
QPixmap menuIconPixmap(MenuIcon icon, int size, qreal devicePixelRatio = 1.0);

}  // namespace kelvaro
