// The payments tab over simulated devices: a card and an IBAN created through their pages,
// revealed and copied from their tiles, edited, deleted through their menus, and each step
// seen on a second device of the same vault.
#include "gui/pages/payments/payment_screens.h"
#include "gui/pages/payments/payment_tile_content.h"
#include "gui/pages/payments/payments_view.h"
#include "gui/pages/payments/payments_wiring.h"

#include "gui/controls/buttons.h"
#include "gui/controls/menu_entries.h"
#include "gui/theme/kelvaro_theme_data.h"
#include "gui/controls/search_footer.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/gui_test_support.h"
#include "gui/pages/account_tile/card_parts.h"
#include "gui/pages/element_services_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/pages/paired_devices.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {
namespace payments_on_devices_test {

class HomePage final : public Page {};

struct TwoDevices : PairedDevices {
    std::unique_ptr<TestWindow> window;
    QPointer<PaymentsView> view;
    std::vector<std::pair<QString, bool>> copies;  // text, sensitive

    TwoDevices() {
        const WindowServices shown;
        PaymentsServices services;
        services.environment = phone.env;
        services.window = shown;
        services.timers = network.timers.get();
        services.elementServices.copy = [this](QString text, bool sensitive, bool) -> QCoro::Task<void> {
            copies.emplace_back(std::move(text), sensitive);
            co_return;
        };
        services.elementServices = completeElementServices(services.elementServices);
        services.backToVaultScreen = [this] { window->navigator().popToRoot(); };
        window = std::make_unique<TestWindow>(
            [this, services] {
                auto* page = new HomePage();
                auto* column = new QVBoxLayout(page);
                column->setContentsMargins(0, 0, 0, 0);
                view = makePaymentsView(services, page);
                column->addWidget(view);
                return page;
            },
            nullptr, shown);
    }

    template <typename P>
    P* current() {
        return dynamic_cast<P*>(window->navigator().currentPage());
    }
    void addFromMenu(int entry) {
        QTest::mouseClick(view->footer()->addButton(), Qt::LeftButton);
        ASSERT_TRUE(view->footer()->addMenu() && view->footer()->addMenu()->isVisible());
        const auto buttons = view->footer()->addMenu()->findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), 2);
        QTest::mouseClick(buttons.at(entry), Qt::LeftButton);
    }
    int rows() { return view->list()->rowCount(); }
    bool listed(const QString& name) { return view->list()->rowOf(name).has_value(); }
    // Presses a row's header or its menu button as the mouse would.
    void press(const QString& name, bool menu) {
        const auto row = view->list()->rowOf(name);
        ASSERT_TRUE(row);
        const auto g = view->list()->geometryOf(*row);
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, menu ? g.menu.center() : g.header.center());
    }
    // The content of the expanded tile when it shows this element.
    PaymentTileContent* expanded(const QString& name) {
        PaymentTile* tile = view->list()->expandedTile();
        if (!tile || tile->element()->name() != name) return nullptr;
        return dynamic_cast<PaymentTileContent*>(tile->content());
    }
    void menuEntry(const QString& name, const QString& entry) {
        press(name, true);
        ASSERT_TRUE(view->openMenu());
        for (auto* action : view->openMenu()->actions())
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        FAIL() << "no menu entry " << entry.toStdString();
    }
    void confirmDeletion() {
        ConfirmationDialog* dialog = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (dialog = dynamic_cast<ConfirmationDialog*>(window->dialogs().top())); }));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }
    bool toastShown(const QString& text) {
        return spinUntil([&] {
            const auto texts = toastTexts(*window->app);
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        });
    }
};

