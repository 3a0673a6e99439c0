// Setting up a pro vault through the story the pro set-up pages call: the set-up links, the
// e-mail step, its confirmation and what a revoked answer removes.
#include "business_logic/stories/pro_vault/pro_setup_test_support.h"

#include "business_logic/business_state/loaders/loaders.h"
#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/stories/pro_vault/setup/pro_setup_services.h"
#include "business_logic/stories/setup/pro_setup_story.h"
#include "support/simulated_device.h"

#include <QDir>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// The company's server at its address without a path, as users type it.
struct ProSetupPage {
    // Declared before the device because pc is built from it: members are initialised in this
    // order and destroyed in the reverse one.
    ProNetwork net;
    ProDevice pc{net, QStringLiteral("pc-1")};
    int opened = 0, errors = 0, unexpected = 0;
    std::vector<std::int64_t> confirmations;
    std::vector<std::string> failures;

    ProSetupPage() {
        // Replaced before any submission, so that the story finds the scripted metadata from its
        // first step.
        pc.device.env->deviceMetadata = scriptedMetadata(pc.device.env->reporter, QStringLiteral("pc-1"));
    }

    // Runs one submission to its end, then handles the events still queued so that the assertions
    // see their effects. The counters are never reset: a second submit adds to what the first one
    // left.
    void submit(const QString& email, const QString& url = kProUrl) {
        ProSetupSubmitEmailCallbacks cb;
        cb.openVault = [this] { ++opened; };
        cb.needsConfirmation = [this](std::int64_t index) { confirmations.push_back(index); };
        cb.onError = [this](StoryFailure failure) {
            ++errors;
            failures.push_back(failure->className());
        };
        cb.onUnexpectedError = [this] { ++unexpected; };
        runTask(ProSetupStory::proSetupSubmitEmail(pc.device.env, ProVaultConfig{QStringLiteral("Fake Company"), false},
                                                   email, url, cb));
        QCoreApplication::processEvents();
    }
    // Gives the orchestrator's own list, not a snapshot, so take an element again after a step
    // that may add or remove a vault.
    const std::vector<ProVaultPublicDescription>& listed() const {
        return pc.device.env->vaultListOrchestrator->rawVaultList().proVaultList;
    }
};

}  // namespace

TEST(ProSetupStory, SetUpWithApprovalThenTheSameAccountTypedDifferentlyOpensTheSameVault) {
    ProSetupPage page;
    page.net.server->addUser(kAlice);
    page.net.server->settings.deviceAccessMode = FakeProServer::DeviceAccessMode::adminApproval;
    page.submit(kAlice, QStringLiteral(" https://pro.test/ "));
    ASSERT_EQ(page.confirmations.size(), 1u);
    // A zero sum shows that the confirmation was the sole outcome: the vault is listed while it
    // waits, but it is not opened yet.
    EXPECT_EQ(page.opened + page.errors + page.unexpected, 0);
    const std::int64_t index = page.confirmations.front();
    ASSERT_EQ(page.listed().size(), 1u);
    EXPECT_EQ(page.listed().front().serverUrl, QStringLiteral("https://pro.test/1"));
    EXPECT_EQ(ProSetupStory::getProSetupUrl(*page.pc.device.env, index), QStringLiteral("https://pro.test/1"));
    EXPECT_FALSE(page.pc.device.env->indicators->loadingStateNotifier().value().loading);

    // The administrator approves; the confirmation page goes on and the vault list opens it.
    page.net.server->authoriseDevice(page.listed().front().deviceId);
    int successes = 0, others = 0;
    // In order: success, device revoked, another failure, unexpected error. The last three share a
    // counter here because none of them may run.
    ProValidateEmailCallbacks validate{[&] { ++successes; }, [&](StoryFailure) { ++others; },
                                       [&](StoryFailure) { ++others; }, [&] { ++others; }};
    runTask(ProSetupStory::onValidateEmail(page.pc.device.env, QStringLiteral("approved"), index, validate));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(others, 0);
    // The validation leaves the index of the vault here and does not unlock it, which is why the
    // test performs the first unlock itself.
    EXPECT_EQ(page.pc.device.env->roots->initialProVaultIndexNotifier.value(), index);
    auto vault = page.pc.vault(index);
    EXPECT_TRUE(runTask(ProVaultSetup::firstUnlock(vault, kMasterPassword)).empty());
    EXPECT_TRUE(vault->isUnlocked());

    // The same account, in another case and with the server's bank id spelt out: nothing is sent.
    const int requests = page.net.server->requestCount(QStringLiteral("request-device-access"));
    page.submit(QStringLiteral("Alice@Corp.TEST"), QStringLiteral("https://pro.test/1"));
    EXPECT_EQ(page.opened, 1);
    EXPECT_EQ(page.listed().size(), 1u);
    EXPECT_EQ(page.net.server->requestCount(QStringLiteral("request-device-access")), requests);
}

