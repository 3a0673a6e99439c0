// A pro vault edited while the device is offline: the change waits on the device and reaches
// the company's server once the network is back, with nothing for the user to do. Also where
// the platform cannot tell that the network went and came back: then the requests tell.
#include "app/pro_vault_pages.h"
#include "app/screenshot_worlds.h"

#include "../business_logic/platform_and_web_services/perso_api/loopback_http_companion.h"
#include "business_logic/business_state/connectivity/request_connectivity_source.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"
#include "business_logic/platform_and_web_services/perso_api/perso_server_url.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "business_logic/stories/pro_vault/pro_vault_wiring.h"
#include "foundation/json_io.h"
#include "gui/controls/panels.h"
#include "gui/controls/sync_button.h"
#include "gui/l10n/exception_translations.h"
#include "gui/pages/credentials/folder_picker.h"
#include "gui/pages/sharing/pro_shared_vault_infos_screen.h"
#include "support/fake_server_http_host.h"

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// The program started, the network up, and the company user's pro vault set up and open on its
// vault screen; null when that failed (the failure is the test's).
std::shared_ptr<ProVaultOrchestrator> openProVault(RunningProgram& p, FakeProServer& company,
                                                   const QString& url = kCompanyUrl) {
    if (!p.start()) return nullptr;
    p.networkState->send({ConnectivityResult::wifi});
    std::int64_t index = -1;
    setUpProVault(p, company, index, url);
    if (::testing::Test::HasFatalFailure()) return nullptr;
    auto vault = proVaultOrchestrator(p.environment(), index);
    return vault && vault->isUnlocked() ? vault : nullptr;
}

TEST(OfflineProSync, AnEditMadeOfflineReachesTheCompanyWhenTheNetworkReturns) {
    ProgramWorld world;
    auto company = addCompany(world);
    RunningProgram p(world);
    const auto vault = openProVault(p, *company);
    ASSERT_TRUE(vault);
    const auto uploads = [&] { return company->requestCount(QStringLiteral("update-vault-data")); };

    // The network goes; the account is made on the device and waits there.
    p.networkState->send({ConnectivityResult::none});
    world.network.transport.dropConnection(RequestTarget::under(QUrl(kCompanyUrl)), 1 << 20);
    addAccount(p, QStringLiteral("Intranet"), QStringLiteral("https://intranet.company.test"), kCompanyUser,
               QStringLiteral("intranet-Secret-93"));
    ASSERT_FALSE(HasFatalFailure());
    p.passTime();
    ASSERT_FALSE(vault->pendingEvents().empty());
    const int before = uploads();

    // It comes back: the change is sent without a user action.
    world.network.transport.clearFaults();
    p.networkState->send({ConnectivityResult::ethernet});
    EXPECT_TRUE(spinUntil([&] {
        p.passTime();
        return vault->pendingEvents().empty();
    }));
    EXPECT_EQ(uploads(), before + 1);
}

// The pro vault set up from the pages against the servers over HTTP, and opened.
std::int64_t setUpProVaultOverHttp(RunningProgram& p, const FakeProServer& company, const QString& proUrl) {
    auto* address = openAddressPage(p);
    EXPECT_NE(address, nullptr);
    if (!address) return -1;
    typeInto(address->urlField(), proUrl);
    QTest::mouseClick(address->nextButton(), Qt::LeftButton);
    ProVaultEmailSetupScreen* email = nullptr;
    EXPECT_TRUE(spinUntil([&] {
        p.passTime();
        return (email = p.current<ProVaultEmailSetupScreen>()) != nullptr;
    }));
    if (!email) return -1;
    typeInto(email->emailField(), kCompanyUser);
    QTest::mouseClick(email->nextButton(), Qt::LeftButton);
    EmailConfirmationScreen* confirmation = nullptr;
    EXPECT_TRUE(spinUntil([&] {
        p.passTime();
        return (confirmation = p.current<EmailConfirmationScreen>()) != nullptr;
    }));
    if (!confirmation) return -1;
    const std::int64_t index = onlyProVault(p);
    const auto code = company.validationCodeOf(deviceIdOf(p, index));
    EXPECT_TRUE(code.has_value());
    typeInto(confirmation->codeField(), code.value_or(QString()));
    QTest::mouseClick(confirmation->validateButton(), Qt::LeftButton);
    chooseFirstPassword(p);
    return index;
}

// The program's own probe, counted so that the test knows when each has had its answer.
QCoro::Task<bool> countedProbe(int* answeredOrNot, QUrl origin) {
    bool answered = false;
    try {
        answered = co_await RequestConnectivitySource::headOfOrigin(std::move(origin));
    } catch (...) {
        ++*answeredOrNot;
        throw;
    }
    ++*answeredOrNot;
    co_return answered;
}