TEST(PaymentsOnDevices, ACardIsCreatedCopiedEditedAndDeletedAndTheOtherDeviceFollows) {
    TwoDevices f;
    ASSERT_TRUE(f.view);
    EXPECT_FALSE(f.view->safetyHint()->isHidden());
    EXPECT_EQ(f.view->shownArea(), f.view->firstElementButton());
    QTest::mouseClick(f.view->firstElementButton(), Qt::LeftButton);
    EXPECT_TRUE(f.view->viewModel().addMenuOpen().value());
    QTest::mouseClick(f.view->footer()->addButton(), Qt::LeftButton);  // closes it again

    f.addFromMenu(0);
    auto* creation = f.current<CreditCardCreationScreen>();
    ASSERT_NE(creation, nullptr);
    auto* form = creation->form();
    QTest::keyClicks(form->title().field, QStringLiteral("Visa"));
    QTest::keyClick(form->title().field, Qt::Key_Return);  // next field, no submission
    QTest::keyClicks(form->number().field, QStringLiteral("49701012345678901234"));
    EXPECT_EQ(form->number().field->text(), QStringLiteral("4970 1012 3456 7890 123"));  // 19 digits at most
    form->number().field->clear();
    QTest::keyClicks(form->number().field, QStringLiteral("4970-1012 3456 7890"));
    EXPECT_EQ(form->number().field->text(), QStringLiteral("4970 1012 3456 7890"));
    QTest::keyClicks(form->name().field, QStringLiteral("m doe"));
    EXPECT_EQ(form->name().field->text(), QStringLiteral("M DOE"));
    QTest::keyClicks(form->expiry().field, QStringLiteral("12"));
    EXPECT_EQ(form->expiry().field->text(), QStringLiteral("12/"));
    QTest::keyClicks(form->expiry().field, QStringLiteral("28"));
    QTest::keyClicks(form->cvv().field, QStringLiteral("12"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->cvv().error->text(), QStringLiteral("Invalid format"));
    EXPECT_FALSE(form->cvv().error->isHidden());
    QTest::keyClicks(form->cvv().field, QStringLiteral("3"));
    QTest::keyClick(form->postalCode(), Qt::Key_Return);  // the last field submits

    ASSERT_TRUE(spinUntil([&] { return f.current<HomePage>() && f.rows() == 1; }));
    EXPECT_TRUE(f.toastShown(QStringLiteral("Credit card saved")));
    const auto cards = f.phone.env->vaultListStates->creditCardListState.value();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards.front()->cardNumber, QStringLiteral("4970101234567890"));
    EXPECT_EQ(cards.front()->nameOnCard, QStringLiteral("M DOE"));
    EXPECT_EQ(cards.front()->expiryDate, DateTime::local(2028, 12, 1));
    ASSERT_EQ(f.laptopLists().creditCardListState.value().size(), 1u);
    EXPECT_EQ(f.laptopLists().creditCardListState.value().front()->cardNumber, QStringLiteral("4970101234567890"));

    // The tile opens masked; the eye reveals the number grouped; the copy is the stored number.
    f.press("Visa", false);
    PaymentTileContent* content = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (content = f.expanded("Visa")) != nullptr; }));
    EXPECT_NE(dynamic_cast<CreditCardTileContent*>(content), nullptr);
    EXPECT_EQ(content->value(0)->fullText(), QStringLiteral("**** **** **** 7890"));
    content->cards().at(0)->findChild<ObscureTextButton*>()->click();
    EXPECT_EQ(content->value(0)->fullText(), QStringLiteral("4970 1012 3456 7890"));
    EXPECT_EQ(content->value(2)->fullText(), QStringLiteral("***"));
    const auto buttons = content->cards().at(0)->findChildren<QToolButton*>();
    QTest::mouseClick(buttons.back(), Qt::LeftButton);  // the copy button comes last
    ASSERT_TRUE(spinUntil([&] { return !f.copies.empty(); }));
    EXPECT_EQ(f.copies.front(), std::make_pair(QStringLiteral("4970101234567890"), true));
    EXPECT_TRUE(f.toastShown(QStringLiteral("Card number copied to clipboard")));

    // The tile's menu: edit, then delete, and only the deletion in red.
    f.press("Visa", true);
    ASSERT_TRUE(f.view->openMenu());
    QStringList entries;
    for (auto* action : f.view->openMenu()->actions())
        if (!action->isSeparator())
            entries << action->text() + (menuEntryColour(action) == KelvaroColors::error ? " (red)" : "");
    EXPECT_EQ(entries, QStringList({"Edit", "Delete (red)"}));
    f.view->openMenu()->close();

    // Edition: the stored digits ungrouped, Enter submits, the change reaches the laptop.
    f.menuEntry("Visa", "Edit");
    auto* edition = f.current<CreditCardEditionScreen>();
    ASSERT_NE(edition, nullptr);
    EXPECT_EQ(edition->form()->number().field->text(), QStringLiteral("4970101234567890"));
    EXPECT_EQ(edition->form()->expiry().field->text(), QStringLiteral("12/28"));
    edition->form()->title().field->setText(QStringLiteral("Visa Premier"));
    QTest::keyClick(edition->form()->title().field, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return f.current<HomePage>() && f.listed("Visa Premier"); }));
    EXPECT_EQ(f.laptopLists().creditCardListState.value().front()->cardTitle, QStringLiteral("Visa Premier"));

    f.menuEntry("Visa Premier", "Delete");
    f.confirmDeletion();
    ASSERT_TRUE(spinUntil([&] { return f.rows() == 0; }));
    EXPECT_TRUE(f.toastShown(QStringLiteral("Credit card deleted")));
    EXPECT_TRUE(f.laptopLists().creditCardListState.value().empty());
}

