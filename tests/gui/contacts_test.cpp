// The trusted-contact screens' logic, mostly without widgets: each contact's menu and lines (and how its
// name fits its line), the tab's warnings, what the actions ask and answer, the name and code rules
// of the new-contact pages, the invitation's texts and the forgotten-password block.
#include "gui/dialogs/common_dialogs.h"
#include "gui/pages/contacts/contact_list_view.h"
#include "gui/pages/contacts/contact_list_view_model.h"
#include "gui/pages/contacts/contacts_wiring.h"
#include "gui/pages/contacts/forgotten_password_config.h"
#include "gui/pages/contacts/forgotten_password_config_view_model.h"
#include "gui/pages/contacts/new_contact_view_models.h"

#include "foundation/exceptions/exceptions.h"
#include "gui/gui_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {
namespace contacts_test {

// The default is a confirmed contact with nothing kept either way, so a case names just what
// differs. The "my" flags mean that this contact keeps something of the user's, the "his" flags
// that the user keeps something of the contact's. Designated initialisers must follow the order of
// declaration.
struct Flags {
    bool pending = false;
    bool myData = false;
    bool hisData = false;
    bool myPassword = false;
    bool hisPassword = false;
};

// The id is derived from the name, "Ann" giving "id-Ann", so two contacts of one name would also
// share their id. The five flags are passed by position, and since all are bools the compiler
// would not notice two of them swapped.
ContactPtr contact(const QString& name, Flags f = {}) {
    return std::make_shared<const TrustedContactState>(TrustedContactState::Fields{
        QStringLiteral("id-") + name, name, f.pending, f.myData, f.hisData, f.myPassword, f.hisPassword});
}

// The menu as text: "[heading]", "-" for a divider, "!" before a red entry.
QStringList menuText(const TrustedContactState& c) {
    QStringList out;
    for (const auto& e : contactMenu(c)) {
        // There is no default branch: a kind added later would leave no trace in the text until it
        // gets a case here.
        switch (e.kind) {
            case ContactMenuEntry::Kind::divider:
                out << QStringLiteral("-");
                break;
            case ContactMenuEntry::Kind::heading:
                out << QStringLiteral("[%1]").arg(e.text());
                break;
            case ContactMenuEntry::Kind::action:
                // The + binds tighter than <<, so the mark and the text are joined first and
                // appended as one item: a red "Delete" becomes "!Delete", not two entries.
                out << (e.red ? QStringLiteral("!") : QString()) + e.text();
        }
    }
    return out;
}

// The lists are compared whole, so an entry too many, a missing divider or a changed order fails a
// case. The "my" flags switch the entries under the first heading between giving and revoking,
// while the "his" flags add entries under the second. A pending contact has neither block.
TEST(ContactTile, MenuAndSubtitleFollowTheContactsState) {
    LanguageGuard english(Language::en);
    const struct {
        const char* label;
        Flags flags;
        QStringList menu;
        QStringList subtitle;
    } cases[] = {
        {"pending: re-invite and the other actions only",
         {.pending = true},
         {"Reinvite", "-", "[Other actions]", "Edit name", "!Delete"},
         {}},
        {"confirmed, nothing kept either way: the contact's heading stays with nothing under it",
         {},
         {"[My data]", "Entrust data backup", "Send a backup of my master password", "-", "[My contact's data]", "-",
          "[Other actions]", "Edit name", "!Delete"},
         {}},
        {"everything kept both ways",
         {.myData = true, .hisData = true, .myPassword = true, .hisPassword = true},
         {"[My data]", "!Revoke data backup", "!Revoke master password backup", "-", "[My contact's data]",
          "Generate a data recovery code", "Generate a master password recovery code", "-", "[Other actions]",
          "Edit name", "!Delete"},
         {"My data", "My data backup", "My master password backup", "My contact's data", "Their data backup",
          "Their master password backup"}},
        {"only the contact's master password",
         {.hisPassword = true},
         {"[My data]", "Entrust data backup", "Send a backup of my master password", "-", "[My contact's data]",
          "Generate a master password recovery code", "-", "[Other actions]", "Edit name", "!Delete"},
         {"My contact's data", "Their master password backup"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto state = contact(QStringLiteral("Ann"), c.flags);
        EXPECT_EQ(menuText(*state), c.menu);
        QStringList subtitle;
        // The subtitle has headings of its own: a block without a backup leaves out its heading
        // too, unlike the menu, which keeps "[My contact's data]" with nothing under it.
        for (const auto& line : contactSubtitle(*state)) subtitle << line.text();
        EXPECT_EQ(subtitle, c.subtitle);
    }
    // The enumerator ends in an underscore because delete is a C++ keyword; the text form must not
    // show it.
    EXPECT_EQ(toString(ContactTileAction::delete_), QStringLiteral("ContactTileAction.delete"));
}

// A fake story: asks its confirmations in order, stops on the first no, then succeeds or fails.
struct StoryLog {
    // Names of the stories that got past their questions, whether they then succeeded or failed.
    QStringList calls;
    // Read after the questions, so a test can switch it between two runs of the same fixture.
    bool fail = false;
    // Replies in the order given, refusals included. They pile up over all runs of the fixture.
    std::vector<bool> answers;
    // The code and expiry that the code and re-invitation stories hand to their success callbacks.
    PhysicalDataTransferDTO transfer{QStringLiteral("T1-AAAAAAAA-BBBBBBBB"), DateTime::local(2026, 3, 4, 17, 5)};
};

// A coroutine, so the name, the questions and the callbacks come by value: the frame keeps its own
// copies across each co_await. The log is a bare pointer and must outlive the task.
QCoro::Task<void> runFake(StoryLog* log, QString name, std::vector<ContactListViewModel::Confirm> confirms,
                          std::function<void()> onSuccess, std::function<void()> onError) {
    // The loop must bind by reference, since the test below compares addresses with the first
    // element; a copy would never match and a first no would go unnoticed. With {identity,
    // version}, no to identity logs {false} and ends; yes then no logs {true, false} and goes on.
    for (auto& confirm : confirms) {
        const bool yes = co_await confirm();
        log->answers.push_back(yes);
        // Only the first question can stop the story; the version question picks the keys.
        if (!yes && &confirm == &confirms.front()) co_return;
    }
    // Reached after the questions, so an empty list of calls proves that a refusal stopped the
    // story. A story without questions gets here at once.
    log->calls << name;
    if (log->fail)
        onError();
    else
        onSuccess();
}

// The dependencies capture this fixture by pointer, so it must not move and must outlive the view
// model. The tests declare it first, which makes it the last of the two to be destroyed.
struct ListFixture {
    Observable<ContactList> contacts;
    bool vaultHasPassword = true;
    StoryLog log;
    // A question with no entry here is answered no.
    std::map<ContactQuestion, bool> answers;
    std::vector<ContactQuestion> asked;
    // Empty stands for a rename that the user cancelled.
    std::optional<QString> newName;
    QStringList successes, errors;
    std::vector<ContactCodePage> dataPages, passwordPages;
    std::vector<InvitationPage> invitations;

    // Wires the view model to this fixture: stories go through runFake, questions are answered
    // from the map, and pages and toasts land in lists the tests read. The result is a plain
    // value, so a test can set further callbacks, as the add button's test does with openScan and
    // openNewContact.
    ContactListViewModel::Dependencies dependencies() {
        using Confirm = ContactListViewModel::Confirm;
        ContactListViewModel::Dependencies d;
        d.contacts = &contacts;
        // On an empty list none_of is true, so a vault with a password and no contact does get the
        // warning.
        d.shouldShowPasswordBackupWarning = [this](const ContactList& list) {
            return vaultHasPassword && std::none_of(list.begin(), list.end(),
                                                    [](const ContactPtr& c) { return c->hasMyMasterPasswordBackup; });
        };
        // Builds the four stories that share one signature: a contact, one question and the two
        // callbacks. The inner lambda copies both the fixture pointer and the name, because the
        // outer one is gone once dependencies() returns. The name is a pointer to a string
        // literal, which stays valid.
        const auto plain = [this](const char* name) {
            return [this, name](ContactPtr, Confirm confirm, ContactStoryCallbacks cb) {
                // The story's onError wants an exception while runFake calls its own without
                // arguments, so a small lambda bridges the two. The empty exception is what leads
                // to the generic "An error occured." text.
                return runFake(&log, QString::fromLatin1(name), {confirm}, cb.onSuccess, [cb] { cb.onError({}); });
            };
        };
        d.initDataBackup = plain("initDataBackup");
        d.cancelDataBackup = plain("cancelDataBackup");
        d.cancelMasterPasswordBackup = plain("cancelMasterPasswordBackup");
        d.deleteContact = plain("delete");
        // No question is handed over, so this story starts as soon as its action is chosen.
        d.initMasterPasswordBackup = [this](ContactPtr, ContactStoryCallbacks cb) {
            return runFake(&log, QStringLiteral("initMasterPasswordBackup"), {}, cb.onSuccess,
                           [cb] { cb.onError({}); });
        };
        d.editName = [this](ContactPtr, QString name, ContactStoryCallbacks cb) {
            // The new name becomes part of the logged call, which lets a test check what was saved
            // and not merely that something was.
            return runFake(&log, QStringLiteral("edit:") + name, {}, cb.onSuccess, [cb] { cb.onError({}); });
        };
        d.generateDataBackupCode = [this](ContactPtr, Confirm identity, ContactCodeCallbacks cb) {
            // The transfer is read through the fixture when the success callback runs, not copied
            // when the dependencies are built.
            return runFake(
                &log, QStringLiteral("dataCode"), {identity}, [this, cb] { cb.onSuccess(log.transfer); },
                [cb] { cb.onError({}); });
        };
        // The order of the two questions matters: runFake treats the first as the gate and the
        // second as a choice, so swapping them would let a refused identity check through.
        d.generateMasterPasswordBackupCode = [this](ContactPtr, Confirm identity, Confirm recent,
                                                    ContactCodeCallbacks cb) {
            return runFake(
                &log, QStringLiteral("passwordCode"), {identity, recent}, [this, cb] { cb.onSuccess(log.transfer); },
                [cb] { cb.onError({}); });
        };
        d.reinvite = [this](ContactPtr, ReinviteCallbacks cb) {
            return runFake(
                &log, QStringLiteral("reinvite"), {},
                [this, cb] { cb.onSuccess(log.transfer, QStringLiteral("Home")); }, [cb] { cb.onError({}); });
        };
        // This lambda is a coroutine itself. Its captures live in the closure and not in the
        // coroutine frame, so the std::function holding it must live until the task has ended.
        d.ask = [this](ContactQuestion q, QString) -> QCoro::Task<bool> {
            // Recorded before the answer is given, so declined questions show up as well.
            asked.push_back(q);
            // The count test keeps operator[] from adding an entry for a question that has no
            // answer.
            co_return answers.count(q) ? answers[q] : false;
        };
        d.askNewName = [this](QString) -> QCoro::Task<std::optional<QString>> { co_return newName; };
        d.openDataBackupToRestore = [this](ContactCodePage p) { dataPages.push_back(p); };
        d.openMasterPasswordToRestore = [this](ContactCodePage p) { passwordPages.push_back(p); };
        d.openInvitation = [this](InvitationPage p) { invitations.push_back(p); };
        d.successToast = [this](QString t) { successes << t; };
        d.errorToast = [this](QString t) { errors << t; };
        return d;
    }
};

// The name stays on one line at 16 px, smaller as it needs down to 12 px, and a name longer
// than the row never widens the tile past its list.
TEST(ContactTile, NameShrinksToFitItsLineButNotBelowTwelve) {
    // A range of sizes, since the width of a text depends on the font. The upper bound of 15 in
    // the second case still proves that the name has shrunk.
    const struct {
        const char* label;
        QString name;
        int smallest;
        int largest;
    } cases[] = {
        {"short name", QStringLiteral("Ann"), 16, 16},
        {"longer than the line at 16 px", QStringLiteral("Annabelle-Marguerite Dupont-Lajoie de la Tour"), 12, 15},
        {"far too long", QString(80, QLatin1Char('W')), 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QWidget list;
        auto* column = new QVBoxLayout(&list);
        column->setContentsMargins(0, 0, 0, 0);
        // The tile and the layout have the list as parent, so they go when the list on the stack
        // does.
        auto* tile = new TrustedContactTile(contact(c.name), {}, &list);
        column->addWidget(tile);
        // Wide enough for "Ann" at 16 px beside the icon and the menu button, not for the others.
        list.resize(420, 80);
        // The name's width is meaningful once the list has been shown and laid out, so the size of
        // the row is set before and the label measured after settling.
        list.show();
        settle();
        const QLabel* name = tile->nameLabel();
        QFont font = name->font();
        // Qt returns -1 here for a font sized in points, so the checks also require that the tile
        // sets its size in pixels.
        const int size = font.pixelSize();
        EXPECT_GE(size, c.smallest);
        EXPECT_LE(size, c.largest);
        // The largest size that fits, unless even 12 px does not.
        if (size > 12) EXPECT_LE(QFontMetrics(font).horizontalAdvance(c.name), name->width());
        // Together with the check above this pins the size down: a name set at 14 must fit at 14
        // and overflow at 15. At 16 nothing larger is allowed, so that case is skipped.
        font.setPixelSize(size + 1);
        if (size < 16) EXPECT_GT(QFontMetrics(font).horizontalAdvance(c.name), name->width());
        EXPECT_LE(tile->width(), list.width());
        // The actual width alone would not tell: a long name could still raise the list's minimum
        // and push the layout wider later.
        EXPECT_LE(list.minimumSizeHint().width(), 420);
    }
}

TEST(ContactList, WarningsFollowTheBackupsAndTheVaultsPassword) {
    // The data warning looks at the contacts alone, the password warning also at the vault. In the
    // last case one contact keeps the password and another the data, and that is enough to silence
    // both: no single contact has to keep the two.
    const struct {
        const char* label;
        bool hasPassword;
        std::vector<Flags> contacts;
        bool dataWarning;
        bool passwordWarning;
    } cases[] = {
        {"no contact, a password", true, {}, true, true},
        {"no contact, no password", false, {}, true, false},
        {"data kept, not the password", true, {{.myData = true}}, false, true},
        {"data kept, no password of the vault's own", false, {{.myData = true}}, false, false},
        {"password kept by one, data by another", true, {{.myPassword = true}, {.myData = true}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ListFixture f;
        f.vaultHasPassword = c.hasPassword;
        ContactList list;
        // The size before the push serves as the name, giving "0", "1" and so on, so the ids stay
        // distinct.
        for (const auto& flags : c.contacts) list.push_back(contact(QString::number(list.size()), flags));
        // Set before the view model is built, so what is checked is the state it starts with, not
        // a later update.
        f.contacts.setValue(list);
        ContactListViewModel vm(f.dependencies());
        EXPECT_EQ(vm.state().showDataBackupWarning, c.dataWarning);
        EXPECT_EQ(vm.state().showPasswordBackupWarning, c.passwordWarning);
        EXPECT_EQ(vm.state().contacts.size(), c.contacts.size());
    }
}

// The tab's add button opens the same floating menu as the lists' add button: its entries
// stand above it over the darkened window, its icon turns into a cross, and an entry runs and
// closes the menu.
TEST(ContactList, TheAddButtonOpensTheListsFloatingMenu) {
    LanguageGuard english(Language::en);
    ListFixture f;
    int scans = 0;
    int invitations = 0;
    // The fixture leaves the two page openers unset, so they are added here as counters.
    auto deps = f.dependencies();
    deps.openScan = [&] { ++scans; };
    deps.openNewContact = [&] { ++invitations; };
    TestWindow window;
    auto* page = new Page();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // The dependencies are moved into the view and must not be used after this line.
    auto* view = new ContactListView(std::move(deps), page);
    column->addWidget(view);
    window.navigator().push(page);
    // Lets the pushed page take its place in the window first, so that the click lands on a button
    // with its final position.
    settle();
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    settle();
    QWidget* menu = view->addMenu();
    // An assertion and not an expectation, because the lines below dereference the menu.
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    // A layer of the window, not a pop-up: the window behind is darkened, as under the lists'.
    EXPECT_FALSE(menu->isWindow());
    EXPECT_EQ(menu->window(), window.app.get());
    // The menu and the button have different parents, so both are mapped to the window before
    // comparing. With y growing downwards, the menu's bottom edge must not lie below the button's
    // top.
    EXPECT_LE(menu->mapTo(window.app.get(), QPoint(0, menu->height())).y(),
              view->addButton()->mapTo(window.app.get(), QPoint(0, 0)).y());
    QStringList labels;
    for (auto* label : menu->findChildren<QLabel*>()) labels << label->text();
    EXPECT_EQ(labels, QStringList({"Scan an invitation code", "Generate an invitation"}));
    const auto entries = menu->findChildren<QToolButton*>();
    ASSERT_EQ(entries.size(), 2);
    // Index 1 is the second entry, the invitation. The two counters confirm that this callback ran
    // and the scan did not.
    QTest::mouseClick(entries.at(1), Qt::LeftButton);
    settle();
    EXPECT_EQ(invitations, 1);
    EXPECT_EQ(scans, 0);
    // The pointer is read after the entry has closed the menu, so the test relies on the menu
    // being hidden and not yet deleted at this point.
    EXPECT_FALSE(menu->isVisible());
}

// Each block has a fixture of its own, so logs and answers do not carry over. The actions are
// called directly and not through the menu, which is why Ann can be asked to revoke backups that
// her flags do not show.
TEST(ContactList, ActionsAskFirstAndAnswerWithAToastOrAPage) {
    LanguageGuard english(Language::en);
    const auto ann = contact(QStringLiteral("Ann"), {.hisData = true, .hisPassword = true});

    {
        SCOPED_TRACE("a declined confirmation calls nothing and says nothing");
        ListFixture f;
        ContactListViewModel vm(f.dependencies());
        // The fixture has no answers yet, so the question comes back as no.
        start(vm.runAction(ContactTileAction::initDataBackup, ann));
        settle();
        EXPECT_EQ(f.asked, std::vector<ContactQuestion>{ContactQuestion::entrustDataBackup});
        EXPECT_TRUE(f.log.calls.isEmpty());
        EXPECT_TRUE(f.successes.isEmpty() && f.errors.isEmpty());
    }
    {
        SCOPED_TRACE("revocations and their toasts, the failure's generic text");
        ListFixture f;
        // Both questions need an entry, as a missing one would count as a refusal and leave no
        // toast.
        f.answers = {{ContactQuestion::revokeDataBackup, true}, {ContactQuestion::revokeMasterPasswordBackup, true}};
        ContactListViewModel vm(f.dependencies());
        start(vm.runAction(ContactTileAction::cancelDataBackup, ann));
        start(vm.runAction(ContactTileAction::cancelMasterPasswordBackup, ann));
        settle();
        EXPECT_EQ(f.successes,
                  (QStringList{"Data backup with Ann revoked.", "'Master password backup with Ann revoked."}));
        // The view model and fixture stay the same and only the outcome changes. The next action
        // asks nothing, so the failure is reached without a further answer, and its empty
        // exception gives the generic ending.
        f.log.fail = true;
        start(vm.runAction(ContactTileAction::giveBackupOfMyMasterPassword, ann));
        settle();
        EXPECT_EQ(f.errors, QStringList{"Cannot activate forgotten password procedure: An error occured."});
    }
    {
        SCOPED_TRACE("rename: cancelled asks nothing of the story; a name is saved");
        ListFixture f;
        ContactListViewModel vm(f.dependencies());
        // newName is still empty, as after a cancelled dialog, so the edit story must not be
        // called at all.
        start(vm.runAction(ContactTileAction::edit, ann));
        settle();
        EXPECT_TRUE(f.log.calls.isEmpty());
        // The fixture reads newName when asked, so the view model already built sees the change.
        f.newName = QStringLiteral("Annie");
        start(vm.runAction(ContactTileAction::edit, ann));
        settle();
        EXPECT_EQ(f.log.calls, QStringList{"edit:Annie"});
        EXPECT_EQ(f.successes, QStringList{"Contact updated"});
    }
    {
        SCOPED_TRACE("recovery codes: identity first, then the version; the page only while the tile is shown");
        ListFixture f;
        ContactListViewModel vm(f.dependencies());
        start(vm.runAction(ContactTileAction::generateMasterPasswordBackupCode, ann));
        settle();
        EXPECT_EQ(f.asked, std::vector<ContactQuestion>{ContactQuestion::identity});  // declined: no version question
        EXPECT_TRUE(f.log.calls.isEmpty());

        // Just the questions are cleared; the log keeps the refusal from the first run.
        f.asked.clear();
        f.answers = {{ContactQuestion::identity, true}};  // the version question closed: "7.0 to 7.3"
        start(vm.runAction(ContactTileAction::generateMasterPasswordBackupCode, ann));
        settle();
        EXPECT_EQ(f.asked, (std::vector<ContactQuestion>{ContactQuestion::identity, ContactQuestion::appVersion}));
        // The replies are now {false, true, false}: the refused identity from the first run, then
        // identity and version from the second. The last no reached the story and did not stop it,
        // since a page was opened.
        EXPECT_EQ(f.log.answers.back(), false);
        ASSERT_EQ(f.passwordPages.size(), 1u);
        EXPECT_EQ(f.passwordPages[0].contactName, QStringLiteral("Ann"));
        EXPECT_EQ(f.passwordPages[0].code, f.log.transfer.physicalTransferCodes);

        // The third argument tells whether the tile is still shown. With false the story still
        // runs to its end, but its code must not open a page. The earlier calls leave it out and
        // do get their page.
        const std::function<bool()> gone = [] { return false; };
        auto run = vm.runAction(ContactTileAction::generateDataBackupCode, ann, gone);
        start(std::move(run));
        settle();
        // Proves that the story ran, so the missing page below comes from the closed tile and not
        // from a refusal. Identity is still answered yes from the step before.
        EXPECT_EQ(f.log.calls.back(), QStringLiteral("dataCode"));
        EXPECT_TRUE(f.dataPages.empty());
    }
    {
        SCOPED_TRACE("re-invitation opens the invitation page with the name the story gives");
        ListFixture f;
        ContactListViewModel vm(f.dependencies());
        start(vm.runAction(ContactTileAction::reinvite, contact(QStringLiteral("Bob"), {.pending = true})));
        settle();
        ASSERT_EQ(f.invitations.size(), 1u);
        EXPECT_EQ(f.invitations[0].contactName, QStringLiteral("Bob"));
        // This name comes from the story's callback, while the contact's name comes from the
        // contact the action was started on.
        EXPECT_EQ(f.invitations[0].myName, QStringLiteral("Home"));
    }
}

// The version question's answers are shown as written; the other questions' buttons in capitals.
TEST(ContactList, QuestionButtonsAreInCapitalsButTheVersionAnswers) {
    // For the version question the cancel button is an answer of its own, the older range, and not
    // a way out. That is why a no there lets the recovery code go on.
    struct Case {
        ContactQuestion question;
        QString cancel, confirm;
    };
    for (const auto& c : {Case{ContactQuestion::appVersion, "7.0 to 7.3", "7.4 or higher"},
                          Case{ContactQuestion::revokeDataBackup, "CANCEL", "PROCEED"}}) {
        // The dialog is handed over as a raw pointer. The unique_ptr takes it before the
        // assertion, so it is freed even when the test returns early.
        std::unique_ptr<ConfirmationDialog> dialog(contactQuestionDialog(c.question, QStringLiteral("Anna")));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->cancelButton()->text(), c.cancel);
        EXPECT_EQ(dialog->confirmButton()->text(), c.confirm);
    }
}

// The optional initial name is the one the contact already has, and it stays allowed although it
// is in the list: "Bob" passes for Bob, yet "Ann" is taken when Bob is being renamed.
TEST(NewContact, NameRuleAndCodeShape) {
    LanguageGuard english(Language::en);
    const ContactList list{contact(QStringLiteral("Ann")), contact(QStringLiteral("Bob"))};
    const struct {
        const char* name;
        std::optional<QString> initial;
        std::optional<ContactNameError> error;
    } names[] = {
        {"", std::nullopt, ContactNameError::required},
        {"Ann", std::nullopt, ContactNameError::taken},
        {"ann", std::nullopt, std::nullopt},   // exact equality only
        {"Ann ", std::nullopt, std::nullopt},  // no trimming
        {"Bob", QStringLiteral("Bob"), std::nullopt},
        {"Ann", QStringLiteral("Bob"), ContactNameError::taken},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contactNameError(QString::fromLatin1(c.name), list, c.initial), c.error);
    }
    // The scan page's code field is the transfer-code field, with its own messages.
    const struct {
        const char* code;
        std::optional<QString> error;
    } codes[] = {
        {"AAAAAAAA-BBBBBBBB-CCCCCCCC", std::nullopt},
        {"AAAAAAAA-BBBBBBBB-CCCCCCCC-DDDDDDDD", QStringLiteral("Wrong format")},
        {"AAAAAAA-BBBBBBBB-CCCCCCCC", QStringLiteral("Wrong format")},
        {"AAAAAAAABBBBBBBBCCCCCCCC", QStringLiteral("Wrong format")},
        {"", QStringLiteral("This field is required")},
    };
    // Shared by all rows: of the five codes just the first, three groups of eight joined by
    // hyphens, may get as far as the retrieval, which makes the final count 1.
    int retrievals = 0;
    NewContactScanViewModel::Dependencies scan;
    scan.retrieve = [&](QString, RetrieveContactNameCallbacks) -> QCoro::Task<void> {
        ++retrievals;
        co_return;
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        // A new view model for each row keeps one row's error from showing up in the next.
        NewContactScanViewModel scanning(scan);
        scanning.setCode(QString::fromLatin1(c.code));
        start(scanning.validate());
        EXPECT_EQ(scanning.state().error, c.error);
    }
    EXPECT_EQ(retrievals, 1);
}

TEST(NewContact, InvitationTextsInBothLanguages) {
    // Day and month differ, so a swapped order would be seen: 4 March is 3/4 in English, without
    // leading zeros, and 04/03 in French. The time has 24 hours in both.
    const DateTime expiry = DateTime::local(2026, 3, 4, 17, 5);
    EXPECT_EQ(expiryDateText(expiry, Language::en), QStringLiteral("3/4/2026"));
    EXPECT_EQ(expiryDateText(expiry, Language::fr), QStringLiteral("04/03/2026"));
    EXPECT_EQ(expiryTimeText(expiry, Language::en), QStringLiteral("17:05"));
    EXPECT_EQ(expiryTimeText(expiry, Language::fr), QStringLiteral("17:05"));
    // A name that would cut the link stays inside its query.
    EXPECT_EQ(
        contactMessageLink(QStringLiteral("app.kelvaro.test"), QStringLiteral("Ann & Co #1"), QStringLiteral("I-A-B")),
        QStringLiteral("https://app.kelvaro.test/contact-protocol?name=Ann%20%26%20Co%20%231&code=I-A-B"));
    // The date and time functions above are given their language, so no guard was needed for them.
    // invitationMessage takes none and follows the current one.
    LanguageGuard french(Language::fr);
    EXPECT_TRUE(
        invitationMessage(QStringLiteral("L"), expiry).endsWith(QStringLiteral("Il expirera le 04/03/2026 à 17:05.")));
}

// Takes the three forms in turn: inviting, scanning and naming. The callbacks capture the local
// lists and counters by reference, so these are declared before the view models that use them.
TEST(NewContact, FormsStopBadInputBeforeTheStoryAndMapItsAnswers) {
    LanguageGuard english(Language::en);
    const ContactList list{contact(QStringLiteral("Ann"))};
    QStringList errors, successes, calls;
    std::vector<InvitationPage> opened;

    NewContactViewModel::Dependencies invite;
    invite.contacts = [list] { return list; };
    invite.myName = QStringLiteral("Home");
    invite.invite = [&](QString contactName, std::optional<QString>, QString myName,
                        ContactCodeCallbacks cb) -> QCoro::Task<void> {
        // Both names go into one entry, so an empty second name is visible as "Carl/".
        calls << contactName + QStringLiteral("/") + myName;
        cb.onSuccess({QStringLiteral("I-A-B"), DateTime::local(2026, 1, 2)});
        co_return;
    };
    invite.openInvitation = [&](InvitationPage p) { opened.push_back(p); };
    NewContactViewModel first(invite);
    first.setContactName(QStringLiteral("Ann"));
    start(first.next());
    // The refused name must not reach the story either; the later check on calls, which finds Carl
    // alone, covers that.
    EXPECT_EQ(first.state().nameError, ContactNameError::taken);
    first.setContactName(QStringLiteral("Carl"));
    // Typing a new name removes the old error at once, before next() checks again.
    EXPECT_FALSE(first.state().nameError.has_value());
    first.setMyName(QString());  // no rule: an empty "my name" is sent as it is
    start(first.next());
    settle();
    EXPECT_EQ(calls, QStringList{"Carl/"});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].code, QStringLiteral("I-A-B"));

    // The scan page: a code of the wrong shape never reaches the server; each refusal its toast.
    int retrievals = 0;
    // Set anew for each reply below. It is still empty during the first validation, where calling
    // it would throw, so that step must stop before the retrieval.
    std::function<void(RetrieveContactNameCallbacks)> answer;
    NewContactScanViewModel::Dependencies scan;
    scan.retrieve = [&](QString, RetrieveContactNameCallbacks cb) -> QCoro::Task<void> {
        ++retrievals;
        answer(cb);
        co_return;
    };
    scan.errorToast = [&](QString t) { errors << t; };
    NewContactScanViewModel scanning(scan);
    // The last group has seven characters instead of eight.
    scanning.setCode(QStringLiteral("AAAAAAAA-BBBBBBBB-CCCCCCC"));
    start(scanning.validate());
    EXPECT_EQ(retrievals, 0);
    EXPECT_EQ(scanning.state().error, QStringLiteral("Wrong format"));
    // Takes the code parameter out of the scanned link and puts it in the field in place of the
    // wrong one, so the validations that follow start from a well-formed code.
    scanning.onScanned(QStringLiteral("kelvaro://contact-protocol?name=X&code=AAAAAAAA-BBBBBBBB-CCCCCCCC"));
    EXPECT_EQ(scanning.state().code, QStringLiteral("AAAAAAAA-BBBBBBBB-CCCCCCCC"));
    // A braced list in a loop needs one type for all its elements, so the three callbacks must
    // keep the same signature to be picked by member pointer.
    for (auto pick : {&RetrieveContactNameCallbacks::onSelfInvitation,
                      &RetrieveContactNameCallbacks::onInvitationRevoked, &RetrieveContactNameCallbacks::onError}) {
        answer = [pick](RetrieveContactNameCallbacks cb) { (cb.*pick)(); };
        // The same view model is used three times: a refusal must leave the code in place, or the
        // next validation would stop before the retrieval.
        start(scanning.validate());
    }
    EXPECT_EQ(errors, (QStringList{"You cannot be a trusted contact for yourself.",
                                   "This invitation has been cancelled.", "Invalid code"}));

    // The name page proposes the inviter's name; a taken name is refused.
    int finished = 0;
    NewContactSetNameViewModel::Dependencies name;
    name.data = TrustedContactData{QStringLiteral("key"), QStringLiteral("Ann"), QStringLiteral("rel"), std::nullopt};
    name.contacts = [list] { return list; };
    name.accept = [&](TrustedContactData, QString chosen, ContactStoryCallbacks cb) -> QCoro::Task<void> {
        calls << chosen;
        cb.onSuccess();
        co_return;
    };
    name.finish = [&] { ++finished; };
    name.successToast = [&](QString t) { successes << t; };
    NewContactSetNameViewModel naming(name);
    EXPECT_EQ(naming.state().name, QStringLiteral("Ann"));
    // The proposed name is checked like a typed one. Ann is already in the list, so the inviter's
    // own name is refused until it is changed.
    start(naming.validate());
    EXPECT_EQ(naming.state().nameError, ContactNameError::taken);
    naming.setName(QStringLiteral("Ann B"));
    start(naming.validate());
    // The list still holds "Carl/" from the invitation part, so the last entry is the one to look
    // at.
    EXPECT_EQ(calls.back(), QStringLiteral("Ann B"));
    EXPECT_EQ(successes, QStringList{"Trusted contact Ann B added"});
    // A count of one also shows that the refused attempt did not finish the page.
    EXPECT_EQ(finished, 1);
}

// Without a trusted contact (nobody, or only invitations not accepted yet) the picker says why
// and where invitations are made; with nobody at all to list, its one button closes it.
TEST(TrustedContactPicker, WithoutATrustedContactItSaysWhyAndWhereTheyAreMade) {
    const struct {
        Language language;
        const char* text;
    } languages[] = {
        {Language::en,
         "You have no trusted contact yet: a person becomes one by accepting your invitation. Invitations are made "
         "from the Trusted contacts tab of the vault."},
        {Language::fr,
         "Vous n'avez encore aucun contact de confiance\u00A0: une personne le devient en acceptant votre "
         "invitation. Les invitations se font depuis l'onglet Contacts de confiance du coffre-fort."},
    };
    for (const auto& l : languages) {
        // The guard comes before the picker, so the picker is built in the language being tested.
        LanguageGuard language(l.language);
        TrustedContactPicker none{ContactList{}};
        // The French text holds accents and a no-break space, so it has to be read as UTF-8;
        // fromLatin1 would garble it.
        EXPECT_EQ(none.emptyText()->text(), QString::fromUtf8(l.text));
    }

    const struct {
        const char* label;
        ContactList contacts;
        // The text depends on having a confirmed contact, the list and the cancel button on having
        // anyone to list. OK starts enabled just with nobody, where it is the one way to close the
        // picker.
        bool text, list, cancel, okAtFirst;
    } cases[] = {
        {"nobody", {}, true, false, false, true},
        {"only an invitation not accepted",
         {contact(QStringLiteral("Bob"), {.pending = true})},
         true,
         true,
         true,
         false},
        {"a trusted contact",
         {contact(QStringLiteral("Bob")), contact(QStringLiteral("Eve"), {.pending = true})},
         false,
         true,
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TrustedContactPicker picker{c.contacts};
        // The picker is never shown, so isVisible() would be false for all its children.
        // isHidden() tells whether a widget was hidden on purpose.
        EXPECT_EQ(!picker.emptyText()->isHidden(), c.text);
        EXPECT_EQ(!picker.list()->isHidden(), c.list);
        // Pending contacts are listed too: Bob and the pending Eve give a count of 2.
        EXPECT_EQ(picker.list()->count(), int(c.contacts.size()));
        EXPECT_EQ(!picker.cancelButton()->isHidden(), c.cancel);
        EXPECT_EQ(picker.okButton()->isEnabled(), c.okAtFirst);
    }
}

// Holders are the confirmed contacts that keep the user's password, candidates the confirmed ones
// that do not. One confirmed contact and one pending give 0 holders and 1 candidate, while two
// holders leave nobody to pick.
TEST(ForgottenPasswordConfig, BodyFollowsConfirmedContactsAndThePickerSeesOnlyCandidates) {
    const struct {
        const char* label;
        std::vector<Flags> contacts;
        ForgottenPasswordBody body;
        std::size_t holders, candidates;
    } cases[] = {
        {"none", {}, ForgottenPasswordBody::cannotActivate, 0, 0},
        {"all pending count as none",
         {{.pending = true}, {.pending = true}},
         ForgottenPasswordBody::cannotActivate,
         0,
         0},
        {"confirmed, no holder", {{}, {.pending = true}}, ForgottenPasswordBody::notActivated, 0, 1},
        {"every confirmed one a holder",
         {{.myPassword = true}, {.myPassword = true}},
         ForgottenPasswordBody::activated,
         2,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ContactList list;
        for (const auto& flags : c.contacts) list.push_back(contact(QString::number(list.size()), flags));
        const auto state = forgottenPasswordConfigState(list);
        EXPECT_EQ(state.body, c.body);
        EXPECT_EQ(state.holders.size(), c.holders);
        EXPECT_EQ(state.candidates.size(), c.candidates);
    }

    LanguageGuard english(Language::en);
    // One contact of each sort: Ann is a holder, Bob a candidate and Eve pending, so a wrong
    // filter would show up in the names offered.
    Observable<ContactList> contacts(ContactList{contact(QStringLiteral("Ann"), {.myPassword = true}),
                                                 contact(QStringLiteral("Bob")),
                                                 contact(QStringLiteral("Eve"), {.pending = true})});
    QStringList offered, toasts;
    // The fakes read both switches by reference at each run, so they can change while the view
    // model stays the same.
    bool fail = false;
    bool confirmed = false;
    ForgottenPasswordConfigViewModel::Dependencies d;
    d.contacts = &contacts;
    d.activate = [&](std::function<QCoro::Task<std::optional<QString>>()> pick,
                     ForgottenPasswordProcedureCallbacks cb) -> QCoro::Task<void> {
        // The pick is awaited inside the story, and an empty choice ends it without calling back.
        const auto chosen = co_await pick();
        if (!chosen) co_return;
        // A typed exception is used here, unlike the empty one below, so that the toast can give
        // its own reason.
        if (fail)
            cb.onError(std::make_shared<const RevokedContactException>());
        else
            cb.onSuccess();
    };
    d.deactivate = [&](QString, std::function<QCoro::Task<bool>()> confirm,
                       ForgottenPasswordProcedureCallbacks cb) -> QCoro::Task<void> {
        // Once confirmed, this fake goes on to fail, so the deactivation part covers the refusal
        // and the generic error.
        if (!co_await confirm()) co_return;
        cb.onError({});
    };
    d.pickContact = [&](ContactList candidates) -> QCoro::Task<std::optional<QString>> {
        for (const auto& c : candidates) offered << c->name;
        // front() needs a list that is not empty, which holds here because Bob stays a candidate
        // throughout. The id is returned, not the name.
        co_return candidates.front()->id;
    };
    d.confirmDeactivation = [&](QString) -> QCoro::Task<bool> { co_return confirmed; };
    d.successToast = [&](QString t) { toasts << t; };
    d.errorToast = [&](QString t) { toasts << t; };
    ForgottenPasswordConfigViewModel vm(d);
    start(vm.activate());
    settle();
    // Checked before the second activation, which appends Bob once more.
    EXPECT_EQ(offered, QStringList{"Bob"});
    EXPECT_EQ(toasts, QStringList{"Forgotten password procedure activated"});
    fail = true;
    start(vm.activate());
    settle();
    EXPECT_TRUE(toasts.back().startsWith(QStringLiteral("Cannot activate forgotten password procedure: ")));
    // The first check fixes the beginning and this one rules out the generic ending, so the reason
    // may be reworded without breaking the test.
    EXPECT_NE(toasts.back(), QStringLiteral("Cannot activate forgotten password procedure: An error occured."));

    // Emptied so that the next check sees just what the declined deactivation adds.
    toasts.clear();
    start(vm.deactivate(vm.state().holders.front()));  // declined: nothing
    settle();
    EXPECT_TRUE(toasts.isEmpty());
    confirmed = true;
    // The holder is still Ann: the fakes do not change the contact list, so front() has an element
    // both times.
    start(vm.deactivate(vm.state().holders.front()));
    settle();
    EXPECT_EQ(toasts, QStringList{"Cannot deactivate forgotten password procedure: An error occured."});
}

}  // namespace contacts_test
}  // namespace
}  // namespace kelvaro::testing
