#pragma once
// On the import page of a running program: a file chosen in its open-file dialog.

#include "app/running_program.h"

#include "gui/pages/import/import_credentials_screen.h"

#include <QFileDialog>
#include <QPushButton>

namespace kelvaro::testing {

// Presses the page's button and chooses the file in the dialog it opens.
inline void importThroughPage(RunningProgram& p, ImportCredentialsScreen* page, const QString& path) {
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    QFileDialog* open = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (open = p.window->findChild<QFileDialog*>()) != nullptr && open->isVisible(); }));
    open->selectFile(path);
    static_cast<QDialog*>(open)->accept();
}

}  // namespace kelvaro::testing
