// The account pages in a window over a simulated device: an account created through the
// creation page (a website suggestion, the generator, an address) and then edited through the
// edition page, the vault checked after each; the form's keyboard and validation.
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "gui/pages/account_form/account_form_adapters.h"
#include "gui/pages/account_form/internet_account_form.h"
#include "gui/pages/generator/password_generator.h"

#include "business_logic/business_state/state_roots/state_roots.h"
#include "business_logic/business_to_ui_model/lists/vault_list_states.h"
#include "business_logic/business_to_ui_model/websites/website_list_state.h"
#include "gui/controls/buttons.h"
#include "gui/controls/panels.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "support/simulated_device.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {
namespace account_form_widgets_test {

using namespace testing;

// The page under the form pages, standing for the vault screen.
class HomePage final : public Page {};

struct DeviceFixture {
    SimulatedNetwork network;
    SimulatedDevice device{network};
    std::shared_ptr<PersoVaultOrchestrator> vault;
    std::unique_ptr<TestWindow> window;
    std::vector<std::pair<QString, bool>> copies;  // text, sensitive

    DeviceFixture() {
        vault = device.createVault(QStringLiteral("Perso"), QStringLiteral("pw-1"));
        runTask(vault->synchro().launchDeviceSynchro());
        device.env->roots->setCurrentVault(vault->publicDescription().index, false);
        runTask(device.env->websiteListState->initWWebsiteList());
        window = std::make_unique<TestWindow>([] { return new HomePage(); });
        window->app->activateWindow();
    }

    InternetAccountScreenDependencies dependencies() {
        AccountFormServices services;
        services.environment = device.env;
        services.window = window->services();
        services.timers = network.timers.get();
        services.clipboard.copy = [this](QString text, bool sensitive, bool) -> QCoro::Task<void> {
            copies.emplace_back(std::move(text), sensitive);
            co_return;
        };
        return internetAccountScreenDependencies(services);
    }
    template <typename P>
    P* current() {
        return dynamic_cast<P*>(window->navigator().currentPage());
    }
    InternetAccountList accounts() { return device.env->vaultListStates->internetAccountListState.value(); }
};

QPushButton* buttonLabelled(const std::vector<QPushButton*>& buttons, const QString& text) {
    for (auto* button : buttons)
        if (button->text() == text) return button;
    return nullptr;
}

TEST(AccountFormPages, CreateThenEditAnAccountOnADevice) {
    DeviceFixture f;
    auto* creation = new InternetAccountCreationScreen(f.dependencies());
    f.window->navigator().push(creation);
    settle();
    auto* form = creation->form();
    EXPECT_EQ(QApplication::focusWidget(), form->titleField());
    // The vault has only its root folder: no folder field.
    EXPECT_TRUE(form->folderField()->isHidden());

    // Saving the empty form says what is missing and creates nothing.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->titleError()->text(), QStringLiteral("This field is required"));
    EXPECT_FALSE(form->titleError()->isHidden());

    // A website suggestion gives the title and the first address.
    QTest::keyClicks(form->titleField(), QStringLiteral("netfl"));
    auto* netflix = buttonLabelled(form->websiteButtons(), QStringLiteral("Netflix"));
    ASSERT_NE(netflix, nullptr);
    QTest::mouseClick(netflix, Qt::LeftButton);
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("Netflix"));
    EXPECT_TRUE(form->titleError()->isHidden());
    ASSERT_EQ(form->urlRows().size(), 1u);
    EXPECT_EQ(form->urlRows().front().field->text(), QStringLiteral("https://www.netflix.com/login"));

