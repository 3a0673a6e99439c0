// Every secret a user gives the program is a unique canary string; after a run of the engine
// with several devices, two users and injected faults, no canary may be found, plain or in
// base64, in anything the program wrote outside its ciphertexts: the devices' files (the vault
// files included: they must hold ciphertext only), the breadcrumbs and error reports, the
// exception texts, and every request and answer that crossed the network.
#include "../perso_vault/pairing_test_support.h"
#include "../trusted_contacts/contact_test_support.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/story_scope.h"
#include "support/recording_error_reporter.h"
#include "support/simulated_device.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// The values go through the engine as ordinary user input, and all() later hands them to the
// scanner. They are plain ASCII, so one character is one UTF-8 byte. A new value must differ from
// the others, otherwise a leak could not be traced to one secret.
struct Canaries {
    QString masterA = QStringLiteral("cnry-Master-A-7Qx2");
    QString masterB = QStringLiteral("cnry-Master-B-9Wk4");
    QString wrongPassword = QStringLiteral("cnry-Wrong-Pw-3Jd8");
    QString accountPassword = QStringLiteral("cnry-Acct-Pw-5Tz1");
    QString editedPassword = QStringLiteral("cnry-Acct-Pw2-8Rm6");
    QString note = QStringLiteral("cnry-Note-4Hb7");
    QString secureCode = QStringLiteral("cnry-Code-2Lp9");
    QString cardNumber = QStringLiteral("4970105837261944");
    QString cvv = QStringLiteral("8163");
    QString iban = QStringLiteral("FR7630006000018372659104815");
    // Letters only, which keeps the value inside the Base32 alphabet that TOTP secrets are written
    // in.
    QString otpSecret = QStringLiteral("KELVAROCNRYQTPSECRETZZ");
    QString accountPasswordB = QStringLiteral("cnry-Acct-B-6Nv3");
    // What A shares with B, and B's edit in it.
    QString sharedPassword = QStringLiteral("cnry-Shared-Pw-1Gs5");
    QString sharedNote = QStringLiteral("cnry-Shared-Note-7Kc2");
    QString sharedCode = QStringLiteral("cnry-Shared-Code-4Vy8");
    QString sharedEditedPassword = QStringLiteral("cnry-Shared-Pw2-3Qe6");

    // The scanner looks for what this list holds, so a new member has to be added here as well. A
    // listed value must be long and unusual enough not to turn up by chance: four digits such as
    // cvv, which is not listed, could occur inside an id or a timestamp.
    std::vector<QString> all() const {
        return {masterA,        masterB,    wrongPassword,       accountPassword,
                editedPassword, note,       secureCode,          cardNumber,
                iban,           otpSecret,  accountPasswordB,    sharedPassword,
                sharedNote,     sharedCode, sharedEditedPassword};
    }
};

// The forms in which a leaked secret would show: plain, base64 (standard and URL-safe), and
// the UTF-16 bytes a careless dump of a QString would write.
std::vector<QByteArray> formsOf(const QString& canary) {
    // The padding signs are left off so that the encoded form is found whether or not the writer
    // added them. The UTF-16 form takes two bytes per code unit, so the 18 characters of masterA
    // become 36 bytes.
    const QByteArray utf8 = canary.toUtf8();
    return {utf8, utf8.toBase64(QByteArray::OmitTrailingEquals),
            utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
            QByteArray(reinterpret_cast<const char*>(canary.utf16()), canary.size() * 2)};
}

// One hit of the scanner. The canary itself is kept because the failure message has to name the
// secret that got out.
struct Leak {
    QString canary;
    QString where;
};

// Collects leaks instead of failing at the first one, so a single run shows all the places where a
// secret appeared. The three counters tell how much was read, which lets the test tell a clean
// result from a scan that found no files or exchanges.
class CanaryScanner {
public:
    explicit CanaryScanner(std::vector<QString> canaries) : _canaries(std::move(canaries)) {}