// No network-information service: the desktop without one. The development server's fakes on
// 127.0.0.1 go down and come back at the same address with what they stored; the program finds
// out by itself, on the probe's timer (fake time here), and sends the change it kept.
TEST(OfflineProSync, WithoutNetworkInformationAnEditMadeWhileTheServerIsDownReachesItWhenItIsBack) {
    ProgramWorld world;
    // On the real clock, as the development server's: the program's fake time runs ahead while
    // it waits for real answers, and would expire the device's sessions.
    auto company = std::make_shared<FakeProServer>();
    company->addUser(kCompanyUser);
    FakeServerHttpHost host;
    host.registerServer(QStringLiteral("/"), world.network.personalServer);
    host.registerServer(QStringLiteral("/pro"), std::make_shared<FakeProServerHost>(company));
    const quint16 port = host.listenOnLoopback();
    ASSERT_NE(port, 0);
    const QString proUrl = host.origin() + QStringLiteral("/pro");
    world.network.personalServer->registerProServer(proUrl);
    world.network.persoServerBaseUrl = persoServerBaseUrlFor(host.origin());
    LoopbackHttpCompanion companion;  // the program's requests go over HTTP

    RunningProgram p(world);
    PlatformSeams seams = p.seams();
    QtConnectivitySource::Options platform;
    platform.reporter = p.engineReporter;
    platform.timers = world.network.timers;
    platform.networkInformation = [] { return static_cast<QNetworkInformation*>(nullptr); };
    int probes = 0;
    platform.probe = [&probes](QUrl origin) { return countedProbe(&probes, std::move(origin)); };
    seams.connectivity = std::make_shared<QtConnectivitySource>(std::move(platform));
    ASSERT_TRUE(p.start(std::move(seams)));

    const std::int64_t index = setUpProVaultOverHttp(p, *company, proUrl);
    ASSERT_FALSE(HasFatalFailure());
    const auto vault = proVaultOrchestrator(p.environment(), index);
    ASSERT_TRUE(vault && vault->isUnlocked());
    auto* screen = p.current<VaultScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->offlineWarning()->isShown());
    const auto uploads = [&] { return company->requestCount(QStringLiteral("update-vault-data")); };
    const int before = uploads();

    // The server goes down; the account is made on the device, its upload finds no one.
    host.stopListening();
    addAccount(p, QStringLiteral("Intranet"), QStringLiteral("https://intranet.company.test"), kCompanyUser,
               QStringLiteral("intranet-Secret-93"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(spinUntil([&] { return !p.environment().connectivity().value(); }));
    EXPECT_FALSE(vault->pendingEvents().empty());
    // What the user sees: the vault offline, and a synchronisation button that cannot be pressed.
    EXPECT_TRUE(screen->offlineWarning()->isShown());
    EXPECT_FALSE(screen->syncButton()->isEnabled());
    EXPECT_EQ(screen->syncButton()->toolTip(), QStringLiteral("No network connection"));
    // A move, which must not run offline, is refused in the words kept for that, instead of
    // being sent and failing with the transport's text.
    QString accountId;
    for (const auto& account : vault->unlockedState()->internetAccounts)
        if (account->name == QStringLiteral("Intranet")) accountId = account->id;
    std::exception_ptr refused;
    try {
        runTaskRethrowing(vault->elements().moveInternetAccount(accountId, QStringLiteral("0_0"), true));
    } catch (...) {
        refused = std::current_exception();
    }
    EXPECT_EQ(errorText(refused), QStringLiteral("This operation is forbidden when offline to avoid inconsistencies."));

    // Minutes pass with the server still down: the probes, 30 s, 1, 2 and 4 min apart, find no
    // one, and the change waits.
    for (const auto delay :
         {std::chrono::seconds(30), std::chrono::seconds(60), std::chrono::seconds(120), std::chrono::seconds(240)}) {
        const int sent = probes;
        world.network.timers->advance(delay);
        ASSERT_TRUE(spinUntil([&] { return probes == sent + 1; }));
    }
    EXPECT_FALSE(p.environment().connectivity().value());
    EXPECT_FALSE(vault->pendingEvents().empty());
    EXPECT_EQ(uploads(), before);

    // Back at the same address, with what it held: the next probe finds it and the change goes.
    ASSERT_EQ(host.listenOnLoopback(port), port);
    EXPECT_TRUE(spinUntil([&] {
        world.network.timers->advance(std::chrono::seconds(30));
        settle();
        return vault->pendingEvents().empty();
    }));
    EXPECT_TRUE(p.environment().connectivity().value());
    EXPECT_EQ(uploads(), before + 1);
    EXPECT_FALSE(screen->offlineWarning()->isShown());
    // Once that synchronisation is over, the button can be pressed again.
    EXPECT_TRUE(spinUntil([&] { return screen->syncButton()->isEnabled(); }));
    EXPECT_EQ(screen->syncButton()->toolTip(), QStringLiteral("Synchronised"));
}

// The company's content as its server stores it: each folder's and account's name, sorted.
QStringList storedNames(const FakeProServer& company) {
    const auto text = company.vaultDataOf(kCompanyUser);
    if (!text) return {};
    const auto opened =
        runTask(KelvaroCryptographyV2::decryptWithPassword(*text, kVaultPassword, currentErrorReporter()));
    if (!opened.authenticationSuccess || !opened.value) return {};
    const auto content = RawProVaultContent::fromJson(json::asObject(json::parse(opened.value->toStdString())));
    QStringList names;
    for (const auto& folder : content.folderList) names << QStringLiteral("folder ") + folder.name;
    for (const auto& account : content.internetAccountList) names << QStringLiteral("account ") + account.name;
    names.sort();
    return names;
}

bool loaderShown(RunningProgram& p) {
    return p.environment().indicators->loadingStateNotifier().value().loading;
}

// The company's server takes requests and never answers; the platform still says the network
// is up. The first change waits for its request's time limit, under the loader; then the vault
// screen knows, and each change is done at once, with no request. Once the server answers a
// light request again, the changes reach it by themselves, once.
TEST(OfflineProSync, AfterOneTimeOutEachChangeIsDoneAtOnceAndTheCompanyGetsThemOnceWhenItAnswers) {
    ProgramWorld world;
    // A server of its own: an answer from another test's server at the same address, arriving
    // late, would tell the program that this one answers.
    const QString url = QStringLiteral("https://pro.hung.test");
    auto company = addCompany(world, url);
    RunningProgram p(world);
    const auto vault = openProVault(p, *company, url);
    ASSERT_TRUE(vault);
    auto& transport = world.network.transport;
    const auto toCompany = [&] { return transport.exchangesTo(RequestTarget::under(QUrl(url))).size(); };
    // The opening's synchronisation is over, and what it asked of the server has had its answers.
    int quietTurns = 0;
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        const bool quiet = transport.pendingCount() == 0 &&
                           p.environment().indicators->synchronizationState().value() != SyncState::syncing;
        quietTurns = quiet ? quietTurns + 1 : 0;
        return quietTurns >= 3;
    }));
    const int uploads = company->requestCount(QStringLiteral("update-vault-data"));

    transport.hang(RequestTarget::under(QUrl(url)), 1 << 20);
    const auto uploadsTried = [&] {
        return transport.exchangesTo(RequestTarget::under(QUrl(url), QStringLiteral("update-vault-data"))).size();
    };
    const auto triedBefore = uploadsTried();
    // The first change: the account page closes once the upload has run out of its 30 s.
    ASSERT_TRUE(pressAddEntry(p, AddMenuEntry::account));
    auto* creation = p.current<InternetAccountCreationScreen>();
    ASSERT_NE(creation, nullptr);
    QTest::keyClicks(creation->form()->titleField(), QStringLiteral("Intranet"));
    QTest::keyClicks(creation->form()->passwordField(), QStringLiteral("intranet-Secret-93"));
    QTest::mouseClick(creation->form()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return uploadsTried() > triedBefore; }));
    p.passTime();
    EXPECT_TRUE(loaderShown(p));
    EXPECT_FALSE(p.toastShown(QStringLiteral("Account created")));
    world.network.timers->advance(std::chrono::seconds(30));
    ASSERT_TRUE(spinUntil([&] { return p.toastShown(QStringLiteral("Account created")); }));
    EXPECT_FALSE(loaderShown(p));
    EXPECT_TRUE(account(p, QStringLiteral("Intranet")));

    // The next ones: done within the few seconds the pages take, and nothing sent.
    const auto sent = toCompany();
    addAccount(p, QStringLiteral("Mail"), QStringLiteral("https://mail.company.test"), kCompanyUser,
               QStringLiteral("mail-Secret-27"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(loaderShown(p));
    ASSERT_TRUE(nameNewFolder(p, QStringLiteral("Projects")));
    // Its own work on the device (the queue saved, encrypted on a worker) takes real time, not
    // the server's: no fake time passes here.
    EXPECT_TRUE(spinUntil([&] { return p.toastShown(QStringLiteral("Folder created")); }));
    EXPECT_FALSE(loaderShown(p));
    EXPECT_EQ(toCompany(), sent);
    EXPECT_EQ(transport.pendingCount(), 0);
    EXPECT_EQ(p.environment().indicators->synchronizationState().value(), SyncState::failure);
    const QStringList shown{"account Intranet", "account Mail", "folder Projects"};

    // Back: the light request tried 30 s after the time-out finds the server, and the changes go.
    transport.clearFaults();
    world.network.timers->advance(std::chrono::seconds(30));
    EXPECT_TRUE(spinUntil([&] {
        p.passTime();
        return vault->pendingEvents().empty();
    }));
    EXPECT_EQ(company->requestCount(QStringLiteral("update-vault-data")), uploads + 1);
    EXPECT_EQ(storedNames(*company), shown);
}

// What must not run offline says why, at once and in the user's language: a move and a share
// refused after the screen's failure text, and a shared folder's accesses, which are only on
// the server, without asking it.
TEST(OfflineProSync, OfflineRefusalsSayWhyBeforeAnyRequest) {
    ProgramWorld world;
    auto company = addCompany(world);
    RunningProgram p(world);
    const auto vault = openProVault(p, *company);
    ASSERT_TRUE(vault);
    runTask(vault->sharing().createSharedFolder(QStringLiteral("Team")));
    ASSERT_TRUE(nameNewFolder(p, QStringLiteral("Old")));
    ASSERT_TRUE(spinUntil([&] {
        p.passTime();
        return rowOf(p, QStringLiteral("Old"), true) >= 0;
    }));
    addAccount(p, QStringLiteral("Wiki"), QStringLiteral("https://wiki.company.test"), kCompanyUser,
               QStringLiteral("wiki-Secret-61"));
    ASSERT_FALSE(HasFatalFailure());

    p.networkState->send({ConnectivityResult::none});
    auto& transport = world.network.transport;
    const auto sent = transport.exchangesTo(RequestTarget::under(QUrl(kCompanyUrl))).size();
    const struct {
        Language language;
        QString move, share, accesses;
    } languages[] = {
        {Language::en,
         QStringLiteral("Cannot move account: This operation is forbidden when offline to avoid inconsistencies."),
         QStringLiteral("Cannot share credential: This operation is forbidden when offline to avoid inconsistencies."),
         QStringLiteral("This operation is forbidden when offline to avoid inconsistencies.")},
        {Language::fr,
         QStringLiteral(
             "Impossible de déplacer le compte\u00a0: Cette opération est interdite hors ligne pour éviter des "
             "incohérences."),
         QStringLiteral("Cannot share credential\u00a0: Cette opération est interdite hors ligne pour éviter des "
                        "incohérences."),
         QStringLiteral("Cette opération est interdite hors ligne pour éviter des incohérences.")},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(int(l.language));
        Localization::instance().setLanguage(l.language);
        p.app().toasts().dismissAll();

        openRowMenu(p, QStringLiteral("Wiki"), false);
        chooseInMenu(credentialActionText(CredentialAction::move)());
        auto* picker = dialogOnTop<FolderList>(p);
        ASSERT_NE(picker, nullptr);
        CredentialKey old;
        for (const auto& row : picker->viewModel().rows())
            if (row.element->name == QStringLiteral("Old")) old = row.key;
        ASSERT_FALSE(old.id.isEmpty());
        detach(picker->viewModel().onTapped(old), QStringLiteral("test"));
        auto* chosen = dialogOnTop<ConfirmationDialog>(p);
        ASSERT_NE(chosen, nullptr);
        QTest::mouseClick(chosen->confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(spinUntil([&] { return p.toastShown(l.move); })) << p.toasts().size();

        openRowMenu(p, QStringLiteral("Wiki"), false);
        chooseInMenu(credentialActionText(CredentialAction::share)());
        auto* confirm = dialogOnTop<ConfirmationDialog>(p);
        ASSERT_NE(confirm, nullptr);
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(spinUntil([&] { return p.toastShown(l.share); })) << p.toasts().size();

        openAccesses(p, QStringLiteral("Team"));
        auto* accesses = p.current<ProSharedVaultInfosScreen>();
        ASSERT_NE(accesses, nullptr);
        EXPECT_EQ(accesses->viewModel().state().errorText, l.accesses);
        ASSERT_NE(accesses->retryButton(), nullptr);
        QTest::mouseClick(accesses->retryButton(), Qt::LeftButton);
        p.passTime();
        EXPECT_EQ(p.current<ProSharedVaultInfosScreen>()->viewModel().state().errorText, l.accesses);
        p.navigator().pop();
        ASSERT_TRUE(spinUntil([&] { return p.current<VaultScreen>() != nullptr; }));
    }
    Localization::instance().setLanguage(Language::en);
    EXPECT_EQ(transport.exchangesTo(RequestTarget::under(QUrl(kCompanyUrl))).size(), sent);
    EXPECT_TRUE(account(p, QStringLiteral("Wiki")));
    EXPECT_EQ(account(p, QStringLiteral("Wiki"))->parentID, QStringLiteral("0_0"));
}

}  // namespace
}  // namespace kelvaro::testing