    // Enter moves on from field to field on the creation page.
    QTest::keyClick(form->titleField(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->loginField());
    QTest::keyClicks(form->loginField(), QStringLiteral("me@mail.test"));
    EXPECT_TRUE(form->suggestionBlock()->isHidden());
    QTest::keyClick(form->loginField(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->passwordField());
    // The estimator's advice on the empty password shows while the field has the focus.
    EXPECT_FALSE(form->suggestionBlock()->isHidden());
    EXPECT_TRUE(form->suggestionLines()->text().startsWith(QStringLiteral("- ")));

    // The generator: its proposal lands in the field, in clear, and is copied as a secret.
    QTest::mouseClick(form->generatorButton(), Qt::LeftButton);
    PasswordGenerator* sheet = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (sheet = dynamic_cast<PasswordGenerator*>(f.window->dialogs().top())); }));
    const QString generated = sheet->proposalLabel(GeneratorProposal::withSpecialCharacters)->text();
    QTest::mouseClick(sheet->row(GeneratorProposal::withSpecialCharacters), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return form->passwordField()->text() == generated; }));
    EXPECT_EQ(form->passwordField()->echoMode(), QLineEdit::Normal);
    settle();
    EXPECT_EQ(f.copies, (std::vector<std::pair<QString, bool>>{{generated, true}}));

    // A second address and a note, then "Save".
    form->addFieldButton()->menu()->actions().at(0)->trigger();
    ASSERT_EQ(form->urlRows().size(), 2u);
    EXPECT_EQ(form->urlRows()[0].label->text(), QStringLiteral("Website address (URL) 1"));
    EXPECT_EQ(form->urlRows()[0].remove, nullptr);
    ASSERT_NE(form->urlRows()[1].remove, nullptr);
    QTest::keyClicks(form->urlRows()[1].field, QStringLiteral("netflix.test"));
    form->addFieldButton()->menu()->actions().at(1)->trigger();
    EXPECT_FALSE(form->noteField()->isHidden());
    EXPECT_FALSE(form->addFieldButton()->menu()->actions().at(1)->isVisible());
    form->noteField()->setPlainText(QStringLiteral("family plan"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    ASSERT_TRUE(spinUntil([&] { return f.current<HomePage>() != nullptr && f.accounts().size() == 1; }));
    EXPECT_EQ(toastTexts(*f.window->app), std::vector<QString>{QStringLiteral("Account created")});
    const auto created = f.accounts().front();
    EXPECT_EQ(created->name, QStringLiteral("Netflix"));
    EXPECT_EQ(created->login, QStringLiteral("me@mail.test"));
    EXPECT_EQ(created->password, generated);
    EXPECT_EQ(created->note, QStringLiteral("family plan"));
    EXPECT_EQ(created->parentID, QStringLiteral("0_0"));
    ASSERT_EQ(created->urls.size(), 2);
    EXPECT_EQ(created->urls[0], QStringLiteral("https://www.netflix.com/login"));
    EXPECT_TRUE(created->urls[1].contains(QStringLiteral("netflix.test")));

    // The edition page shows the account; Enter in the login field saves.
    auto* edition = new InternetAccountEditionScreen(f.dependencies(), created->id);
    f.window->navigator().push(edition);
    settle();
    auto* editForm = edition->form();
    EXPECT_EQ(editForm->titleField()->text(), QStringLiteral("Netflix"));
    EXPECT_EQ(editForm->passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(editForm->websiteButtons().empty());
    ASSERT_EQ(editForm->urlRows().size(), 2u);
    QTest::mouseClick(editForm->urlRows()[1].remove, Qt::LeftButton);
    ASSERT_EQ(editForm->urlRows().size(), 1u);
    EXPECT_EQ(editForm->urlRows()[0].label->text(), QStringLiteral("Website address (URL)"));
    editForm->loginField()->selectAll();
    QTest::keyClicks(editForm->loginField(), QStringLiteral("family@mail.test"));
    QTest::keyClick(editForm->loginField(), Qt::Key_Return);

    ASSERT_TRUE(spinUntil([&] {
        return f.current<HomePage>() != nullptr && f.accounts().size() == 1 &&
               f.accounts().front()->login == QStringLiteral("family@mail.test") &&
               toastTexts(*f.window->app) == std::vector<QString>{QStringLiteral("Account edited")};
    }));
    const auto edited = f.accounts().front();
    EXPECT_EQ(edited->id, created->id);
    EXPECT_EQ(edited->password, generated);
    EXPECT_EQ(edited->urls, QStringList{QStringLiteral("https://www.netflix.com/login")});
    EXPECT_EQ(edited->note, QStringLiteral("family plan"));
}

// A list of websites that arrives after the title was typed (a company's list is asked of its
// server as the vault opens) is offered at once, without another keystroke.
TEST(AccountFormPages, WebsitesThatArriveAfterTheTitleWasTypedAreOfferedAtOnce) {
    DeviceFixture f;
    f.device.env->websiteListState->websiteListState.setValue(nullptr);
    auto* creation = new InternetAccountCreationScreen(f.dependencies());
    f.window->navigator().push(creation);
    settle();
    auto* form = creation->form();
    QTest::keyClicks(form->titleField(), QStringLiteral("netfl"));
    EXPECT_EQ(buttonLabelled(form->websiteButtons(), QStringLiteral("Netflix")), nullptr);

    runTask(f.device.env->websiteListState->initWWebsiteList());
    settle();
    EXPECT_NE(buttonLabelled(form->websiteButtons(), QStringLiteral("Netflix")), nullptr);
    EXPECT_FALSE(form->websiteSuggestionRow()->isHidden());
}

TEST(AccountFormPages, AnAccountThatIsGoneGivesAnEmptyFormWhoseSaveFailsAndStays) {
    DeviceFixture f;
    auto* edition = new InternetAccountEditionScreen(f.dependencies(), QStringLiteral("no-such-account"));
    f.window->navigator().push(edition);
    settle();
    auto* form = edition->form();
    EXPECT_TRUE(form->titleField()->text().isEmpty());
    QTest::keyClicks(form->titleField(), QStringLiteral("Anything"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !toastTexts(*f.window->app).empty(); }));
    EXPECT_EQ(toastTexts(*f.window->app), std::vector<QString>{QStringLiteral("An error occured.")});
    EXPECT_EQ(f.current<InternetAccountEditionScreen>(), edition);
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_TRUE(f.accounts().empty());
}

TEST(AccountFormPages, TheKeyOfALinkShowsMaskedCanBeRevealedAndIsDroppedOnlyAfterTheWarning) {
    DeviceFixture f;
    TotpInitialData link{QStringLiteral("ACME"), QStringLiteral("alice"),
                         TotpUrlDescriptor::fromSecret(QStringLiteral("JBSWY3DPEHPK3PXP"))};
    auto* creation = new InternetAccountCreationScreen(f.dependencies(), link);
    f.window->navigator().push(creation);
    settle();
    auto* form = creation->form();
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("ACME"));
    EXPECT_EQ(form->loginField()->text(), QStringLiteral("alice"));
    EXPECT_TRUE(form->urlRows().empty());
    // No site matches the link's name: no empty band above the title.
    EXPECT_TRUE(form->websiteSuggestionRow()->isHidden());
    ASSERT_FALSE(form->totpRow()->isHidden());
    // Masked at first, one dot a character; its eye shows the key, to check it before saving,
    // and hides it again.
    const QString masked = QStringLiteral("TOTP code - ") + QString(16, QChar(0x2022));
    EXPECT_EQ(form->totpLabel()->text(), masked);
    ASSERT_NE(form->totpRevealButton(), nullptr);
    EXPECT_EQ(form->totpRevealButton()->toolTip(), QStringLiteral("Show TOTP code"));
    QTest::mouseClick(form->totpRevealButton(), Qt::LeftButton);
    EXPECT_EQ(form->totpLabel()->text(), QStringLiteral("TOTP code - JBSWY3DPEHPK3PXP"));
    EXPECT_EQ(form->totpRevealButton()->toolTip(), QStringLiteral("Hide TOTP code"));
    QTest::mouseClick(form->totpRevealButton(), Qt::LeftButton);
    EXPECT_EQ(form->totpLabel()->text(), masked);

    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        QTest::mouseClick(form->totpDeleteButton(), Qt::LeftButton);
        ConfirmationDialog* question = nullptr;
        ASSERT_TRUE(
            spinUntil([&] { return (question = dynamic_cast<ConfirmationDialog*>(f.window->dialogs().top())); }));
        QTest::mouseClick(confirm ? question->confirmButton() : question->cancelButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(form->totpRow()->isHidden(), confirm);
    }
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return f.accounts().size() == 1; }));
    EXPECT_FALSE(f.accounts().front()->totp);
    EXPECT_TRUE(f.accounts().front()->urls.isEmpty());
}

