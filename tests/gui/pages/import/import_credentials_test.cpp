// The import page: what its button hands the import story, how the story's outcomes reach the
// user, the help of each password manager and the column list, in both languages.
#include "gui/pages/import/export_password_from_another_manager_dialog.h"
#include "gui/pages/import/import_credentials_screen.h"
#include "gui/pages/import/import_platform.h"
#include "gui/pages/import/password_manager_card.h"

#include "foundation/exceptions/exceptions.h"
#include "gui/controls/buttons.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace kelvaro::testing;

// The page's ports, recording what reaches them.
struct FakePorts {
    std::vector<std::pair<QString, QString>> toasts;  // (kind, text)
    // Empty until the import button's action reaches the story, so a test can assert that it did
    // before using the callbacks.
    std::optional<ImportCallbacks> story;
    QString pickTitle;
    QStringList pickExtensions;
    int deletionQuestions = 0;

    // The lambdas capture this, so the object must neither move nor be destroyed while a page or a
    // kept callback can still call a port.
    ImportCredentialsPorts ports() {
        return {
            .storyOnImportPressed = [this](ImportCallbacks callbacks) -> QCoro::Task<void> {
                // The story does not run here: its callbacks are kept, and the test plays the
                // story by calling them itself.
                story = std::move(callbacks);
                co_return;
            },
            .pickFile = [this](QString title, QStringList extensions) -> QCoro::Task<std::optional<PickFileResult>> {
                pickTitle = title;
                pickExtensions = extensions;
                // A fixed answer; no file of that name is needed, since the tests compare the path
                // and do not open it.
                co_return PickFileResult{QStringLiteral("/tmp/x.csv")};
            },
            .askDeleteImportedFile = [this]() -> QCoro::Task<bool> {
                ++deletionQuestions;
                co_return true;
            },
            .errorToast = [this](QString text) { toasts.emplace_back("error", text); },
            .successToast = [this](QString text) { toasts.emplace_back("success", text); },
            .browserIcon = browserBadge,
        };
    }
};