TEST(ProSetupStory, ARefusedAddressLeavesNothingAndABadServerUrlIsUnexpected) {
    ProSetupPage page;
    page.submit(kAlice);  // no such user on the server
    EXPECT_EQ(page.errors, 1);
    EXPECT_EQ(page.failures, std::vector<std::string>{"UnauthorizedEmailAddressException"});
    EXPECT_TRUE(page.listed().empty());
    // A refused set-up must also leave no key pair on the disk, which the vault list alone would
    // not reveal.
    EXPECT_TRUE(QDir(page.pc.device.dir.path()).entryList({"*KeyPair*"}, QDir::Files).isEmpty());
    EXPECT_FALSE(page.pc.device.env->indicators->loadingStateNotifier().value().loading);

    // The bracket of the IPv6 host is never closed, so this is no valid address. It ends in the
    // unexpected-error callback, while the refused e-mail address above went through onError.
    page.submit(kAlice, QStringLiteral("http://[::1"));
    EXPECT_EQ(page.unexpected, 1);
    EXPECT_TRUE(page.listed().empty());
}

TEST(ProSetupStory, ARevokedAnswerToTheCodeRemovesTheWaitingVaultAndResendingAsksAgain) {
    ProSetupPage page;
    page.net.server->addUser(kAlice);
    page.submit(kAlice);
    ASSERT_EQ(page.confirmations.size(), 1u);
    const std::int64_t index = page.confirmations.front();

    int sent = 0, errors = 0;
    // The first submission has already sent a request, so the resend is measured against this
    // count and must add exactly one.
    const int requests = page.net.server->requestCount(QStringLiteral("request-device-access"));
    runTask(ProSetupStory::onResendEmail(page.pc.device.env, index,
                                         {[&] { ++sent; }, [&](StoryFailure) { ++errors; }, [&] { ++errors; }}));
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(page.net.server->requestCount(QStringLiteral("request-device-access")), requests + 1);

    // The device id is read from the list now, since the answer to the code will remove the entry.
    // The vault is still waiting for its confirmation at this point.
    page.net.server->revokeDevice(page.listed().front().deviceId);
    std::vector<std::string> revoked;
    int others = 0;
    // The second callback receives the revocation and keeps the class name of the failure. The
    // other three share a counter that must stay at zero, so a revocation told as an ordinary
    // failure would be noticed.
    ProValidateEmailCallbacks validate{[&] { ++others; },
                                       [&](StoryFailure failure) { revoked.push_back(failure->className()); },
                                       [&](StoryFailure) { ++others; }, [&] { ++others; }};
    runTask(ProSetupStory::onValidateEmail(page.pc.device.env, QStringLiteral("123456"), index, validate));
    QCoreApplication::processEvents();
    EXPECT_EQ(revoked, std::vector<std::string>{"ProDeviceRevokedException"});
    EXPECT_EQ(others, 0);
    EXPECT_TRUE(page.listed().empty());
    // The dot closes the stem, so that files of vault 10 are not taken for files of vault 1.
    EXPECT_FALSE(page.pc.device.env->files->hasFileStartingWith(vaultFileStem(index) + QLatin1Char('.')));
    EXPECT_FALSE(page.pc.device.env->indicators->loadingStateNotifier().value().loading);
}