TEST(AccountFormPages, OnTheCreationPageEnterInTheLastFieldSaves) {
    DeviceFixture f;
    auto* creation = new InternetAccountCreationScreen(f.dependencies());
    f.window->navigator().push(creation);
    settle();
    auto* form = creation->form();
    QTest::keyClicks(form->titleField(), QStringLiteral("Forum"));
    QTest::keyClick(form->titleField(), Qt::Key_Return);
    QTest::keyClicks(form->loginField(), QStringLiteral("me@mail.test"));
    ASSERT_EQ(form->urlRows().size(), 1u);
    QLineEdit* address = form->urlRows().front().field;
    QTest::keyClicks(address, QStringLiteral("forum.test"));
    QTest::keyClick(address, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return f.current<HomePage>() != nullptr && f.accounts().size() == 1; }));
    EXPECT_EQ(f.accounts().front()->name, QStringLiteral("Forum"));
    EXPECT_EQ(f.accounts().front()->login, QStringLiteral("me@mail.test"));
}

// The Save bar draws one rule along its top, across the window, while fields lie under it, and
// none once the form is scrolled to its end.
TEST(AccountFormPages, TheSaveBarsRuleShowsOnlyWhileFieldsLieUnderIt) {
    DeviceFixture f;
    auto* creation = new InternetAccountCreationScreen(f.dependencies());
    f.window->navigator().push(creation);
    settle();
    auto* form = creation->form();
    // Enough fields to go past the window's foot.
    form->viewModel().showNote();
    for (int i = 0; i < 4; ++i) form->viewModel().addUrl();
    settle();
    QScrollArea* scroll = form->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    MainActionBar* bar = nullptr;
    for (QWidget* w = form->saveButton(); w && !bar; w = w->parentWidget()) bar = qobject_cast<MainActionBar*>(w);
    ASSERT_NE(bar, nullptr);
    // Rows of the page's picture at the bar's top edge and just under it: how many grey pixels.
    const auto greyAt = [&](int dy) {
        const QImage picture = creation->grab().toImage();
        const int y = bar->mapTo(creation, QPoint(0, 0)).y() + dy;
        int grey = 0;
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == QColor(0xE0, 0xE0, 0xE0)) ++grey;
        return grey;
    };

    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the form fits: nothing lies under the bar";
    EXPECT_TRUE(bar->ruleShown());
    EXPECT_EQ(greyAt(0), bar->width());
    EXPECT_EQ(greyAt(1), 0) << "a second rule under the first";

    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    EXPECT_FALSE(bar->ruleShown());
    EXPECT_EQ(greyAt(0), 0);
    EXPECT_EQ(greyAt(1), 0);
}

