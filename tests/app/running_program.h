#pragma once
// The program as main() composes it, with fake seams: the in-memory servers behind the fake
// transport, a files directory of the test's own, fake clock and timers, the desktop's secure
// clipboard on those timers, a launcher that records what it opens, the desktop's link service
// and a tray icon that shows nothing. The program's own data survive a restart over the same
// directory and servers.

#include "app/composition_root.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/platform_and_web_services/device_metadata/device_metadata_provider.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/platform_channel/kelvaro_platform_channel.h"
#include "business_logic/platform_and_web_services/platform_channel/secure_clipboard.h"
#include "business_logic/services/helpers/platform_flags.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/elements/element_stories.h"
#include "business_logic/stories/elements/folder_stories.h"
#include "gui/controls/password_field.h"
#include "gui/controls/search_footer.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/app.h"
#include "gui/frame/navigator.h"
#include "gui/gui_test_support.h"
#include "gui/l10n/localization.h"
#include "gui/notifications/kelvaro_notifications.h"
#include "gui/notifications/toast_overlay.h"
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/account_form/internet_account_screens.h"
#include "gui/pages/account_tile/internet_account_tile_content.h"
#include "gui/pages/credentials/credential_actions.h"
#include "gui/pages/credentials/credential_list_widget.h"
#include "gui/pages/credentials/credentials_view.h"
#include "gui/pages/element_services_support.h"
#include "gui/pages/master_password/create_master_password_screen.h"
#include "gui/pages/pages_test_support.h"
#include "gui/pages/unlock/unlock_password_dialog.h"
#include "gui/pages/vault/vault_screen.h"
#include "gui/pages/vault_creation/vault_creation_screens.h"
#include "gui/pages/vault_list/vault_list_screen.h"
#include "gui/shell/app_links.h"
#include "gui/shell/startup.h"
#include "kelvaro_core_desktop/desktop_secure_clipboard.h"
#include "support/fake_channel.h"
#include "support/fake_connectivity_source.h"
#include "support/recording_browser_launcher.h"
#include "support/recording_error_reporter.h"
#include "support/run_task.h"
#include "support/simulated_device.h"
#include "support/temp_dir.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>

#include <memory>

#include <gtest/gtest.h>

namespace kelvaro::testing {

class NoTrayIcon final : public TrayIcon {
public:
    void setIcon(const QIcon&) override {}
    void setToolTip(const QString&) override {}
    void setContextMenu(QMenu*) override {}
    void show() override {}
    void hide() override {}
    bool isShown() const override { return false; }
    void setActivationHandler(std::function<void(Activation)>) override {}
};

inline QCoro::Task<void> succeed() {
    co_return;
}

// What outlives one run of the program: the servers, the clock, the files directory. Two
// worlds may share the servers and the clock (the process has one transport), each keeping its
// own files.
struct ProgramWorld {
    std::shared_ptr<SimulatedNetwork> servers = std::make_shared<SimulatedNetwork>();
    SimulatedNetwork& network = *servers;
    TempDir dir;
    std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
    // The browsers of the machine: none is ever started.
    std::shared_ptr<RecordingBrowserLauncher> browsers = std::make_shared<RecordingBrowserLauncher>();
    std::shared_ptr<DesktopSecureClipboard> clipboard = std::make_shared<DesktopSecureClipboard>(network.timers);
    // The session-lock notices of the platform.
    FakeChannel platformChannel{QStringLiteral("kelvaro_platform_channel")};
    // The computer's name, which the devices tab shows.
    QString computerName = QStringLiteral("laptop");

    ProgramWorld() : ProgramWorld(nullptr) {}
    explicit ProgramWorld(std::shared_ptr<SimulatedNetwork> shared)
        : servers(shared ? std::move(shared) : std::make_shared<SimulatedNetwork>()) {
        Localization::instance().setLanguage(Language::en);
        QGuiApplication::clipboard()->clear();
        KelvaroPlatformChannel::setMessenger(platformChannel.messenger());
    }
    ~ProgramWorld() { KelvaroPlatformChannel::setMessenger(nullptr); }
};

// One run of the program in its window.
class RunningProgram {
public:
    // What the device reports through its environment (the stories' breadcrumbs and reports) and
    // what goes through the process land in one list.
    explicit RunningProgram(ProgramWorld& world) : world(world) { reporter.shareWith(engineReporter); }
    ~RunningProgram() {
        const std::weak_ptr<DeviceEnvironment> device = program ? program->environment() : nullptr;
        program.reset();
        window.reset();
        // What was waiting on a page or a dialog is answered "nothing" and ends; work on a worker
        // thread (a key derivation) ends too. Then the program has left its files directory to
        // the next one.
        EXPECT_TRUE(spinUntil([&] { return device.expired(); }))
            << "something outlives the program and holds its device";
    }

