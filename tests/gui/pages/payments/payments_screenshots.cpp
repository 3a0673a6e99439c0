// The payments tab and the card and IBAN pages in each of their states, as the screenshot
// program shows them.
#include "gui/pages/payments/payment_screens.h"
#include "gui/pages/payments/payment_tile_content.h"
#include "gui/pages/payments/payments_view.h"
#include "gui/screenshots/screenshot_registry.h"

#include "gui/controls/buttons.h"
#include "gui/dialogs/common_dialogs.h"
#include "gui/frame/app.h"
#include "gui/gui_test_support.h"
#include "gui/pages/pages_test_support.h"
#include "gui/screenshots/screenshot_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvaro {
namespace {
namespace payments_screenshots {

std::shared_ptr<const CreditCardState> sampleCard() {
    return std::make_shared<const CreditCardState>(
        CreditCardState::Fields{.id = QStringLiteral("c1"),
                                .cardTitle = QStringLiteral("Visa Premier"),
                                .cardNumber = QStringLiteral("4970101234567890"),
                                .nameOnCard = QStringLiteral("M DUPONT JEAN"),
                                .expiryDate = DateTime::local(2028, 12, 1),
                                .cvv = QStringLiteral("123"),
                                .postalCode = QStringLiteral("75001")});
}

std::shared_ptr<const IbanState> sampleIban() {
    return std::make_shared<const IbanState>(
        IbanState::Fields{.id = QStringLiteral("i1"),
                          .ibanTitle = QStringLiteral("Compte joint"),
                          .ibanNumber = QStringLiteral("FR7630006000011234567890189"),
                          .bic = QStringLiteral("BNPAFRPP"),
                          .holderName = QStringLiteral("M DUPONT JEAN")});
}

// What the tab reads, kept as long as the window.
struct Sources {
    Observable<std::vector<PaymentPtr>> filtered{{}};
    Observable<QString> search{QString()};
    Observable<std::optional<CurrentVault>> vault{CurrentVault{1, false}};
};

struct Shown {
    std::unique_ptr<App> app;
    PaymentsView* view = nullptr;
};

Shown paymentsTab(std::vector<PaymentPtr> rows, QString search, bool pro) {
    auto sources = std::make_shared<Sources>();
    sources->filtered.setValue(std::move(rows));
    sources->search.setValue(std::move(search));
    sources->vault.setValue(CurrentVault{1, pro});
    Shown shown;
    shown.app = screenshotWindow();
    PaymentsViewModel::Dependencies d;
    d.filtered = &sources->filtered;
    d.search = &sources->search;
    d.currentVault = &sources->vault;
    auto* page = new Page();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    shown.view = new PaymentsView(
        std::move(d), [](PaymentPtr element) -> QWidget* { return new PaymentTileContent(element, {}); }, page);
    column->addWidget(shown.view);
    QObject::connect(page, &QObject::destroyed, [sources] {});
    shown.app->navigator().push(page);
    testing::settle();
    return shown;
}

const ScreenshotRegistration emptyTab(QStringLiteral("payments-empty"), [] {
    auto shown = paymentsTab({}, {}, false);
    shown.view->safetyHint()->toggle();
    // Once the answer has faded in.
    testing::spinUntil([&] { return shown.view->safetyHint()->answer()->graphicsEffect() == nullptr; });
    return std::move(shown.app);
});

const ScreenshotRegistration addMenu(QStringLiteral("payments-add-menu"), [] {
    auto shown = paymentsTab({}, {}, false);
    // Opened once the window has its size, as a press would.
    QTimer::singleShot(0, shown.view, [view = shown.view] { view->firstElementButton()->click(); });
    return std::move(shown.app);
});

const ScreenshotRegistration listWithCard(QStringLiteral("payments-card-revealed"), [] {
    auto shown = paymentsTab({sampleCard(), sampleIban()}, {}, false);
    shown.view->viewModel().onTileTapped(QStringLiteral("c1"));
    testing::settle();
    if (auto* tile = shown.view->list()->expandedTile())
        if (auto* content = dynamic_cast<PaymentTileContent*>(tile->content()))
            content->viewModel().hidden(0).setValue(false);
    return std::move(shown.app);
});

const ScreenshotRegistration proListWithIban(QStringLiteral("payments-pro-iban"), [] {
    auto shown = paymentsTab({sampleCard(), sampleIban()}, {}, true);
    shown.view->viewModel().onTileTapped(QStringLiteral("i1"));
    testing::settle();
    return std::move(shown.app);
});

const ScreenshotRegistration noMatch(QStringLiteral("payments-no-match"),
                                     [] { return std::move(paymentsTab({}, QStringLiteral("amex"), true).app); });

const ScreenshotRegistration menu(QStringLiteral("payments-tile-menu"), [] {
    auto shown = paymentsTab({sampleCard(), sampleIban()}, {}, true);
    // Once the window has its size.
    QTimer::singleShot(0, shown.view, [view = shown.view] {
        QTimer::singleShot(0, view, [view] {
            PaymentListView* list = view->list();
            view->openTileMenu(*list->element(0), list->viewport()->mapToGlobal(list->geometryOf(0).menu.bottomLeft()));
        });
    });
    return std::move(shown.app);
});

const ScreenshotRegistration deletion(QStringLiteral("payments-delete-confirmation"), [] {
    auto shown = paymentsTab({sampleCard()}, {}, true);
    ConfirmationOptions options;
    options.confirmRole = "danger";
    shown.app->navigator().dialogs().show(new ConfirmationDialog([] { return qtTrId("dialog_cancel"); },
                                                                 [] { return qtTrId("payment_delete_confirm"); },
                                                                 [] { return qtTrId("dialog_delete"); }, options));
    testing::settle();
    return std::move(shown.app);
});

PaymentScreenDependencies pageDependencies() {
    PaymentScreenDependencies d;
    d.creditCard = [](const QString&) { return sampleCard(); };
    d.iban = [](const QString&) { return sampleIban(); };
    return d;
}

template <typename Screen>
std::unique_ptr<App> showPage(Screen* screen, std::function<void(Screen&)> prepare = {}) {
    auto app = screenshotWindow();
    app->navigator().push(screen);
    testing::settle();
    if (prepare) prepare(*screen);
    testing::settle();
    return app;
}

const ScreenshotRegistration cardNew(QStringLiteral("payments-card-new"),
                                     [] { return showPage(new CreditCardCreationScreen(pageDependencies())); });

const ScreenshotRegistration cardRefused(QStringLiteral("payments-card-new-refused"), [] {
    return showPage<CreditCardCreationScreen>(new CreditCardCreationScreen(pageDependencies()), [](auto& screen) {
        screen.form()->number().field->setText(QStringLiteral("1234 5678 901"));
        screen.form()->expiry().field->setText(QStringLiteral("13/28"));
        screen.form()->cvv().field->setText(QStringLiteral("12"));
        screen.form()->saveButton()->click();
    });
});

const ScreenshotRegistration cardEdition(QStringLiteral("payments-card-edition"), [] {
    return showPage(new CreditCardEditionScreen(pageDependencies(), QStringLiteral("c1")));
});

const ScreenshotRegistration ibanNew(QStringLiteral("payments-iban-new-refused"), [] {
    return showPage<IbanCreationScreen>(new IbanCreationScreen(pageDependencies()), [](auto& screen) {
        screen.form()->number().field->setText(QStringLiteral("FR76 3000 6000 0112 3456 7890 188"));
        screen.form()->bic().field->setText(QStringLiteral("12"));
        screen.form()->saveButton()->click();
    });
});

const ScreenshotRegistration ibanEdition(QStringLiteral("payments-iban-edition"), [] {
    return showPage(new IbanEditionScreen(pageDependencies(), QStringLiteral("i1")));
});

}  // namespace payments_screenshots
}  // namespace
}  // namespace kelvaro
