// Opening a personal vault from the vault list: the password-less mode, biometry, then the
// master-password dialog, with the vault made current only once it is open.
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "unlock_test_support.h"

#include "../pro_vault/pro_vault_test_support.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"
#include "business_logic/platform_and_web_services/persistors/perso_vault_persistor.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/stories/auth/unlock_stories.h"
#include "foundation/base64.h"
#include "support/recording_error_reporter.h"

#include <QDir>
#include <QFile>

namespace kelvaro::testing {
namespace {

// The one right password: vaults are created with it, biometry stores it and the scripted dialog
// types it, so a vault stays closed in these tests for reasons other than a mismatch.
const QString kPassword = QStringLiteral("perso secret 1");

class PersoUnlockStoryTest : public ::testing::Test {
protected:
    // Ties the recorder to the device's own reporter, which is what lets the tests count the
    // story's reports in reporter->reports.
    void SetUp() override { reporter.shareWith(device.reporter); }
    // A locked vault of the device, with or without a password of the user's.
    std::int64_t lockedVault(std::optional<QString> password) {
        // The lock may finish after the call returns, so the helper spins until the vault says it
        // is locked. EXPECT is used because gtest's ASSERT macros cannot stand in a function that
        // returns a value. Only the index is handed back; tests reach the vault again through
        // device.vault(index).
        auto vault = device.createVault(QStringLiteral("Perso"), password);
        vault->lock(nullptr);
        EXPECT_TRUE(spinUntil([&] { return !vault->isUnlocked(); }));
        return vault->publicDescription().index;
    }

    // Runs the story to its end with the device's usual services. It does not set
    // screen->environment, so a test that looks at the state during the dialog has to set that and
    // call the story itself.
    void unlock(std::int64_t index, const std::shared_ptr<ScriptedScreen>& screen) {
        runTask(storyOnSelectVaultForUnlock(device.env, PersoVaultPublicDescription{index, QStringLiteral("Perso")},
                                            QStringLiteral("Cancel"), QStringLiteral("Unlock vault"),
                                            screen->callbacks()));
    }

    // The index alone is not enough: a current pro vault with the same number must not pass for
    // this one, hence the check on isPro.
    bool isCurrent(std::int64_t index) const {
        const auto current = device.env->roots->currentVault.value();
        return current && current->index == index && !current->isPro;
    }