    void scan(const QByteArray& bytes, const QString& where) {
        // Tries each form of each canary. A text holding one canary in two forms gives two leaks
        // with the same place, so the number of leaks is not the number of secrets.
        for (const auto& canary : _canaries)
            for (const auto& form : formsOf(canary))
                if (bytes.contains(form)) leaks.push_back({canary, where});
    }
    void scan(const QString& text, const QString& where) { scan(text.toUtf8(), where); }
    void scanDirectory(const QString& path, const QString& label) {
        // Hidden files and subdirectories are included, because a secret in a dot file or a nested
        // folder counts as much as one in a vault file.
        QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            // An unreadable file fails the test, since its content would otherwise go unchecked.
            // ASSERT leaves only this helper: the caller goes on, and the files read so far in
            // this directory are not added to filesScanned.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            scan(f.readAll(), label + QStringLiteral(":") + it.fileName());
            ++files;
        }
        filesScanned += files;
    }
    void scanReporter(const RecordingErrorReporter& reporter, const QString& label) {
        for (const auto& line : reporter.logs) scan(line, label + QStringLiteral(" breadcrumb"));
        for (const auto& report : reporter.reports) {
            scan(report.text, label + QStringLiteral(" report text"));
            scan(report.stackTrace, label + QStringLiteral(" report stack"));
            scan(report.storyName, label + QStringLiteral(" report tag"));
            // The program's own exceptions carry a text beyond what(), so both are scanned. For an
            // error of another type the result is empty and only the report's own texts are read.
            if (const auto own = asKelvaroException(report.error)) {
                scan(own->toString(), label + QStringLiteral(" exception text"));
                scan(QString::fromUtf8(own->what()), label + QStringLiteral(" exception what"));
            }
        }
        reportsScanned += int(reporter.reports.size());
    }
    void scanNetwork(const FakeTransport& transport) {
        for (const auto& exchange : transport.exchanges()) {
            const QString where = QStringLiteral("network ") + exchange.request.endpoint;
            scan(exchange.request.url.toString(), where + QStringLiteral(" url"));
            scan(exchange.request.body, where + QStringLiteral(" request"));
            // An exchange may have no answer; its address and request are still scanned and it
            // still counts.
            if (exchange.response) scan(exchange.response->body, where + QStringLiteral(" answer"));
            ++exchangesScanned;
        }
    }

    std::vector<Leak> leaks;
    int filesScanned = 0;
    int reportsScanned = 0;
    int exchangesScanned = 0;

private:
    std::vector<QString> _canaries;
};

// asStory takes work that returns Task<void>, so this overload drops the bool of calls that return
// one. The task is taken by value and therefore lives in this coroutine's frame until it ends. An
// exception still passes through to the story.
QCoro::Task<void> ignoringResult(QCoro::Task<bool> task) {
    co_await std::move(task);
}

// Errors that the call hands back as a list are dropped with it, so they do not fail the story;
// only a thrown exception does.
QCoro::Task<void> ignoringResult(QCoro::Task<std::vector<std::exception_ptr>> task) {
    co_await std::move(task);
}

// Gives the id of the first element with that name, or an empty string when there is none. The
// names used with it in a test must therefore be unique in the list. It is needed because asStory
// returns nothing, so the id of a created element has to be looked up afterwards.
template <typename List>
QString idNamed(const List& list, const QString& name) {
    for (const auto& element : list)
        if (element->name == name) return element->id;
    return {};
}

// Runs an engine call the way a story does: named, reported on failure, never thrown.
void asStory(const std::shared_ptr<DeviceEnvironment>& device, const char* name,
             std::function<QCoro::Task<void>()> work) {
    // The work is called inside the coroutine, so an exception thrown before its first suspension
    // also lands in the story. The closure holding the copy of work stays alive in the local body
    // until runTask returns, which a coroutine reading its captures depends on.
    StoryBody body = [work](StoryScope&) -> QCoro::Task<void> {
        auto task = work();
        co_await std::move(task);
    };
    runTask(runStory({.name = QString::fromLatin1(name), .sync = true, .environment = device}, body));
}

}  // namespace

