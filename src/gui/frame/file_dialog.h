#pragma once
// Opens a file dialog over the window and waits for the one file the user chose.

#include "gui/frame/completion.h"

#include <QCoro/QCoroTask>
#include <QFileDialog>
#include <QPointer>
#include <QString>

#include <optional>

namespace kelvaro {

// The chosen path, or none when the dialog is cancelled or goes with its window. The dialog is
// deleted once answered.
inline QCoro::Task<std::optional<QString>> chosenFile(QPointer<QFileDialog> dialog) {
    if (!dialog) co_return std::nullopt;
    Completion<QString> chosen;
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen](int result) mutable {
        const QStringList files = dialog->selectedFiles();
        chosen.complete(result == QDialog::Accepted && files.size() == 1 ? files.front() : QString());
    });
    QObject::connect(dialog, &QObject::destroyed, [chosen]() mutable { chosen.complete(QString()); });
    dialog->open();
    const std::optional<QString> path = co_await chosen;
    if (dialog) dialog->deleteLater();
    if (!path || path->isEmpty()) co_return std::nullopt;
    co_return *path;
}

}  // namespace kelvaro