    // The order of these members matters: the device takes the network by reference and so has to
    // be built after it and destroyed before it. The reporter, declared last, goes first.
    SimulatedNetwork network;
    SimulatedDevice device{network};
    ScopedRecordingReporter reporter;
};

TEST_F(PersoUnlockStoryTest, EachRoadOpensTheVaultOnlyWhenItShould) {
    struct Case {
        const char* name;
        bool withPassword;
        bool biometry;                            // the password is stored behind biometry
        // Without a scripted outcome the prompt hands out the stored copy, which is how the
        // "biometry" case opens with no dialog.
        std::optional<BiometryGetStatus> prompt;  // the biometric prompt's outcome, when scripted
        // Typed in this order into the dialog. When the list runs out the dialog is cancelled, so
        // {"nope"} gives one "failed" and a vault that stays closed.
        std::vector<QString> typed;
        bool opens;
        // Counts dialogs, not tries: a wrong password followed by the right one still makes 1,
        // with two entries in answers.
        int dialogs;
        std::vector<std::string> answers;
    };
    const std::vector<Case> cases = {
        {"no password of the user's", false, false, std::nullopt, {}, true, 0, {}},
        {"biometry", true, true, std::nullopt, {}, true, 0, {}},
        {"no biometry: the dialog, wrong then right",
         true,
         false,
         std::nullopt,
         {"nope", kPassword},
         true,
         1,
         {"failed", "success"}},
        {"biometric prompt cancelled: the dialog",
         true,
         true,
         BiometryGetStatus::cancelledByUser,
         {kPassword},
         true,
         1,
         {"success"}},
        {"biometry locked out: the dialog", true, true, BiometryGetStatus::lockout, {kPassword}, true, 1, {"success"}},
        {"dialog cancelled", true, false, std::nullopt, {"nope"}, false, 1, {"failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t index = lockedVault(c.withPassword ? std::optional(kPassword) : std::nullopt);
        // The copy matches the vault's real password, so biometry alone would open it. Where the
        // prompt is scripted to fail, the copy is there but out of reach, and the dialog has to
        // take over.
        if (c.biometry) device.biometry->copies[index] = kPassword;
        if (c.prompt) device.biometry->script.push_back(BiometryGetResult{*c.prompt, std::nullopt, std::nullopt});
        auto screen = std::make_shared<ScriptedScreen>(c.typed);
        // Gives the screen access to the environment, so that it can note the unlock flag and the
        // loader while the dialog is up; after the story both are already back to rest.
        screen->environment = device.env;
        bool currentAtSuccess = false;
        auto callbacks = screen->callbacks();
        auto counted = callbacks.onSuccess;
        // Wraps the screen's own callback to look at the current vault at the very moment success
        // is announced. A check after the story could not tell whether the vault was made current
        // before or after the announcement. The original callback is captured by value and still
        // called, so successes keeps counting.
        callbacks.onSuccess = [&, counted] {
            currentAtSuccess = isCurrent(index);
            counted();
        };
        runTask(storyOnSelectVaultForUnlock(device.env, PersoVaultPublicDescription{index, QStringLiteral("Perso")},
                                            QStringLiteral("Cancel"), QStringLiteral("Unlock vault"), callbacks));

        EXPECT_EQ(device.vault(index)->isUnlocked(), c.opens);
        EXPECT_EQ(isCurrent(index), c.opens);
        EXPECT_EQ(screen->successes, c.opens ? 1 : 0);
        // Starts as false and is only written by the success callback, so a case that does not
        // open must leave it false, and one that opens must find the vault already current.
        EXPECT_EQ(currentAtSuccess, c.opens);
        EXPECT_EQ(int(screen->prompts.size()), c.dialogs);
        EXPECT_EQ(screen->answers, c.answers);
        EXPECT_TRUE(screen->errors.empty());
        EXPECT_TRUE(screen->toasts.empty());
        EXPECT_TRUE(reporter->reports.empty());
        // Holds for the cancelled dialog as well as for the openings: whatever the road, the
        // loader and the unlock flag must be back down when the story ends.
        EXPECT_FALSE(device.env->indicators->loadingStateNotifier().value().loading);
        EXPECT_FALSE(device.env->vaultUnlockInProgress);
        // While the user types, the unlock counts as running but the loader must be down. Reading
        // the first prompt is only possible where a dialog was shown.
        if (c.dialogs > 0) {
            const auto& request = screen->prompts.front();
            EXPECT_TRUE(screen->unlockInProgressInDialog);
            EXPECT_FALSE(screen->loaderInDialog);
            EXPECT_FALSE(request.isPro);
            EXPECT_TRUE(request.canShowForgotten);
            EXPECT_EQ(request.vaultDescriptors, QStringList{QStringLiteral("Perso")});
        }
        // An opened vault is closed again, and the closing awaited, so that it does not run on
        // into the next case.
        if (c.opens) {
            device.vault(index)->lock(nullptr);
            ASSERT_TRUE(spinUntil([&] { return !device.vault(index)->isUnlocked(); }));
        }
        // Cleared by hand between cases, so that a current vault found in the next one can only
        // come from that case's own story.
        device.env->roots->currentVault.setValue(std::nullopt);
    }
}

// The vault is shown in the turn after its opening: a lock that comes in between wins, and the
// vault is neither shown nor announced as opened.
TEST_F(PersoUnlockStoryTest, ALockRightAfterTheOpeningWinsOverShowingTheVault) {
    const std::int64_t index = lockedVault(std::nullopt);
    const auto vault = device.vault(index);
    // The subscriber runs while the vault announces its change, so it does not lock on the spot:
    // the queued call puts the lock into a later turn of the event loop, between the opening and
    // the showing. The isUnlocked test keeps the notification of the lock itself from queuing
    // another one.
    const Subscription locking = vault->subscribe([vault] {
        if (vault->isUnlocked())
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [vault] { vault->lock(nullptr); }, Qt::QueuedConnection);
    });
    auto screen = std::make_shared<ScriptedScreen>();
    unlock(index, screen);

    // The story can return before the lock has run its course, so the closed state is awaited
    // rather than read once.
    EXPECT_TRUE(spinUntil([&] { return !vault->isUnlocked(); }));
    EXPECT_FALSE(device.env->roots->currentVault.value().has_value());
    EXPECT_EQ(screen->successes, 0);
    EXPECT_TRUE(screen->errors.empty());
    EXPECT_TRUE(reporter->reports.empty());
    EXPECT_FALSE(device.env->vaultUnlockInProgress);
}

// A vault that does not read is reported, and the user is told why it does not open, at the
// tap: a vault with a password of the user's says so before any password is asked for.
TEST_F(PersoUnlockStoryTest, AVaultThatDoesNotReadIsReportedAndSaysSoAtOnce) {
    struct Case {
        const char* name;
        bool withPassword;
        // Gets both the index and the path on disk, because one case rewrites the content through
        // vaultFiles while the others act on the file itself.
        std::function<void(std::int64_t index, const QString& file)> damage;
        QString toast;
    };
    const std::vector<Case> cases = {
        {"the content is not a vault", false,
         [&](std::int64_t index, const QString&) {
             // The file opens with the built-in password, but what it holds is not a vault.
             const QString garbage = runTask(device.env->cryptography->encryptWithPassword(
                 QStringLiteral("not a vault"), noPasswordValue(), false));
             runTask(device.vaultFiles->write(index, (garbage + QStringLiteral("\nbackup")).toUtf8()));
         },
         QStringLiteral("CorruptedVaultDataException")},
        {"a folder in the file's place", true,
         [](std::int64_t, const QString& file) {
             // The file has to go first, as a folder cannot be made under a name already taken.
             // The path then exists but cannot be read as a file, which must be told apart from a
             // missing file: the toast differs from the next case's. A failed ASSERT here leaves
             // only the lambda, not the test.
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QDir().mkdir(file));
         },
         QStringLiteral("UnreadableVaultFileException")},
        {"the file is gone", true, [](std::int64_t, const QString& file) { ASSERT_TRUE(QFile::remove(file)); },
         QStringLiteral("EmptyVaultDataException")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t index = lockedVault(c.withPassword ? std::optional(kPassword) : std::nullopt);
        // With a usable copy stored, biometry would be the first road to try; the unchanged prompt
        // count below then shows that the story stopped before it.
        if (c.withPassword) device.biometry->copies[index] = kPassword;
        // The path is put together from the device's folder, the file prefix and the name the
        // persistor gives this index. It must match where the vault was really written, or the
        // removal in the cases fails.
        c.damage(index,
                 QDir(device.dir.path()).filePath(KelvaroFiles::kFilePrefix + PersoVaultPersistor::fileName(index)));
        // Reports and biometric prompts add up over all the cases of this test, so each case
        // compares with the counts taken just before its own unlock.
        const auto reported = reporter->reports.size();
        const int biometricPrompts = device.biometry->prompts;
        auto screen = std::make_shared<ScriptedScreen>(std::vector<QString>{kPassword});
        unlock(index, screen);

        EXPECT_FALSE(device.vault(index)->isUnlocked());
        EXPECT_FALSE(device.env->roots->currentVault.value().has_value());
        EXPECT_EQ(screen->successes, 0);
        EXPECT_TRUE(screen->prompts.empty());
        EXPECT_EQ(device.biometry->prompts, biometricPrompts);
        // The screen holds the right password, so an empty prompts list means that it was never
        // asked for, not that it was refused.
        EXPECT_EQ(screen->toasts, std::vector<QString>{c.toast});
        // Has to be an ASSERT, since the next line reads the last report and there may be none.
        ASSERT_EQ(reporter->reports.size(), reported + 1);
        EXPECT_EQ(reporter->reports.back().storyName, QStringLiteral("storyOnSelectVaultForUnlock"));
        EXPECT_FALSE(device.env->indicators->loadingStateNotifier().value().loading);
        EXPECT_FALSE(device.env->vaultUnlockInProgress);
    }
}

// A file whose form shows damage (lines, each line's format and length) is said damaged at the
// tap, before biometry or any password, whether the vault has a password of the user's or not;
// a file whose form is sound asks for the password as usual.
TEST_F(PersoUnlockStoryTest, AFileWhoseFormIsDamagedIsSaidSoAtTheTap) {
    // A sound file gives two entries: the data line at 0 and the backup line at 1.
    const auto lines = [](const QString& file) { return file.split(QLatin1Char('\n')); };
    struct Case {
        const char* name;
        std::function<QString(const QString& file)> damage;
        std::optional<QString> toast;  // none: the vault opens with the right password
    };
    // Cutting just before the line break leaves a whole data line and is still damage, while the
    // data line with its break and nothing after it is sound: the break is required, the backup's
    // content is not. The unknown format replaces ten characters by the ten of "formatP009" and
    // leaves the rest alone, so only the name is at fault, and it has a toast of its own.
    const std::vector<Case> cases = {
        {"cut in the first line", [](const QString& f) { return f.left(f.indexOf(QLatin1Char('\n')) / 2); },
         QStringLiteral("CorruptedVaultDataException")},
        {"cut just before the line break", [](const QString& f) { return f.left(f.indexOf(QLatin1Char('\n'))); },
         QStringLiteral("CorruptedVaultDataException")},
        {"cut in the backup line", [](const QString& f) { return f.chopped(3); },
         QStringLiteral("CorruptedVaultDataException")},
        {"garbage appended", [](const QString& f) { return f + QStringLiteral("#\x01garbage"); },
         QStringLiteral("CorruptedVaultDataException")},
        {"a line of garbage appended", [](const QString& f) { return f + QStringLiteral("\ngarbage"); },
         QStringLiteral("CorruptedVaultDataException")},
        {"a line break appended", [](const QString& f) { return f + QStringLiteral("\n"); },
         QStringLiteral("CorruptedVaultDataException")},
        {"Windows line breaks", [&](const QString& f) { return lines(f).join(QStringLiteral("\r\n")); },
         QStringLiteral("CorruptedVaultDataException")},
        {"the lines swapped", [&](const QString& f) { return lines(f).at(1) + QLatin1Char('\n') + lines(f).at(0); },
         QStringLiteral("CorruptedVaultDataException")},
        {"a field missing in the first line",
         [&](const QString& f) {
             // The fields are separated by dashes. Taking out number 7 moves the box from place 8
             // to 7, so the line is one field short although each remaining field is intact.
             QStringList fields = lines(f).at(0).split(QLatin1Char('-'));
             fields.removeAt(7);
             return fields.join(QLatin1Char('-')) + QLatin1Char('\n') + lines(f).at(1);
         },
         QStringLiteral("CorruptedVaultDataException")},
        {"a ciphertext that is not base64",
         [&](const QString& f) {
             // Ten characters from the end falls within the ciphertext. One character replaces
             // one, so the length stays right and only a look at the base64 alphabet, which has no
             // asterisk, can find the damage.
             QString first = lines(f).at(0);
             first[first.size() - 10] = QLatin1Char('*');
             return first + QLatin1Char('\n') + lines(f).at(1);
         },
         QStringLiteral("CorruptedVaultDataException")},
        {"a character past ASCII in the ciphertext, as long in bytes as what it replaced",
         [&](const QString& f) {
             QString first = lines(f).at(0);
             // Two ASCII characters, two bytes, give way to U+00E9, which is one character but
             // also two bytes in UTF-8 (C3 A9). The byte length is unchanged, so a check on that
             // alone would let the line through.
             first.replace(first.size() - 10, 2, QChar(0xe9));
             return first + QLatin1Char('\n') + lines(f).at(1);
         },
         QStringLiteral("CorruptedVaultDataException")},
        {"a format this version does not know",
         [](const QString& f) { return QStringLiteral("formatP009") + f.mid(10); },
         QStringLiteral("BadCryptoFormatException")},
        {"an empty backup line is no damage", [&](const QString& f) { return lines(f).at(0) + QLatin1Char('\n'); },
         std::nullopt},
    };
    // The whole table runs for both kinds of vault, since the form has to be judged the same way
    // whether or not the user has a password to be asked for.
    for (const bool withPassword : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withPassword ? ", with a password" : ", without a password"));
            const std::int64_t index = lockedVault(withPassword ? std::optional(kPassword) : std::nullopt);
            if (withPassword) device.biometry->copies[index] = kPassword;
            // The damage is applied to the file the vault itself wrote, so each case differs from
            // a sound file only by its own alteration.
            const std::optional<QString> file = runTask(device.vaultFiles->read(index));
            ASSERT_TRUE(file);
            runTask(device.vaultFiles->write(index, c.damage(*file).toUtf8()));
            const auto reported = reporter->reports.size();
            const int biometricPrompts = device.biometry->prompts;
            // Biometry is refused, so that a vault with a password reaches the dialog.
            if (withPassword)
                device.biometry->script.push_back(
                    BiometryGetResult{BiometryGetStatus::cancelledByUser, std::nullopt, std::nullopt});
            auto screen = std::make_shared<ScriptedScreen>(std::vector<QString>{kPassword});
            unlock(index, screen);

            // A case with no toast is the sound one, and the expectations turn around: the vault
            // opens, with one dialog if it has a password and none if it has not.
            const bool damaged = c.toast.has_value();
            EXPECT_EQ(device.vault(index)->isUnlocked(), !damaged);
            EXPECT_EQ(screen->successes, damaged ? 0 : 1);
            EXPECT_EQ(screen->prompts.size(), withPassword && !damaged ? 1u : 0u);
            if (damaged) {
                EXPECT_EQ(device.biometry->prompts, biometricPrompts);
                EXPECT_EQ(screen->toasts, std::vector<QString>{*c.toast});
                ASSERT_EQ(reporter->reports.size(), reported + 1);
                EXPECT_EQ(reporter->reports.back().storyName, QStringLiteral("storyOnSelectVaultForUnlock"));
            } else {
                EXPECT_TRUE(screen->toasts.empty());
                EXPECT_EQ(reporter->reports.size(), reported);
                device.vault(index)->lock(nullptr);
                ASSERT_TRUE(spinUntil([&] { return !device.vault(index)->isUnlocked(); }));
            }
            // A damaged file stops the story before biometry, which leaves the scripted refusal
            // unused. Without the clearing it would be waiting for a later prompt.
            device.biometry->script.clear();
            device.env->roots->currentVault.setValue(std::nullopt);
            EXPECT_FALSE(device.env->indicators->loadingStateNotifier().value().loading);
            EXPECT_FALSE(device.env->vaultUnlockInProgress);
        }
    }
}