// The steps build on each other: A's devices must agree before the faults, both users need open
// vaults before they become contacts, and the contact must exist before the folder is shared. The
// scan comes last, while the devices and their directories still exist. Because asStory swallows
// failures, the ASSERT lines in between are what stops the run when a step did not work.
TEST(SecretCanary, NoSecretLeavesTheCiphertextsOfAWholeRun) {
    const Canaries c;
    ScopedRecordingReporter processReporter;  // the stories' breadcrumbs and reports
    BareDevice storyDevice;                   // whose scopes the stories run in, reporting to the process
    SimulatedNetwork network;
    SimulatedDevice a1(network), a2(network), b1(network), a3(network);

    // User A: a vault with every kind of secret, on two devices.
    auto onA1 = a1.createVault("Perso A", c.masterA);
    TotpUrlDescriptor totp = TotpUrlDescriptor::fromSecret(c.otpSecret);
    asStory(storyDevice.env, "storyCreateAccount", [&] {
        // The last argument is the folder that receives the element: "0_0" here, the id of the
        // Team folder in the later calls.
        return onA1->elements().createInternetAccount(QStringLiteral("Mail"), QStringLiteral("me"), c.accountPassword,
                                                      c.note, QStringList{QStringLiteral("https://mail.example.test")},
                                                      totp, QStringLiteral("0_0"));
    });
    asStory(storyDevice.env, "storyCreateCode", [&] {
        return onA1->elements().createSecureCode(QStringLiteral("Door"), c.secureCode, std::nullopt,
                                                 QStringLiteral("0_0"));
    });
    asStory(storyDevice.env, "storyCreateCard", [&] {
        return onA1->elements().createCreditCard(QStringLiteral("Card"), c.cardNumber, QStringLiteral("A"),
                                                 DateTime::local(2030, 1, 1, 0, 0, 0), QStringLiteral("69000"), c.cvv);
    });
    asStory(storyDevice.env, "storyCreateIban", [&] {
        return onA1->elements().createIban(QStringLiteral("Bank"), c.iban, QStringLiteral("BNPAFRPP"),
                                           QStringLiteral("A"));
    });
    // Uploads what was created so far; the second device can only fetch what has reached the
    // server.
    runTask(onA1->synchro().launchDeviceSynchro());

    auto onA2 = a2.createVault("Perso A", c.masterA);
    {
        // Turns the separate vault just created on a2 into A's second device. The metadata is
        // copied first and the device index set after it, since the copy brings A1's index along.
        // The queue is emptied so that events of the vault's own creation are not uploaded into
        // A's vault.
        auto& content = onA2->mutableRawContent();
        content.metadata = onA1->rawContent()->metadata;
        content.metadata.currentDeviceIndex = 2;
        content.eventQueue.clear();
    }
    runTask(onA2->synchro().launchDeviceSynchroThenRefreshState());
    // Nothing in this test created an account on a2 itself, so the one found here came through the
    // server. The next line takes front() and needs it.
    ASSERT_EQ(onA2->unlockedState()->internetAccounts.size(), 1u);
    const QString accountId = onA2->unlockedState()->internetAccounts.front()->id;

    // Faults on the second device's uploads: each failure is reported, then it converges.
    const QString a2Sync = QStringLiteral("get-perso-vault-events");
    // Three kinds of failure follow on the same endpoint, each with its own error path and texts:
    // a 500 with a JSON body, a 200 whose body is HTML, and a dropped connection. The last
    // synchronisation runs after clearFaults, and A1 then fetches the result.
    network.transport.forceStatus(a2Sync, 500, QStringLiteral("{\"error\":\"boom\"}"));
    asStory(storyDevice.env, "storyEditPassword",
            [&] { return onA2->elements().editInternetAccountPassword(accountId, c.editedPassword, true); });
    network.transport.answerHtml(a2Sync, 200);
    asStory(storyDevice.env, "storyForceSync", [&] { return onA2->synchro().launchDeviceSynchroThenRefreshState(); });
    network.transport.dropConnection(a2Sync);
    asStory(storyDevice.env, "storyForceSync", [&] { return onA2->synchro().launchDeviceSynchroThenRefreshState(); });
    network.transport.clearFaults();
    asStory(storyDevice.env, "storyForceSync", [&] { return onA2->synchro().launchDeviceSynchroThenRefreshState(); });
    runTask(onA1->synchro().launchDeviceSynchroThenRefreshState());

    // Lock, a wrong password, the right one, a restart.
    onA1->lock();
    // Lets Qt deliver events still queued from the lock before the next unlock starts.
    QCoreApplication::processEvents();
    // The wrong password is a canary too, as a refused password could end up in an error text. The
    // failure stays within the story and the run goes on.
    asStory(storyDevice.env, "storyUnlock", [&] { return onA1->password().authWithPassword(c.wrongPassword); });
    asStory(storyDevice.env, "storyUnlock", [&] { return onA1->password().authWithPassword(c.masterA); });
    ASSERT_TRUE(onA1->isUnlocked());
    a2.restart();
    // The vault is taken anew from the restarted device. Only its index is read from the old
    // object, which onA2 still keeps alive.
    auto reopened = a2.vault(onA2->publicDescription().index);
    asStory(storyDevice.env, "storyUnlock", [&] { return reopened->password().authWithPassword(c.masterA); });
    ASSERT_TRUE(reopened->isUnlocked());

    // User B: a vault of its own on the same server.
    auto onB1 = b1.createVault("Perso B", c.masterB);
    asStory(storyDevice.env, "storyCreateAccount", [&] {
        return onB1->elements().createInternetAccount(QStringLiteral("Shop"), QStringLiteral("b"), c.accountPasswordB,
                                                      std::nullopt, QStringList{}, std::nullopt, QStringLiteral("0_0"));
    });
    runTask(onB1->synchro().launchDeviceSynchro());

    // A third device of A pairs with a code; A and B become trusted contacts, and A entrusts B
    // with a password backup and a data backup.
    const auto pairingCode = runTask(onA1->pairing().generateDevicePairingCode());
    auto onA3 = kelvaro::testing::pairDevice(a3, pairingCode.physicalTransferCodes, std::optional<QString>(c.masterA));
    ASSERT_TRUE(onA3->isUnlocked());
    // The same relationship id is used for both backups and later for the invitation to the shared
    // folder.
    const QString relationship = makeContacts(onA1, onB1);
    asStory(storyDevice.env, "storyBackUpPassword",
            [&] { return onA1->passwordBackups().initMasterPasswordBackupWithTrustedContact(relationship); });
    asStory(storyDevice.env, "storyBackUpData",
            [&] { return onA1->dataBackups().initDataBackupWithTrustedContactRAW(relationship); });
    // B and A3 synchronise after both backups have been started, so that their files and traffic
    // from this step are part of the scan as well.
    runTask(onB1->synchro().launchFullSynchro());
    runTask(onA3->synchro().launchFullSynchro());

    // A shares a folder of secrets with B; B's edit in it fails once on the shared vault's
    // upload, then reaches A.
    asStory(storyDevice.env, "storyCreateFolder",
            [&] { return onA1->folders().createFolder(QStringLiteral("Team"), QStringLiteral("0_0")); });
    // Both secrets below are created with this id before the folder is shared, so they are already
    // in it when makeFolderShared runs.
    const QString teamFolder = idNamed(onA1->unlockedState()->folders, QStringLiteral("Team"));
    asStory(storyDevice.env, "storyCreateAccount", [&] {
        return onA1->elements().createInternetAccount(QStringLiteral("Team mail"), QStringLiteral("team"),
                                                      c.sharedPassword, c.sharedNote, QStringList{}, std::nullopt,
                                                      teamFolder);
    });
    asStory(storyDevice.env, "storyCreateCode", [&] {
        return onA1->elements().createSecureCode(QStringLiteral("Team door"), c.sharedCode, std::nullopt, teamFolder);
    });
    asStory(storyDevice.env, "storyShareFolder", [&] {
        return onA1->events().makeFolderShared(teamFolder, QStringLiteral("Team"), QStringLiteral("A"),
                                               QStringLiteral("0_0"));
    });
    // A failed share would have been swallowed by asStory; it shows here, before back() is used on
    // the list.
    ASSERT_FALSE(onA1->sharing().sharedVaultOrchestrators.empty());
    const QString shared = onA1->sharing().sharedVaultOrchestrators.back().first;
    asStory(storyDevice.env, "storyShareWithContact", [&] {
        return ignoringResult(onA1->sharing().inviteConfirmedTrustedContactToShareVault(shared + "/0_0", relationship));
    });
    // The order is invitation, B's synchronisation, ownership for recipient 2, B's synchronisation
    // again. Each side acts on what the other sent in the step before.
    runTask(onB1->synchro().launchFullSynchro());
    runTask(onA1->sharing().addRecipientOwnershipOnSharedVault(shared + "/0_0", 2));
    runTask(onB1->synchro().launchFullSynchro());
    const QString sharedAccount = idNamed(onB1->unlockedState()->internetAccounts, QStringLiteral("Team mail"));
    // An empty id means the shared account never reached B, and the edit below would have nothing
    // to work on.
    ASSERT_FALSE(sharedAccount.isEmpty());
    // No clearFaults follows this fault, unlike the ones above. The final comparison thus counts
    // on the forced 500 being used up by one request, so that B's edit gets through afterwards.
    network.transport.forceStatus(QStringLiteral("update-shared-vault-events"), 500,
                                  QStringLiteral("{\"error\":\"boom\"}"));
    asStory(storyDevice.env, "storyEditPassword",
            [&] { return onB1->elements().editInternetAccountPassword(sharedAccount, c.sharedEditedPassword, true); });
    asStory(storyDevice.env, "storyForceSync", [&] { return ignoringResult(onB1->synchro().launchFullSynchro()); });
    runTask(onA1->synchro().launchFullSynchro());
    // Collects the password of each account with that name instead of the first one. The
    // comparison then fails on an old password and also on a duplicate, for instance when both the
    // original and a shared copy remained on A.
    QStringList sharedPasswords;
    for (const auto& account : onA1->unlockedState()->internetAccounts)
        if (account->name == QLatin1String("Team mail")) sharedPasswords << account->password;
    EXPECT_EQ(sharedPasswords, QStringList{c.sharedEditedPassword});

    // The run did fail and report: the scan has something to read.
    EXPECT_GE(processReporter->reports.size(), 3u);

    CanaryScanner scanner(c.all());
    for (auto* device : {&a1, &a2, &b1, &a3}) {
        // Lets queued work run first, so that files and breadcrumbs it still writes are in place
        // when they are read.
        QCoreApplication::processEvents();
        scanner.scanDirectory(device->dir.path(), QStringLiteral("device files"));
        scanner.scanReporter(*device->reporter, QStringLiteral("device reporter"));
    }
    scanner.scanReporter(*processReporter.reporter, QStringLiteral("process reporter"));
    scanner.scanNetwork(network.transport);

    // Guards against an empty pass: with a wrong path or an unrecorded network there would be no
    // leaks either. At least 7 files and 11 exchanges must have been read.
    EXPECT_GT(scanner.filesScanned, 6);
    EXPECT_GT(scanner.exchangesScanned, 10);
    // ADD_FAILURE does not end the test, so all leaks are listed, each with its canary and the
    // place it was found.
    for (const auto& leak : scanner.leaks)
        ADD_FAILURE() << "canary " << leak.canary.toStdString() << " found in " << leak.where.toStdString();
}