TEST(ImportCredentialsViewModel, TheStoryOutcomesBecomeToastsAndTheImportClosesThePage) {
    Localization::instance().setLanguage(Language::en);
    FakePorts fake;
    int closes = 0;
    auto model = std::make_unique<ImportCredentialsViewModel>(fake.ports(), [&closes] { ++closes; });
    model->importPressed();
    settle();
    ASSERT_TRUE(fake.story);
    // The reactions outlive the page: the story goes on after the import closed it.
    model.reset();
    // Refers to the callbacks kept in fake, so the model's destruction leaves them in place. What
    // they do from here on cannot rely on the model.
    ImportCallbacks& cb = *fake.story;

    const auto picked = start(cb.pickFile());
    settle();
    ASSERT_TRUE(picked->done);
    // The outer optional is the finished task's value and the inner one the picked file. An
    // abandoned dialog would give a filled outer and an empty inner one.
    EXPECT_EQ(picked->value, std::optional<std::optional<PickFileResult>>(PickFileResult{"/tmp/x.csv"}));
    EXPECT_EQ(fake.pickTitle, "Choose an XLSX, CSV, JSON file (or XML for KeePass)");
    EXPECT_EQ(fake.pickExtensions, (QStringList{"csv", "xml", "xlsx", "json"}));

    struct Case {
        const char* label;
        std::function<void()> reaction;
        QString kind;
        QString text;
    };
    // A known exception is told in its own words, while a null one falls back to the general
    // message; onError therefore has to accept null.
    const Case cases[] = {
        {"no file", cb.onNoFileSelected, "error", "No file selected"},
        {"imported", cb.onImported, "success", "Data imported"},
        {"pro synchronisation failed", cb.onSyncFailure, "error",
         "Your data were read correctly but the synchronization of your vault failed. If you close your vault or the "
         "app, these data will not be saved."},
        {"not UTF-8", cb.onFileSystemError, "error", "Your CSV file needs to be UTF-8 encoded."},
        {"one of ours", [&cb] { cb.onError(std::make_shared<CSVEmptyException>()); }, "error",
         "The CSV file is empty."},
        {"another failure", [&cb] { cb.onError(nullptr); }, "error", "An error occured."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared before the reaction, so the comparison also catches a second toast from the same
        // callback.
        fake.toasts.clear();
        c.reaction();
        EXPECT_EQ(fake.toasts, (std::vector<std::pair<QString, QString>>{{c.kind, c.text}}));
    }
    // Counted over the whole table: six reactions, one close. A failure that also closed the page
    // would raise the count.
    EXPECT_EQ(closes, 1);

    const auto asked = start(cb.askDeleteImportedFile());
    settle();
    EXPECT_EQ(asked->value, std::optional<bool>(true));
    EXPECT_EQ(fake.deletionQuestions, 1);
}

TEST(ImportCredentialsViewModel, TheHelpOfSevenManagersAndTheColumnsInEachLanguage) {
    FakePorts fake;
    // Set before the model is built, as the texts are read from its state without a refresh.
    Localization::instance().setLanguage(Language::fr);
    ImportCredentialsViewModel model(fake.ports(), [] {});
    const auto& managers = model.state().passwordManagers;
    QStringList titles;
    for (const auto& [manager, data] : managers) titles << data.title;
    // The order matters below, where managers are taken by position: 0 is Chrome on the desktop, 3
    // Safari and 4 Firefox.
    EXPECT_EQ(titles, (QStringList{"Chrome (Desktop)", "Chrome (Mobile)", "Brave", "Safari (MacOS)", "Firefox", "Edge",
                                   "Opera"}));
    const auto& chrome = managers[0].second.instructions;
    // An assertion, because the entries are then read by index and a shorter list would be read
    // out of bounds.
    ASSERT_EQ(chrome.size(), 5u);
    EXPECT_EQ(chrome[0],
              InstructionItem(InstructionText{"Pour la version pour ordinateur de Chrome, copiez-collez cette "
                                              "adresse dans la barre d'adresse\u00A0:",
                                              std::nullopt}));
    EXPECT_EQ(chrome[1], InstructionItem(InstructionSpacing{24}));
    EXPECT_EQ(chrome[2], InstructionItem(InstructionCopyButton{"chrome://password-manager/settings"}));
    // Safari's steps have no address to copy; Firefox's end with the horizontal menu icon.
    for (const auto& item : managers[3].second.instructions)
        EXPECT_FALSE(std::holds_alternative<InstructionCopyButton>(item));
    // std::get throws if the last item is not a text, so this line also checks its kind.
    EXPECT_EQ(std::get<InstructionText>(managers[4].second.instructions.back()).trailingIcon, MenuIcon::horizontal);

    QStringList names;
    for (const auto& column : model.state().columns) names << column.name;
    EXPECT_EQ(names, (QStringList{"username", "password", "name (optionnel)", "urls", "note (optionnel)",
                                  "folder (optionnel)", "totp (optionnel)"}));
    // Positions count from 0: 6 is the last of the seven columns, totp, and 2 below is the name
    // column.
    EXPECT_EQ(model.state().columns[6].help, "URL du type otpauth://totp/...");

    Localization::instance().setLanguage(Language::en);
    // Rebuilds the texts in the new language. The state is fetched again afterwards, and the
    // references taken above are not used any more.
    model.refresh();
    EXPECT_EQ(model.state().columns[2].name, "name (optional)");
    EXPECT_EQ(
        model.state().passwordManagers[0].second.instructions[4],
        InstructionItem(InstructionText{"Export your passwords from the parameter 'Export passwords' by clicking on "
                                        "the button 'Download file'.",
                                        std::nullopt}));
}

TEST(ImportCredentialsScreen, CardsOpenTheirStepsAndTheButtonRunsTheImport) {
    FakePorts fake;
    TestWindow window;
    auto* screen = new ImportCredentialsScreen(fake.ports());
    window.navigator().push(screen);
    // The cards get their positions when the layout runs, so the comparisons of x and y have to
    // wait for it.
    settle();

    // Seven cards, two a row.
    ASSERT_EQ(screen->cards().size(), 7u);
    EXPECT_EQ(screen->cards()[2]->title(), "Brave");
    // Cards 0 and 1 share a row, left to right, and card 2 starts the next one.
    EXPECT_EQ(screen->cards()[0]->y(), screen->cards()[1]->y());
    EXPECT_LT(screen->cards()[0]->x(), screen->cards()[1]->x());
    EXPECT_GT(screen->cards()[2]->y(), screen->cards()[0]->y());
    EXPECT_TRUE(screen->columnList()->text().contains("<i>For instance ADMINISTRATIVE/sub-folder/sub-sub-folder</i>"));

    // The signal is emitted directly, which tests what the page does with a press and not how the
    // card detects one.
    emit screen->cards()[0]->pressed();
    settle();
    auto* dialog = dynamic_cast<ExportPasswordFromAnotherManagerDialog*>(window.dialogs().top());
    ASSERT_TRUE(dialog);
    // The first card's steps hold a single address, so a single copy button is expected, with the
    // address itself as its caption.
    QStringList captions;
    for (auto* button : dialog->findChildren<ClipboardButton*>()) captions << button->text();
    EXPECT_EQ(captions, QStringList{"chrome://password-manager/settings"});
    dialog->closeButton()->click();
    settle();
    EXPECT_EQ(window.dialogs().count(), 0);

    screen->importButton()->click();
    settle();
    ASSERT_TRUE(fake.story);
    // The click only delivered the callbacks; the import ends when the test calls this one, and
    // the page must then leave the navigator.
    fake.story->onImported();
    settle();
    // Asks the navigator and reads nothing from the screen, which may have been deleted on
    // leaving.
    EXPECT_FALSE(window.navigator().contains(screen));
}

TEST(ImportCredentialsScreen, TheDeletionQuestionRefusesFirstAndAcceptsInRed) {
    TestWindow window;
    const auto answer = start(askDeleteImportedFile(&window.navigator()));
    settle();
    auto* dialog = dynamic_cast<ConfirmationDialog*>(window.dialogs().top());
    ASSERT_TRUE(dialog);
    // Compared in upper case, so the test holds whether the button stores its caption in capitals
    // or not.
    EXPECT_EQ(dialog->cancelButton()->text().toUpper(), "DO NOT DELETE FILE");
    EXPECT_EQ(dialog->confirmButton()->text().toUpper(), "DELETE FILE");
    EXPECT_EQ(dialog->confirmButton()->property("kelvaroRole").toString(), "danger");
    dialog->confirmButton()->click();
    settle();
    EXPECT_EQ(answer->value, std::optional<bool>(true));

    // Dismissed: no deletion.
    const auto dismissed = start(askDeleteImportedFile(&window.navigator()));
    settle();
    window.dialogs().cancelTop();
    settle();
    // The task still finishes, with false and not with an empty value, so a caller needs no
    // separate case for a dismissed question.
    EXPECT_EQ(dismissed->value, std::optional<bool>(false));
}

}  // namespace
}  // namespace kelvaro
