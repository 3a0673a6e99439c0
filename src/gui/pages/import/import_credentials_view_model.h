#pragma once
// The import page's logic: the import button runs the import story with the page's reactions,
// and the help shows each password manager's export steps and the column names a hand-made
// file must use.

#include "business_logic/stories/csv/on_import_pressed.h"
#include "gui/pages/import/password_manager_data.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kelvaro {

// What the page reaches outside itself; each one is required.
struct ImportCredentialsPorts {
    // storyOnImportPressed over the program's environment.
    std::function<QCoro::Task<void>(ImportCallbacks)> storyOnImportPressed;
    // The open-file dialog (title, allowed extensions); none when cancelled, empty or failed.
    std::function<QCoro::Task<std::optional<PickFileResult>>(QString title, QStringList extensions)> pickFile;
    // Whether to delete the imported file: asked once the page is closed, so not on the page.
    std::function<QCoro::Task<bool>()> askDeleteImportedFile;
    std::function<void(QString)> errorToast;
    std::function<void(QString)> successToast;
    // The icon of a browser at a size in points.
    std::function<QPixmap(BrowserApp, int size)> browserIcon;
};

// One line of the column help: the column name and its help, "" when it has none.
struct ImportColumnHelp {
    QString name;
    QString help;
    bool operator==(const ImportColumnHelp&) const = default;
};

struct ImportCredentialsState {
    std::vector<std::pair<PasswordManager, PasswordManagerData>> passwordManagers;
    std::vector<ImportColumnHelp> columns;
    bool operator==(const ImportCredentialsState&) const = default;
};

class ImportCredentialsViewModel final : public QObject {
    Q_OBJECT
public:
    // close leaves the page; it may be called after the view-model is gone, and must not fail then.
    ImportCredentialsViewModel(ImportCredentialsPorts ports, std::function<void()> close, QObject* parent = nullptr);

    const ImportCredentialsState& state() const { return _state; }
    const ImportCredentialsPorts& ports() const { return _ports; }

    // The texts of the current language (the page is shown, or the language changed).
    void refresh();

    // The import button: runs the story, which outlives the page.
    void importPressed();
    // The story run with the page's reactions. Its reactions hold none of the view-model: the
    // page closes as soon as the file is imported and the story goes on without it.
    static QCoro::Task<void> runImport(ImportCredentialsPorts ports, std::function<void()> close);

    static std::vector<ImportColumnHelp> columnHelp();
    // The extensions the open-file dialog allows.
    static QStringList fileExtensions();

signals:
    void changed();

private:
    ImportCredentialsPorts _ports;
    std::function<void()> _close;
    ImportCredentialsState _state;
};

}  // namespace kelvaro