    // The desktop's seams but for what reaches outside the test.
    PlatformSeams seams() {
        PlatformSeams seams;
        seams.files = KelvaroFiles::inDirectory(world.dir.path());
        seams.clock = world.network.clock;
        seams.timers = world.network.timers;
        seams.pageTimers = world.network.timers.get();
        seams.urlLauncher = world.launcher;
        seams.appLinks = links;
        seams.copyToClipboard = [clipboard = world.clipboard](QString text, bool isSensitive,
                                                              bool secure) -> QCoro::Task<void> {
            clipboard->copy(text, isSensitive && secure ? SecureClipboard::kSecondsToLive : 0);
            co_return;
        };
        seams.clearClipboard = [clipboard = world.clipboard]() -> QCoro::Task<void> {
            clipboard->clearIfStillOurs();
            co_return;
        };
        seams.isHttpBasicUrl = [](QUrl) -> QCoro::Task<bool> { co_return false; };
        seams.window = window.get();
        seams.cryptographyParameters = fastCryptographyParameters();
        seams.biometry = biometry;
        seams.deviceMetadata = std::make_shared<DeviceMetadataProvider>(
            engineReporter,
            DeviceMetadataSources{
                QStringLiteral("linux"), QStringLiteral("Linux version ???"), nullptr, [] { return false; },
                [name = world.computerName] {
                    return SystemDescription{QStringLiteral("Test OS"), QString(), QStringLiteral("1.0"), name};
                }});
        seams.reporter = engineReporter;
        seams.persoServerBaseUrl = world.network.persoServerBaseUrl;
        seams.platformFlags = &platformFlags;
        seams.listenToLogind = false;
        seams.tray.createTrayIcon = [] { return std::make_unique<NoTrayIcon>(); };
        seams.tray.quitApplication = [] {};
        seams.browserLauncher = world.browsers;
        seams.connectivity = networkState;
        return seams;
    }

    static ProgramSettings settings() {
        ProgramSettings settings;
        settings.appVersionWithBuild = QStringLiteral("6.0.0+1");
        settings.webAppHost = QStringLiteral("app.kelvaro.test");
        settings.supportEmail = QStringLiteral("help@kelvaro.test");
        settings.downloadPageUrl = QStringLiteral("https://kelvaro.test/download");
        return settings;
    }

    void compose(PlatformSeams given) {
        program = composeProgram(std::move(given), settings());
        // The step that sets a once-per-process value.
        program->startup().replace(QStringLiteral("initializeErrorReporter"), succeed);
    }

    // Composes and starts the program, and shows its window.
    bool start() { return start(seams()); }
    bool start(PlatformSeams given) {
        compose(std::move(given));
        const bool started = runTask(program->start());
        if (!started)
            for (const auto& report : reporter->reports)
                ADD_FAILURE() << "start-up: " << report.storyName.toStdString() << ": " << report.text.toStdString();
        window->resize(1024, 720);
        window->show();
        settle();
        return started;
    }

    App& app() const { return *program->app(); }
    Navigator& navigator() const { return app().navigator(); }
    DialogHost& dialogs() const { return navigator().dialogs(); }
    DeviceEnvironment& environment() const { return *program->environment(); }

    template <typename P>
    P* current() const {
        return dynamic_cast<P*>(navigator().currentPage());
    }

