/*
 * Checks that a protected text opens again in any protector that reaches the same key, and is
 * refused otherwise. The key lives in the keyring, or in a key file when the keyring is
 * unavailable, and the start of each text names which of the two was used. The tests pick the
 * source through the fake keyring's switch and build a second protector to stand for a later run.
 */
#include "business_logic/platform_and_web_services/persistors/user_data_protector.h"

#include "business_logic/platform_and_web_services/files/files_fixture.h"
#include "business_logic/platform_and_web_services/files/run_checked.h"
#include "business_logic/platform_and_web_services/persistors/fake_keyring.h"

namespace kelvaro::testing {
namespace {

class UserDataProtectorTest : public FilesFixture {
protected:
    // Shared by the protectors of a test, so a key stored by one is there for the next.
    std::shared_ptr<FakeKeyring> keyring = std::make_shared<FakeKeyring>();
    QString keyFile = temp.file("config/user-data-protection.key");
};

TEST_F(UserDataProtectorTest, KeyringKeyProtectsAndOpens) {
    UserDataProtector protector(keyring, keyFile);
    const QString text = runChecked(protector.protect(R"({"private":"c2VjcmV0"})"));
    EXPECT_TRUE(UserDataProtector::isProtected(text));
    EXPECT_TRUE(text.startsWith("kelvaroProtected1:keyring:"));
    EXPECT_FALSE(text.contains("c2VjcmV0"));
    // The one entry is the key, and no copy of it goes to the key file.
    EXPECT_EQ(keyring->entries.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(keyFile));

    // Another process of the same user finds the key in the keyring.
    UserDataProtector later(keyring, keyFile);
    EXPECT_EQ(runChecked(later.unprotect(text)), R"({"private":"c2VjcmV0"})");
    EXPECT_NE(runChecked(later.protect("same")), runChecked(later.protect("same")));  // fresh nonce each time
}

TEST_F(UserDataProtectorTest, WithoutKeyringAnOwnerOnlyKeyFileIsUsed) {
    // Switched off before the first use, so the key has to be made in the file from the start.
    keyring->available = false;
    UserDataProtector protector(keyring, keyFile);
    const QString text = runChecked(protector.protect("secret"));
    EXPECT_TRUE(text.startsWith("kelvaroProtected1:file:"));
    EXPECT_EQ(modeOf(keyFile), kOwnerOnly);

    // Once the keyring runs, texts of the key file still open, new ones use the keyring.
    keyring->available = true;
    UserDataProtector later(keyring, keyFile);
    EXPECT_EQ(runChecked(later.unprotect(text)), "secret");
    EXPECT_TRUE(runChecked(later.protect("new")).startsWith("kelvaroProtected1:keyring:"));
}

// QCoro tasks start when called, so both are under way before either is waited for. If each stored
// its own key under one name, the later would replace the earlier and one text would no longer
// open.
TEST_F(UserDataProtectorTest, ConcurrentFirstUsesMakeOneKey) {
    UserDataProtector protector(keyring, keyFile);
    auto first = protector.protect("one");
    auto second = protector.protect("two");
    const QString a = runChecked(std::move(first));
    const QString b = runChecked(std::move(second));
    UserDataProtector later(keyring, keyFile);
    EXPECT_EQ(runChecked(later.unprotect(a)), "one");
    EXPECT_EQ(runChecked(later.unprotect(b)), "two");
}

TEST_F(UserDataProtectorTest, TextsThatDoNotOpenAreRefused) {
    UserDataProtector protector(keyring, keyFile);
    const QString text = runChecked(protector.protect("secret"));
    // Has its own empty keyring and another key file, so it shares no key with the first
    // protector.
    UserDataProtector otherUser(std::make_shared<FakeKeyring>(), temp.file("other.key"));
    QString tampered = text;
    const qsizetype middle = tampered.size() - 20;  // inside the cipher text, clear of the padding
    // The character is sure to change, whatever it was, while the prefix and the length stay the
    // same.
    tampered[middle] = tampered.at(middle) == 'A' ? 'B' : 'A';
    const QString cases[] = {
        "plain text", "kelvaroProtected1:keyring:", "kelvaroProtected1:unknown:AAAA", "kelvaroProtected1:keyring:%%%",
        tampered,
    };
    for (const QString& bad : cases) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(runChecked(protector.unprotect(bad)), ProtectedDataError);
    }
    EXPECT_THROW(runChecked(otherUser.unprotect(text)), ProtectedDataError);
    // Recognising a protected text needs no key: it holds even for one this protector cannot open.
    EXPECT_TRUE(otherUser.isProtected(text));
}

}  // namespace
}  // namespace kelvaro::testing