// The estimator's advice lies over the fields under the password while it has the focus; however
// many lines it holds, a field under it is covered whole or not at all.
TEST(AccountFormPages, TheAdvicePanelCoversAFieldWholeOrNotAtAll) {
    DeviceFixture f;
    auto* creation = new InternetAccountCreationScreen(f.dependencies());
    f.window->navigator().push(creation);
    settle();
    auto* form = creation->form();
    form->addFieldButton()->menu()->actions().at(0)->trigger();
    form->addFieldButton()->menu()->actions().at(0)->trigger();
    form->addFieldButton()->menu()->actions().at(1)->trigger();
    settle();
    std::vector<QWidget*> fields{form->noteField()};
    for (const auto& row : form->urlRows()) fields.push_back(row.field);
    QWidget* panel = form->suggestionBlock();
    int shapes = 0;
    int lastHeight = -1;
    // Passwords whose advice runs from one to several lines.
    for (const QString password : {QString(), QStringLiteral("password"), QStringLiteral("qwerty"),
                                   QStringLiteral("Jonathan"), QStringLiteral("1984"), QStringLiteral("aaaaaa")}) {
        SCOPED_TRACE(password.toStdString());
        form->passwordField()->setFocus();
        form->passwordField()->selectAll();
        QTest::keyClick(form->passwordField(), Qt::Key_Backspace);
        QTest::keyClicks(form->passwordField(), password);
        f.network.timers->advance(std::chrono::seconds(1));
        settle();
        if (panel->isHidden()) continue;
        const int content = panel->layout()->totalHeightForWidth(panel->width());
        if (content != lastHeight) ++shapes, lastHeight = content;
        const QRect covered(panel->mapTo(form, QPoint(0, 0)), panel->size());
        for (QWidget* field : fields) {
            const QRect at(field->mapTo(form, QPoint(0, 0)), field->size());
            const bool apart = at.bottom() < covered.top() || at.top() > covered.bottom();
            const bool whole = at.top() >= covered.top() && at.bottom() <= covered.bottom();
            EXPECT_TRUE(apart || whole) << "panel " << covered.top() << ".." << covered.bottom() << ", field "
                                        << at.top() << ".." << at.bottom();
        }
    }
    // Advice of more than one length was looked at.
    EXPECT_GE(shapes, 2);
}

}  // namespace account_form_widgets_test
}  // namespace
}  // namespace kelvaro