    std::vector<QString> toasts() const {
        std::vector<QString> texts;
        for (auto* toast : app().toasts().toasts())
            if (auto* t = dynamic_cast<KelvaroToastWidget*>(toast)) texts.push_back(t->text());
        return texts;
    }
    bool toastShown(const QString& text) const {
        const auto texts = toasts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Lets the servers answer and the loaders' least display pass, on the fake timers.
    void passTime() {
        for (int i = 0; i < 3; ++i) {
            settle();
            world.network.timers->advance(std::chrono::seconds(1));
        }
        settle();
    }

    ProgramWorld& world;
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    std::shared_ptr<DesktopAppLinksService> links = std::make_shared<DesktopAppLinksService>(std::nullopt);
    std::shared_ptr<FakeBiometry> biometry = [] {
        auto fake = std::make_shared<FakeBiometry>();
        fake->available = false;
        return fake;
    }();
    std::shared_ptr<RecordingErrorReporter> engineReporter = std::make_shared<RecordingErrorReporter>();
    // The network as the program hears of it: online until the test says otherwise.
    std::shared_ptr<FakeConnectivitySource> networkState = std::make_shared<FakeConnectivitySource>();
    PlatformFlags platformFlags;
    ScopedRecordingReporter reporter;
    std::unique_ptr<Program> program;
};

// --- the roads a user takes ---

inline const QString kVaultPassword = QStringLiteral("Correct-Horse-42");

inline CredentialsView* credentials(const RunningProgram& p) {
    auto* screen = p.current<VaultScreen>();
    return screen ? screen->findChild<CredentialsView*>() : nullptr;
}

// The add menu opened from the footer's round button.
inline QWidget* openAddMenu(RunningProgram& p) {
    auto* view = credentials(p);
    if (!view) return nullptr;
    QTest::mouseClick(view->footer()->addButton(), Qt::LeftButton);
    settle();
    return view->footer()->addMenu();
}

// The add menu's entry pressed on its round icon; false when the menu does not offer it.
inline bool pressAddEntry(RunningProgram& p, AddMenuEntry wanted) {
    auto* view = credentials(p);
    if (!view || !openAddMenu(p)) return false;
    const auto entries = view->actions().addEntries();
    const auto entry = std::find(entries.begin(), entries.end(), wanted);
    if (entry == entries.end()) return false;
    QTest::mouseClick(view->footer()->addMenu()->findChildren<QToolButton*>().at(entry - entries.begin()),
                      Qt::LeftButton);
    return true;
}

// "Add a folder" from the add menu, named in its dialog and saved; false when the dialog did
// not come.
inline bool nameNewFolder(RunningProgram& p, const QString& name) {
    if (!pressAddEntry(p, AddMenuEntry::folder)) return false;
    FolderCreationDialog* dialog = nullptr;
    if (!spinUntil([&] { return (dialog = dynamic_cast<FolderCreationDialog*>(p.dialogs().top())) != nullptr; }))
        return false;
    QTest::keyClicks(dialog->nameField(), name);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    return true;
}

// On the page that asks for a new master password: the world's password, typed twice, and
// its confirmation.
inline void typeNewPassword(RunningProgram& p) {
    CreateMasterPasswordScreen* choose = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (choose = p.current<CreateMasterPasswordScreen>()) != nullptr; }));
    QTest::keyClicks(choose->passwordField()->field(), kVaultPassword);
    QTest::keyClicks(choose->repeatField()->field(), kVaultPassword);
    QTest::keyClick(choose->repeatField()->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return p.toastShown(QStringLiteral("Password saved")); }));
}

// From the vault list: a new personal vault, whose page proposes a password, which is defined
// or declined.
inline void createVault(RunningProgram& p, const QString& name, bool withPassword) {
    QTest::mouseClick(p.current<VaultListScreen>()->addVaultButton(), Qt::LeftButton);
    QTest::mouseClick(p.current<CreateVaultScreen>()->nextButton(), Qt::LeftButton);
    QTest::mouseClick(p.current<CreatePersoVaultScreen>()->nextButton(), Qt::LeftButton);
    auto* virgin = p.current<CreateVirginVaultScreen>();
    ASSERT_NE(virgin, nullptr);
    QTest::keyClicks(virgin->nameField(), name);
    virgin->termsCheckBox()->click();
    QTest::mouseClick(virgin->nextButton(), Qt::LeftButton);

    ConfirmationDialog* proposal = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] { return p.current<VaultScreen>() && (proposal = dynamic_cast<ConfirmationDialog*>(p.dialogs().top())); }));
    QTest::mouseClick(withPassword ? proposal->confirmButton() : proposal->cancelButton(), Qt::LeftButton);
    if (withPassword) {
        typeNewPassword(p);
        ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() != nullptr; }));
    } else {
        ASSERT_TRUE(spinUntil([&] { return p.dialogs().count() == 0; }));
    }
    p.passTime();
}

inline void createVaultWithPassword(RunningProgram& p, const QString& name) {
    createVault(p, name, true);
}

// From the vault list, the first vault made (the one a world is furnished with): the password
// typed in the prompt, its page shown. unlock() types the world's own.
inline void unlockWith(RunningProgram& p, const QString& password) {
    auto* list = p.current<VaultListScreen>();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->tiles().empty());
    QTest::mouseClick(list->tiles().front(), Qt::LeftButton);
    UnlockPasswordDialog* prompt = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (prompt = dynamic_cast<UnlockPasswordDialog*>(p.dialogs().top())); }));
    QTest::keyClicks(prompt->passwordField()->field(), password);
    QTest::keyClick(prompt->passwordField()->field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return credentials(p) != nullptr && p.dialogs().count() == 0; }));
    // The forced synchronisation of the opening is over before the test goes on.
    p.passTime();
}

