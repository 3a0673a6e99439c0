// Which scanned texts the three code inputs accept, and the code they read from them.
#include "business_logic/stories/setup/scanned_codes.h"

#include <gtest/gtest.h>

using namespace kelvaro;

TEST(ScannedCodes, EachInputAcceptsOnlyItsOwnKindOfCode) {
    struct Case {
        std::optional<QString> text;
        bool pairing, recovery, forgotten;
    };
    // The host decides which input accepts the text, and both the kelvaro scheme and a code
    // parameter are required. In the sixth row the space is in the host, which makes the address
    // invalid; in a code it does no harm.
    const Case cases[] = {
        {QStringLiteral("kelvaro://device-protocol?code=a-b-c"), true, false, false},
        {QStringLiteral("kelvaro://backup-protocol?code=a-b-c"), false, true, false},
        {QStringLiteral("kelvaro://password-backup-protocol?code=a-b-c"), false, false, true},
        {QStringLiteral("https://device-protocol?code=a-b-c"), false, false, false},
        {QStringLiteral("kelvaro://device-protocol?other=1"), false, false, false},
        {QStringLiteral("kelvaro://device protocol?code=%zz"), false, false, false},
        // Pasted codes may hold a space or a stray "%": encoded, still read. A bad port is no address.
        {QStringLiteral("kelvaro://device-protocol?code=a b"), true, false, false},
        {QStringLiteral("kelvaro://backup-protocol?code=50%"), false, true, false},
        {QStringLiteral("kelvaro://device-protocol:99999?code=a"), false, false, false},
        {QString(), false, false, false},
        {std::nullopt, false, false, false},
    };
    // Every text goes through all three inputs, so a row with one true value also proves that the
    // two others refuse that code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        EXPECT_EQ(PersoPairingStories::validateScannedCode(c.text), c.pairing);
        EXPECT_EQ(storyValidatePersoVaultRecoveryQrCode(c.text), c.recovery);
        EXPECT_EQ(storyValidatePersoPasswordForgottenQrCode(c.text), c.forgotten);
    }
}

TEST(ScannedCodes, ALinkBuiltForACodeGivesTheCodeBack) {
    const QString code = QStringLiteral("12ab-34cd-56ef");
    // Building and reading are checked against each other and against the literal link, so a
    // change made to both sides at once would still be caught.
    const QString link = PersoPairingStories::buildPairingLink(code);
    EXPECT_EQ(link, "kelvaro://device-protocol?code=12ab-34cd-56ef");
    EXPECT_TRUE(PersoPairingStories::isDevicePairingLink(QUrl(link)));
    EXPECT_EQ(PersoPairingStories::getCodeFromScannedUri(link), code);
    // A link without a code gives an empty string and no error, so the caller has to treat empty
    // as no code.
    EXPECT_EQ(PersoPairingStories::getCodeFromScannedUri(QStringLiteral("kelvaro://device-protocol")), "");
    EXPECT_EQ(PersoPairingStories::getCodeFromScannedUri(QStringLiteral("kelvaro://device-protocol?code=a b")), "a b");
    // Having a code is not enough: the host of a recovery link is refused for pairing.
    EXPECT_FALSE(PersoPairingStories::isDevicePairingLink(QUrl(QStringLiteral("kelvaro://backup-protocol?code=1"))));
}