TEST(ProSetupStory, SetUpLinksAndTypedAddresses) {
    // The two expectations of a row are independent. The www address is not accepted as a link,
    // yet its url parameter is still read; the one on elsewhere.example is refused and comes back
    // whole, so a foreign host cannot supply a server. A text without a usable parameter is
    // returned trimmed.
    const struct {
        const char* text;
        bool isLink;
        const char* server;  // what the set-up takes from it
    } cases[] = {
        {"kelvaro://pro-setup?url=https%3A%2F%2Fpro.example", true, "https://pro.example"},
        {"kelvaro://pro-setup", false, "kelvaro://pro-setup"},
        {"https://app.kelvaro.com/pro-setup?url=https%3A%2F%2Fpro.example", true, "https://pro.example"},
        {"https://app.kelvaro.com/pro-setup/more?url=x", false, "https://app.kelvaro.com/pro-setup/more?url=x"},
        {"https://www.kelvaro.com/pro-setup?url=https%3A%2F%2Fpro.example", false, "https://pro.example"},
        {"https://elsewhere.example/pro-setup?url=https%3A%2F%2Fevil.example", false,
         "https://elsewhere.example/pro-setup?url=https%3A%2F%2Fevil.example"},
        {"  https://pro.example/7  ", false, "https://pro.example/7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The link check gets a trimmed address and the one web host it may accept, while the
        // extraction below gets the raw text and has to trim it itself.
        EXPECT_EQ(
            ProSetupStory::isProSetupLink(QUrl(QString::fromUtf8(c.text).trimmed()), QStringLiteral("app.kelvaro.com")),
            c.isLink);
        EXPECT_EQ(ProSetupStory::extractServerUrlFromSetupUrl(QString::fromUtf8(c.text)), QString::fromUtf8(c.server));
    }
    // No path, a lone slash and a spelt-out 1 all lead to bank 1, with or without spaces around
    // them. The default fills a gap and never replaces an id: the /7 checked after the loop stays
    // as it is.
    for (const char* same : {"https://pro.example", "https://pro.example/", " https://pro.example/1 "})
        EXPECT_EQ(ProSetupStory::_serverUriWithDefaultBankId(QString::fromUtf8(same)), QUrl("https://pro.example/1"))
            << same;
    EXPECT_EQ(ProSetupStory::_serverUriWithDefaultBankId("https://pro.example/7"), QUrl("https://pro.example/7"));

    // The link handler hands the address to the page, or reports that it cannot.
    ScopedRecordingReporter reporter;
    BareDevice device;
    QStringList opened;
    const auto open = [&](QString url) { opened << url; };
    // Without a url parameter there is nothing to hand over, so the handler files one report and
    // leaves open uncalled. The final check on opened covers this too, as it allows a single
    // entry, from the second link.
    runTask(ProSetupStory::handleProSetupLink(device.env, QUrl("kelvaro://pro-setup"), open));
    EXPECT_EQ(reporter->reports.size(), 1u) << "no url";
    runTask(
        ProSetupStory::handleProSetupLink(device.env, QUrl("kelvaro://pro-setup?url=https%3A%2F%2Fpro.example"), open));
    EXPECT_EQ(opened, QStringList{"https://pro.example"});
}

TEST(ProSetupStory, EachStepLogsItsNameBeforeItsLoaderAlsoForAnAddressThatDoesNotParse) {
    ProSetupPage page;
    page.net.server->addUser(kAlice);
    const auto& logs = page.pc.device.reporter->logs;
    QStringList lastLineWhenShown;
    // Notes the newest log line at the moment the loader comes on. A step that showed its loader
    // before logging its name would record the line of an earlier step, or an empty string if
    // nothing had been logged.
    const auto watch = page.pc.device.env->indicators->loadingStateNotifier().subscribe([&](const LoadingState& s) {
        if (s.loading) lastLineWhenShown << (logs.isEmpty() ? QString() : logs.back());
    });
    // The address is bad on purpose: the step must log its name and show the loader before it
    // tries to parse, otherwise the first entry expected below would be absent.
    page.submit(kAlice, QStringLiteral("http://[::1"));
    EXPECT_EQ(page.unexpected, 1);
    page.submit(kAlice);
    ASSERT_EQ(page.confirmations.size(), 1u);
    const std::int64_t index = page.confirmations.front();
    // This step and the next run with no callback set, as the log order is all that matters here.
    runTask(ProSetupStory::onResendEmail(page.pc.device.env, index, {}));
    runTask(ProSetupStory::onValidateEmail(page.pc.device.env, QStringLiteral("123456"), index, {}));
    // One entry for each of the four steps, the failed submission included. A loader switched on
    // twice within a step would add an entry and break the comparison.
    EXPECT_EQ(lastLineWhenShown, (QStringList{"ProSetupStory.proSetupSubmitEmail", "ProSetupStory.proSetupSubmitEmail",
                                              "ProSetupStory.onResendEmail", "ProSetupStory.onValidateEmail"}));
}

// Server addresses are compared and accepted as the set-up reads them: leniently past the host.
TEST(ProServerUrls, AnAddressIsReadAsTheSetUpReadsIt) {
    // A space equals its encoded form and a final slash does not count. An absent path means bank
    // 1, so it equals /1, whereas /2 and /1 remain different servers.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } pairs[] = {
        {"https://pro.example/bank a/", "https://pro.example/bank%20a", true},
        {"https://pro.example", "https://pro.example/1", true},
        {"https://pro.example/2", "https://pro.example/1", false},
    };
    for (const auto& c : pairs) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(sameProServerUrl(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same);
    }
    // A space is tolerated in the path but not in the host. Port 99999 is above the highest
    // possible port, 65535, and plain http is refused even when the rest of the address is sound.
    const struct {
        const char* url;
        bool acceptable;
    } moves[] = {
        {"https://pro2.test/bank 2", true},
        {"https://pro 2.test/bank", false},
        {"https://pro2.test:99999/bank", false},
        {"http://pro2.test/bank", false},
    };
    for (const auto& c : moves) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isAcceptableProServerUrl(QString::fromUtf8(c.url)), c.acceptable);
    }
}