// A data line of sound form that does not open: only the key can tell a damaged line from a
// wrong password. Where it can (the box opens to what no writer makes, or the line's challenge
// answers the password), the right password is told the data is damaged, never that it is wrong.
TEST_F(PersoUnlockStoryTest, TheRightPasswordOnADamagedDataLineIsToldTheDataIsDamaged) {
    // Encrypts with the vault's own password, so the right password really is right for the line.
    // The challenge flag decides whether the line also carries something the password can be
    // checked against apart from the box.
    const auto encrypt = [&](const QString& message, bool challenge, PasswordEncryptionOptions options = {}) {
        return runTask(device.env->cryptography->encryptWithPassword(message, kPassword, challenge, options));
    };
    // Field 8 is the box. Its fifth character becomes A, or B if it was A already, so it always
    // changes yet stays valid base64 of the same length, and the form check passes. Being the
    // first of a group of four, that character has all its bits in use, so the decoded bytes
    // change too.
    const auto alterBox = [](QString line) {
        QStringList fields = line.split(QLatin1Char('-'));
        fields[8][4] = fields[8][4] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        return fields.join(QLatin1Char('-'));
    };
    struct Case {
        const char* name;
        // A function rather than a string, so that each line is encrypted when its case runs,
        // inside that case's trace.
        std::function<QString()> dataLine;
        std::vector<QString> typed;
        std::vector<std::string> answers;
    };
    // The byte 0xff never occurs in UTF-8, so the first box opens with the right password and
    // still gives no text. With "nope" it does not open at all, hence "failed" first and the
    // damage only on the second try.
    const std::vector<Case> cases = {
        {"opens to bytes that are not UTF-8",
         [&] { return encrypt(base64Encode(QByteArray("\xff\xfe", 2)), false, {.usesBase64Message = true}); },
         {QStringLiteral("nope"), kPassword},
         {"failed", "error CorruptedVaultDataException"}},
        {"altered, with a challenge the password answers",
         [&] { return alterBox(encrypt(QStringLiteral("{}"), true)); },
         {QStringLiteral("nope"), kPassword},
         {"failed", "error CorruptedVaultDataException"}},
        // Without a challenge, as the vault's own writer makes it, a box that does not open
        // cannot be told from a wrong password.
        {"altered, without a challenge",
         [&] { return alterBox(encrypt(QStringLiteral("{}"), false)); },
         {kPassword},
         {"failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t index = lockedVault(kPassword);
        PersoDataFileContent file = PersoDataFileContent::fromString(*runTask(device.vaultFiles->read(index)));
        // Only the data line is exchanged; the backup line stays as the vault wrote it, so the
        // file keeps a sound form and the story gets as far as the dialog.
        file.encryptedVaultContent = c.dataLine();
        runTask(device.vaultFiles->write(index, file.toString().toUtf8()));
        auto screen = std::make_shared<ScriptedScreen>(c.typed);
        unlock(index, screen);

        EXPECT_FALSE(device.vault(index)->isUnlocked());
        EXPECT_EQ(screen->prompts.size(), 1u);
        // The damage is told as the dialog's answer to the password, which is why there is no
        // toast. In the last case the answer is a plain "failed", and the dialog is then cancelled
        // for want of another password.
        EXPECT_EQ(screen->answers, c.answers);
        EXPECT_TRUE(screen->toasts.empty());
        EXPECT_EQ(screen->successes, 0);
        EXPECT_FALSE(device.env->vaultUnlockInProgress);
    }
}

// The story's line is in the log before anything else happens; the screen is protected next,
// and only then is the unlock marked as running, up to the dialog and no further.
TEST_F(PersoUnlockStoryTest, TheLogLineThenTheScreenProtectionThenTheUnlockFlag) {
    const std::int64_t index = lockedVault(kPassword);
    // What was true at the moment the screen protection was asked for; after the story the log
    // line and the flag no longer show in which order they came.
    struct AtProtection {
        bool logged = false;
        bool unlocking = false;
    };
    std::vector<AtProtection> protections;
    // Starts from the device's usual services and replaces a single one, so the rest of the story
    // runs as it does in the other tests.
    UnlockServices services = unlockServices(device.env);
    services.maybeActivateScreenProtection = [&]() {
        protections.push_back({.logged = reporter->logs.contains(QStringLiteral("storyOnSelectVaultForUnlock")),
                               .unlocking = device.env->vaultUnlockInProgress});
        // The outer lambda is an ordinary function, so the snapshot is taken at the call itself.
        // The inner coroutine captures nothing, because its closure is gone once the expression
        // ends.
        return []() -> QCoro::Task<void> { co_return; }();
    };
    auto screen = std::make_shared<ScriptedScreen>();  // cancels the dialog
    screen->environment = device.env;
    runTask(storyOnSelectVaultForUnlock(device.env, PersoVaultPublicDescription{index, QStringLiteral("Perso")},
                                        QStringLiteral("Cancel"), QStringLiteral("Unlock vault"), screen->callbacks(),
                                        services));

    ASSERT_EQ(protections.size(), 1u);
    EXPECT_TRUE(protections[0].logged);
    EXPECT_FALSE(protections[0].unlocking);
    ASSERT_EQ(screen->prompts.size(), 1u);
    // Together with the snapshot this gives the flag's whole course: down at the protection, up in
    // the dialog, down again after the cancelling.
    EXPECT_TRUE(screen->unlockInProgressInDialog);
    EXPECT_FALSE(device.env->vaultUnlockInProgress);
    EXPECT_EQ(screen->successes, 0);
}

}  // namespace
}  // namespace kelvaro::testing
