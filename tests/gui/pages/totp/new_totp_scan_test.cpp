// The one-time-password set-up: what the key field keeps of typing and pasting, which keys and
// links validate, and a key added to an account through the page giving, on the account's code
// card, the codes an independent generator gives for that key and time.
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/pages/totp/new_totp_scan_screen.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/stories/otp/totp_stories.h"
#include "gui/controls/buttons.h"
#include "gui/controls/panels.h"
#include "gui/pages/account_form/account_form_adapters.h"
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/account_tile/account_tile_wiring.h"
#include "gui/pages/account_tile/internet_account_tile_content.h"
#include "gui/pages/account_tile/totp_card.h"

#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/qstring_printer.h"
#include "support/simulated_device.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace kelvaro {
namespace {
namespace new_totp_scan_test {

using namespace testing;

// What the page leaves with.
struct Closed {
    // A list rather than one value, so that a key delivered twice shows up as two entries.
    std::vector<TotpUrlDescriptor> descriptors;
};

// Types (or pastes) the text after what the field holds, as a line edit's validator sees it.
void type(NewTotpScanViewModel& model, const QString& text) {
    // The cursor sits at the end, so the new text always lands after the existing key.
    const TextValue before{model.state().text, int(model.state().text.size())};
    const QString after = before.text + text;
    // The model gets the field before and after the change, which lets it tell what was inserted
    // from what was already there.
    model.edit(before, {after, int(after.size())});
}

TEST(NewTotpScan, TheFieldKeepsLettersAndDigitsGroupedByFourInTheTypedCase) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Only letters and digits are kept, and a blank appears once a fifth character follows:
    // "ABCDE" becomes "ABCD E", while the last group "3pxp" has no blank after it. Characters that
    // are all dropped leave the field empty.
    for (const Case& c : std::vector<Case>{
             {"jbsw-y3dp EHPK.3pxp!", "jbsw y3dp EHPK 3pxp"}, {"ABC", "ABC"}, {"ABCDE", "ABCD E"}, {"  - . ", ""}}) {
        SCOPED_TRACE(c.typed);
        Closed closed;
        NewTotpScanViewModel model([&](TotpUrlDescriptor d) { closed.descriptors.push_back(std::move(d)); });
        // One edit per character, so each starts from the text as already regrouped by the one
        // before.
        for (const QChar ch : QString::fromUtf8(c.typed)) type(model, QString(ch));
        EXPECT_EQ(model.state().text, QString::fromUtf8(c.shown));
    }
}

TEST(NewTotpScan, OnlyABase32KeyLeavesThePageAndWithoutItsSpaces) {
    struct Case {
        const char* typed;
        // No value means the key is accepted and the page is left with it.
        std::optional<TotpKeyError> error;
        // Read only for accepted keys. The typed case is kept: "jbsw y3dp ehpk 3pxp" leaves in
        // lower case, without its blanks.
        const char* secret;
    };
    // A Base32 character carries 5 bits, so some lengths fit no whole number of bytes. Ten
    // characters hold 50 bits, 6 bytes with 2 bits over; a ninth or an eleventh character adds no
    // complete byte and means that one is missing or extra.
    for (const Case& c : std::vector<Case>{
             {"", TotpKeyError::required, ""},
             {"JBFHX9CSUMMI2IFV", std::nullopt, "JBFHX9CSUMMI2IFV"},
             {"jbsw y3dp ehpk 3pxp", std::nullopt, "jbswy3dpehpk3pxp"},
             {"JBSWY3DPEHPK3PX0", TotpKeyError::notBase32, ""},  // 0, 1, 8 and 9 are no Base32
             {"JBSWY3DPE", TotpKeyError::wrongLength, ""},       // 9 characters: one too many
             {"JBSWY3DPEHP", TotpKeyError::wrongLength, ""},     // 11: one short of 12
             {"JBSWY3DPEH", std::nullopt, "JBSWY3DPEH"},         // 10 characters: 6 whole bytes
         }) {
        SCOPED_TRACE(c.typed);
        Closed closed;
        NewTotpScanViewModel model([&](TotpUrlDescriptor d) { closed.descriptors.push_back(std::move(d)); });
        type(model, QString::fromUtf8(c.typed));
        model.validate();
        EXPECT_EQ(model.state().error, c.error);
        // A refusal must both hand over nothing and have a text to show.
        if (c.error) {
            EXPECT_TRUE(closed.descriptors.empty());
            EXPECT_FALSE(totpKeyErrorText(*c.error).isEmpty());
        } else {
            EXPECT_EQ(closed.descriptors,
                      std::vector<TotpUrlDescriptor>{TotpUrlDescriptor::fromSecret(QString::fromUtf8(c.secret))});
            // A second press while the page closes gives nothing more.
            model.validate();
            EXPECT_EQ(closed.descriptors.size(), 1u);
        }
    }
}

TEST(NewTotpScan, APastedLinkBringsItsWholeSetUpUntilTheKeyIsEdited) {
    const QString link = QStringLiteral(
        "otpauth://totp/ACME:alice?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA&algorithm=SHA256"
        "&digits=8&period=60");
    // What the link says beyond the key: without it, a typed key would get the default algorithm,
    // digits and period.
    const TotpUrlDescriptor fromLink{QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA"),
                                     QStringLiteral("SHA256"), 8, 60};
    {
        Closed closed;
        NewTotpScanViewModel model([&](TotpUrlDescriptor d) { closed.descriptors.push_back(std::move(d)); });
        // Blanks and a line end often come along with a copied link and must not stop it from
        // being recognised.
        type(model, QStringLiteral("  ") + link + QStringLiteral("\n"));
        // The field shows the key alone, 52 characters in 13 groups of four, and not the link.
        EXPECT_EQ(model.state().text,
                  QStringLiteral("GEZD GNBV GY3T QOJQ GEZD GNBV GY3T QOJQ GEZD GNBV GY3T QOJQ GEZA"));
        EXPECT_FALSE(model.state().error);
        model.validate();
        EXPECT_EQ(closed.descriptors, std::vector<TotpUrlDescriptor>{fromLink});
    }
    {
        // An edit makes it a typed key again: the link's settings go.
        Closed closed;
        NewTotpScanViewModel model([&](TotpUrlDescriptor d) { closed.descriptors.push_back(std::move(d)); });
        type(model, link);
        // Fatal on purpose: if the link had not been read, its absence after the edit would prove
        // nothing.
        ASSERT_TRUE(model.state().link);
        const QString shown = model.state().text;
        // Drops the last letter, as a backspace would, so "GEZA" becomes "GEZ".
        const QString shorter = shown.left(shown.size() - 1);
        model.edit({shown, int(shown.size())}, {shorter, int(shorter.size())});
        EXPECT_FALSE(model.state().link);
        // Putting the letter back gives the very same key, yet the link's settings must not return
        // with it.
        type(model, QStringLiteral("A"));
        EXPECT_FALSE(model.state().link);
        model.validate();
        EXPECT_EQ(closed.descriptors, std::vector<TotpUrlDescriptor>{TotpUrlDescriptor::fromSecret(
                                          QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA"))});
    }
    // Links that set up no readable one-time password leave the field as it was.
    for (const char* bad :
         {"otpauth://hotp/ACME?secret=JBFHX9CSUMMI2IFV&counter=1", "otpauth://totp/ACME?issuer=ACME",
          "otpauth://totp/ACME?secret=JBFHX9CSUMMI2IFV&digits=six", "otpauth://to tp/ACME?secret=JBFHX9CSUMMI2IFV",
          "otpauth://totp:99999/ACME?secret=JBFHX9CSUMMI2IFV"}) {
        SCOPED_TRACE(bad);
        Closed closed;
        NewTotpScanViewModel model([&](TotpUrlDescriptor d) { closed.descriptors.push_back(std::move(d)); });
        // Gives the refused paste something it could spoil.
        type(model, QStringLiteral("ABCD"));
        // The field now holds "ABCD" followed by the link, so the inserted part has to be singled
        // out before it is read; otherwise its letters would join the key.
        type(model, QString::fromUtf8(bad));
        EXPECT_EQ(model.state().text, QStringLiteral("ABCD"));
        // Reported by the edit itself: validate is not called here.
        EXPECT_EQ(model.state().error, TotpKeyError::invalidLink);
        EXPECT_FALSE(model.state().link);
    }
    {
        // Other programs leave raw spaces in the label and issuer: the link still reads.
        Closed closed;
        NewTotpScanViewModel model([&](TotpUrlDescriptor d) { closed.descriptors.push_back(std::move(d)); });
        type(model, QStringLiteral("otpauth://totp/ACME Co:alice?secret=JBFHX9CSUMMI2IFV&issuer=ACME Co"));
        EXPECT_EQ(model.state().text, QStringLiteral("JBSW Y3DP EHPK 3PXP"));
        EXPECT_FALSE(model.state().error);
    }
    {
        // A link's key is held to the same rule as a typed one.
        Closed closed;
        NewTotpScanViewModel model([&](TotpUrlDescriptor d) { closed.descriptors.push_back(std::move(d)); });
        // The digit 1 is not in the Base32 alphabet, so the key is refused even though the link
        // around it is well formed.
        type(model, QStringLiteral("otpauth://totp/ACME?secret=JBRUF4RFHVWA9RB8"));
        model.validate();
        EXPECT_EQ(model.state().error, TotpKeyError::notBase32);
        EXPECT_TRUE(closed.descriptors.empty());
    }
}

// Codes computed once with oathtool (RFC 6238) for these keys and instants, in seconds since
// the epoch: `oathtool --totp[=ALGO] -d DIGITS -s PERIOD -b -N "<UTC time>" KEY`.
struct OathCase {
    // Serves as the account's name too, so it must be unique in the table: the lookup by name
    // takes the first match.
    const char* name;
    const char* key;
    // Here and in the next two fields, no value means the setting is left out of the link and
    // stays unset in the saved account.
    std::optional<QString> algorithm;
    std::optional<std::int64_t> digits;
    std::optional<std::int64_t> period;
    std::int64_t at;       // seconds since the epoch
    const char* code;      // at that instant
    // Null where the following window is not checked.
    const char* nextCode;  // in the window after it
};

const std::vector<OathCase>& oathCases() {
    static const std::vector<OathCase> cases = {
        {"rfc-vector", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", std::nullopt, 8, std::nullopt, 59, "94287082", nullptr},
        {"common-key", "JBFHX9CSUMMI2IFV", std::nullopt, std::nullopt, std::nullopt, 1768467610, "014044", "517104"},
        {"lower-case", "jbswy3dpehpk3pxp", std::nullopt, std::nullopt, std::nullopt, 1768467610, "014044", "517104"},
        {"2033", "JBFHX9CSUMMI2IFV", std::nullopt, std::nullopt, std::nullopt, 2000000000, "890699", nullptr},
        {"20-byte-key", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", std::nullopt, std::nullopt, std::nullopt, 1768467610,
         "586464", nullptr},
        {"sha256-8-60", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA", QStringLiteral("SHA256"), 8, 60,
         1768467610, "75422589", "40672844"},
        {"sha512-7", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA", QStringLiteral("SHA512"), 7, std::nullopt,
         1768467610, "3239574", nullptr},
    };
    return cases;
}

// The clock counts in microseconds: 59 seconds become 59,000,000.
DateTime instant(std::int64_t seconds) {
    return DateTime::fromInstantMicros(seconds * 1'000'000, true);
}

// An empty bottom page for the account pages to be pushed on and to close back to.
class HomePage final : public Page {};

// A simulated device with a vault and a real window. The order of the members matters: the device
// is built on the network, and as members are destroyed in reverse, the window goes first and the
// network last.
struct DeviceFixture {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::unique_ptr<TestWindow> window;

    DeviceFixture() {
        vault = device.createVault(QStringLiteral("Perso"), QStringLiteral("pw-1"));
        runTask(vault->synchro().launchDeviceSynchro());
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
        window = std::make_unique<TestWindow>([] { return new HomePage(); });
        // Qt reports a focus widget only while one of the program's windows is active, and the
        // set-up page's focus is checked later.
        window->app->activateWindow();
    }
    // The account pages as the program composes them, with this page as their set-up.
    InternetAccountScreenDependencies dependencies() {
        AccountFormServices services;
        services.environment = device.env;
        services.window = window->services();
        // The pages take their timers from the simulated network, so a test moves their time by
        // hand.
        services.timers = network.timers.get();
        services.openTotpSetup = [this] { return openNewTotpScanScreen(&window->navigator()); };
        return internetAccountScreenDependencies(services);
    }
    template <typename P>
    P* current() {
        // Null when the top page is of another type, which lets the waiting loops use it as their
        // condition.
        return dynamic_cast<P*>(window->navigator().currentPage());
    }
    std::shared_ptr<const InternetAccountState> account(const QString& name) {
        // Gives null until the saved account has reached the list, so callers can poll it.
        for (const auto& account : device.env->vaultListStates->internetAccountListState.value())
            if (account->name == name) return account.account;
        return nullptr;
    }
    // The account's code card, unfolded in the window.
    TotpCard* codeCard(const QString& name) {
        ElementStoryServices services;
        auto deps = accountTileDependencies(device.env, window->services(), services,
                                            [](const QString&) { return AccessLevel::OwnerAccess; });
        auto* content = new InternetAccountTileContent(account(name), std::move(deps), accountTileWidgets(device.env),
                                                       window->navigator().currentPage());
        // Sized and shown so that the card's button can take a real mouse click.
        content->resize(600, 500);
        content->show();
        // Null if the tile has no code card; the caller checks for it.
        return dynamic_cast<TotpCard*>(content->card(AccountCardKind::totp));
    }
};

// Adds a key to a new account through "Add a field" and the set-up page; the key is typed, or
// pasted when it is a whole link.
void addAccountWithKey(DeviceFixture& f, const QString& name, const QString& typed) {
    auto* creation = new InternetAccountCreationScreen(f.dependencies());
    f.window->navigator().push(creation);
    settle();
    auto* form = creation->form();
    QTest::keyClicks(form->titleField(), name);
    // The row must start hidden, because its appearing is what later tells that the key has
    // arrived.
    EXPECT_TRUE(form->totpRow()->isHidden());
    // The entry is found by its enum value, so the menu must keep its actions in the order of the
    // enum.
    QAction* addKey = form->addFieldButton()->menu()->actions().at(static_cast<int>(AccountFormAddEntry::totp));
    ASSERT_TRUE(addKey->isVisible());
    addKey->trigger();
    NewTotpScanScreen* page = nullptr;
    // The page opens through the event loop, so it is polled for; the condition also stores the
    // pointer used below.
    ASSERT_TRUE(spinUntil([&] { return (page = f.current<NewTotpScanScreen>()) != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget(), page->keyField());
    EXPECT_FALSE(page->scanButton()->isEnabled());
    // Key by key, the letters of a link would be taken for letters of a key; only an insertion in
    // one go is seen as a link.
    if (typed.startsWith(QStringLiteral("otpauth:"))) {
        page->keyField()->insert(typed);  // what a paste does
    } else {
        QTest::keyClicks(page->keyField(), typed);
    }
    QTest::mouseClick(page->validateButton(), Qt::LeftButton);
    // Both are needed: the same creation page on top again, and its key row filled in by the
    // set-up.
    ASSERT_TRUE(spinUntil(
        [&] { return f.current<InternetAccountCreationScreen>() == creation && !form->totpRow()->isHidden(); }));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The save ends by closing the account pages, after the account is in the list: the next
    // creation page must not be pushed before.
    ASSERT_TRUE(
        spinUntil([&] { return f.account(name) != nullptr && f.current<InternetAccountCreationScreen>() == nullptr; }));
}

TEST(NewTotpScanPage, AKeyAddedThroughThePageGivesTheIndependentCodesOnTheCard) {
    DeviceFixture f;
    for (const auto& c : oathCases()) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromUtf8(c.key);
        // Keys with the default settings are typed; as soon as one setting is given, the whole
        // set-up goes in as a link.
        const bool plain = !c.algorithm && !c.digits && !c.period;
        if (plain) {
            // Typed with the blanks and dashes a website shows it with.
            QString spaced;
            // "JBFHX9CSUMMI2IFV" is typed as "JBSW-Y3DP-EHPK-3PXP"; testing i first avoids a dash
            // at the start.
            for (int i = 0; i < key.size(); ++i) spaced += (i && i % 4 == 0 ? QStringLiteral("-") : QString()) + key[i];
            addAccountWithKey(f, QString::fromUtf8(c.name), spaced);
        } else {
            QString link = QStringLiteral("otpauth://totp/ACME:alice?secret=") + key;
            // Only the settings the case has are written, so the saved account can be checked for
            // leaving the others unset.
            if (c.algorithm) link += QStringLiteral("&algorithm=") + *c.algorithm;
            if (c.digits) link += QStringLiteral("&digits=") + QString::number(*c.digits);
            if (c.period) link += QStringLiteral("&period=") + QString::number(*c.period);
            addAccountWithKey(f, QString::fromUtf8(c.name), link);
        }
        // A failed ASSERT in the helper ends only the helper, so the test has to stop itself
        // before using an account that may not exist.
        if (::testing::Test::HasFatalFailure()) return;
        const auto account = f.account(QString::fromUtf8(c.name));
        ASSERT_TRUE(account->totp);
        // Defaults are not filled in, and a lower-case key is saved in lower case.
        EXPECT_EQ(*account->totp, (TotpUrlDescriptor{key, c.algorithm, c.digits, c.period}));

        // Set once the account is saved, and it may go back: the case at 2000000000 is followed by
        // one at 1768467610.
        f.network.clock->set(instant(c.at));
        auto* card = f.codeCard(account->name);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card->generateButton(), Qt::LeftButton);
        // Compared as text, because a code such as "014044" must keep its leading zero.
        EXPECT_EQ(card->viewModel().code(), QString::fromUtf8(c.code));
        EXPECT_EQ(card->shownCode(), groupedTotpCode(QString::fromUtf8(c.code)));
        const std::int64_t period = c.period.value_or(30);
        // At 1768467610 a 30-second window is 10 seconds old, so 30 - 10 + 1 gives 21; with a
        // period of 60 it is 51. At 59 seconds only 2 are shown.
        EXPECT_EQ(card->viewModel().countdownSeconds(), period - c.at % period + 1);
        if (c.nextCode) {
            // When the window closes, the next window's code for a whole period.
            const auto left = std::chrono::seconds(period - c.at % period);
            // 20 seconds for the common key, 50 for the 60-second period: this lands exactly on
            // the start of the next window, where the countdown begins again at 31 or 61.
            f.network.timers->advance(left);
            EXPECT_EQ(card->viewModel().code(), QString::fromUtf8(c.nextCode));
            EXPECT_EQ(card->viewModel().countdownSeconds(), period + 1);
        }
    }
}

TEST(NewTotpScanPage, ARefusedKeyStaysOnThePageWithItsReasonAndBackKeepsTheForm) {
    DeviceFixture f;
    auto* creation = new InternetAccountCreationScreen(f.dependencies());
    f.window->navigator().push(creation);
    settle();
    auto* form = creation->form();
    // Opens the set-up with an untouched form, since nothing is saved in this test.
    form->addFieldButton()->menu()->actions().at(static_cast<int>(AccountFormAddEntry::totp))->trigger();
    NewTotpScanScreen* page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = f.current<NewTotpScanScreen>()) != nullptr; }));
    struct Step {
        const char* typed;
        const char* error;
    };
    for (const Step& step : std::vector<Step>{
             {"", "This field is required"},
             {"JBSWY3DPEHPK3PX8", "This key is not valid: it may hold only the letters A to Z and the digits 2 to 7"},
         }) {
        SCOPED_TRACE(step.typed);
        // Each step starts from an empty field, so the key refused before does not run into the
        // next one.
        page->keyField()->clear();
        QTest::keyClicks(page->keyField(), QString::fromUtf8(step.typed));
        // Return in the field has to validate just as the button does.
        QTest::keyClick(page->keyField(), Qt::Key_Return);
        settle();
        // The same page object is still on top, so it was neither left nor opened anew.
        EXPECT_EQ(f.current<NewTotpScanScreen>(), page);
        EXPECT_FALSE(page->errorLabel()->isHidden());
        EXPECT_EQ(page->errorLabel()->text(), QString::fromUtf8(step.error));
    }
    // Typing again clears the reason.
    QTest::keyClick(page->keyField(), Qt::Key_Backspace);
    EXPECT_TRUE(page->errorLabel()->isHidden());
    {
        // The language changes while the page is open, so the reason has to be worded when it is
        // shown.
        LanguageGuard french(Language::fr);
        page->keyField()->clear();
        // Nine characters, all from the alphabet, so the length is the only thing wrong.
        QTest::keyClicks(page->keyField(), QStringLiteral("JBSWY3DPE"));
        page->viewModel().validate();
        EXPECT_EQ(page->errorLabel()->text(),
                  QStringLiteral("Cette clé n'est pas valide\u00a0: il y manque un caractère ou il y en a un de trop"));
    }
    // Back: no key, and the form offers the set-up again.
    QTest::mouseClick(page->backControl(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return f.current<InternetAccountCreationScreen>() == creation; }));
    EXPECT_TRUE(form->totpRow()->isHidden());
    // The hidden row alone would not prove it: the form's own state must hold no key either.
    EXPECT_FALSE(creation->formViewModel().state().totp);
}

}  // namespace new_totp_scan_test
}  // namespace
}  // namespace kelvaro