TEST(PaymentsOnDevices, AnIbanIsCreatedCopiedEditedAndDeletedAndTheOtherDeviceFollows) {
    TwoDevices f;
    f.addFromMenu(1);
    auto* creation = f.current<IbanCreationScreen>();
    ASSERT_NE(creation, nullptr);
    auto* form = creation->form();
    QTest::keyClicks(form->title().field, QStringLiteral("Bank"));
    QTest::keyClicks(form->number().field, QStringLiteral("fr76 3000 6000 0112 3456 7890 189"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(form->number().error->text(), QStringLiteral("Invalid characters"));
    form->number().field->setText(QStringLiteral("FR76 3000 6000 0112 3456 7890 189"));
    QTest::keyClicks(form->bic().field, QStringLiteral("BNPAFRPP "));
    QTest::keyClicks(form->holderName(), QStringLiteral("m doe"));
    QTest::keyClick(form->holderName(), Qt::Key_Return);

    ASSERT_TRUE(spinUntil([&] { return f.current<HomePage>() && f.rows() == 1; }));
    EXPECT_TRUE(f.toastShown(QStringLiteral("IBAN created")));
    const auto ibans = f.laptopLists().ibanListState.value();
    ASSERT_EQ(ibans.size(), 1u);
    EXPECT_EQ(ibans.front()->ibanNumber, QStringLiteral("FR7630006000011234567890189"));
    EXPECT_EQ(ibans.front()->bic, QStringLiteral("BNPAFRPP"));
    EXPECT_EQ(ibans.front()->holderName, QStringLiteral("M DOE"));

    f.press("Bank", false);
    PaymentTileContent* content = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (content = f.expanded("Bank")) != nullptr; }));
    EXPECT_NE(dynamic_cast<IbanTileContent*>(content), nullptr);
    ASSERT_EQ(content->cards().size(), 3u);
    EXPECT_EQ(content->value(0)->fullText(), QString(33, QLatin1Char('*')));
    EXPECT_EQ(content->value(1)->fullText(), QStringLiteral("BNPAFRPP"));
    QTest::mouseClick(content->cards().at(0)->findChildren<QToolButton*>().back(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !f.copies.empty(); }));
    EXPECT_EQ(f.copies.front(), std::make_pair(QStringLiteral("FR7630006000011234567890189"), true));

    f.menuEntry("Bank", "Edit");
    auto* edition = f.current<IbanEditionScreen>();
    ASSERT_NE(edition, nullptr);
    edition->form()->bic().field->clear();
    QTest::mouseClick(edition->form()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return f.current<HomePage>() != nullptr; }));
    EXPECT_TRUE(f.toastShown(QStringLiteral("IBAN saved")));
    EXPECT_TRUE(f.laptopLists().ibanListState.value().front()->bic.isEmpty());

    f.menuEntry("Bank", "Delete");
    f.confirmDeletion();
    ASSERT_TRUE(spinUntil([&] { return f.rows() == 0; }));
    EXPECT_TRUE(f.toastShown(QStringLiteral("IBAN deleted")));
    EXPECT_TRUE(f.laptopLists().ibanListState.value().empty());
}

}  // namespace payments_on_devices_test
}  // namespace
}  // namespace kelvaro::testing