inline void unlock(RunningProgram& p) {
    unlockWith(p, kVaultPassword);
}

// A world with one vault "Home" holding the account "Mailbox", with an address and a note, the
// account "Blog" and the empty folder "Work" (so that rows and the folding control are choices:
// a lone account is shown expanded for good).
inline void furnish(ProgramWorld& world) {
    RunningProgram p(world);
    ASSERT_TRUE(p.start());
    createVaultWithPassword(p, QStringLiteral("Home"));
    if (::testing::Test::HasFatalFailure()) return;
    NewInternetAccount mailbox{QStringLiteral("Mailbox"),
                               QStringLiteral("ann@example.test"),
                               QStringLiteral("first-Secret-81"),
                               QStringLiteral("A note"),
                               QStringLiteral("0_0"),
                               std::nullopt,
                               {QStringLiteral("https://mail.example.test")}};
    runTask(storyAddInternetAccount(p.program->environment(), mailbox, {}));
    NewInternetAccount blog{QStringLiteral("Blog"),
                            QStringLiteral("ann"),
                            QStringLiteral("second-Secret-27"),
                            std::nullopt,
                            QStringLiteral("0_0"),
                            std::nullopt,
                            {}};
    runTask(storyAddInternetAccount(p.program->environment(), blog, {}));
    runTask(storyCreateFolder(p.program->environment(), QStringLiteral("Work"), QStringLiteral("0_0"), {}));
    p.passTime();
    QTest::mouseClick(p.current<VaultScreen>()->lockButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultListScreen>() != nullptr; }));
}

// The account's tile, expanded if it was not.
inline InternetAccountTileContent* expandedAccount(RunningProgram& p, const QString& name) {
    auto* view = credentials(p);
    if (!view) return nullptr;
    const auto& rows = view->viewModel().rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].element || rows[i].element->name != name) continue;
        if (auto* tile = view->list()->expandedWidget())
            if (auto* content = tile->findChild<InternetAccountTileContent*>()) return content;
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, view->list()->geometryOf(int(i)).tap.center());
        settle();
    }
    return nullptr;
}

inline QToolButton* buttonWithToolTip(QWidget* parent, const QString& toolTip) {
    if (!parent) return nullptr;
    for (auto* button : parent->findChildren<QToolButton*>())
        if (button->toolTip() == toolTip) return button;
    return nullptr;
}

inline void copyPassword(RunningProgram& p, const QString& name) {
    InternetAccountTileContent* content = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (content = expandedAccount(p, name)) != nullptr; }));
    auto* copy = buttonWithToolTip(content->card(AccountCardKind::password), QStringLiteral("Copy Password"));
    ASSERT_NE(copy, nullptr);
    QTest::mouseClick(copy, Qt::LeftButton);
    settle();
}

// Whether the clipboard still holds the text once the secure clipboard's time to live is over.
inline bool keptAfterTimeToLive(RunningProgram& p, const QString& text) {
    auto* clipboard = QGuiApplication::clipboard();
    if (!spinUntil([&] { return clipboard->text() == text; })) return false;
    p.world.network.timers->advance(std::chrono::seconds(SecureClipboard::kSecondsToLive + 1));
    settle();
    return clipboard->text() == text;
}

// The account of the open vault with that name, or null.
inline std::shared_ptr<const InternetAccountState> account(const RunningProgram& p, const QString& name) {
    for (const auto& each : p.environment().vaultListStates->internetAccountListState.value())
        if (each->name == name) return each.account;
    return nullptr;
}

// On the vault screen: an account made through the add menu and its creation page.
inline void addAccount(RunningProgram& p, const QString& name, const QString& url, const QString& login,
                       const QString& password) {
    ASSERT_TRUE(pressAddEntry(p, AddMenuEntry::account));
    auto* creation = p.current<InternetAccountCreationScreen>();
    ASSERT_NE(creation, nullptr);
    QTest::keyClicks(creation->form()->titleField(), name);
    QTest::keyClicks(creation->form()->urlRows().front().field, url);
    QTest::keyClicks(creation->form()->loginField(), login);
    QTest::keyClicks(creation->form()->passwordField(), password);
    QTest::mouseClick(creation->form()->saveButton(), Qt::LeftButton);
    p.passTime();
    ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() && account(p, name); }));
}

}  // namespace kelvaro::testing
