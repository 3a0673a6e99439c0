// Every common control on one page, as the screenshot program shows it.
#include "gui/controls/buttons.h"
#include "gui/controls/formatters.h"
#include "gui/controls/loader.h"
#include "gui/controls/panels.h"
#include "gui/controls/password_field.h"
#include "gui/controls/search_footer.h"
#include "gui/controls/strength_display.h"
#include "gui/controls/sync_button.h"
#include "gui/screenshots/screenshot_registry.h"
#include "gui/theme/kelvaro_theme_data.h"

#include "support/fake_clock.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelvaro {
namespace {

// Lays out samples of the common controls on one white page and registers it as the "controls"
// screenshot. controlsGallery builds two columns in a grid, with the search footer below, and puts
// the page in a scroll area that it returns. States that normally follow one another, such as
// those of the sync button, are shown side by side by giving each control its own fixed
// observable. These observables and the fake timers are shared through raw pointers and deleted
// with the page. caption and strengthChip only make styled labels for the columns.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 11px; color: #757575;"));
    return label;
}

// Text and both colours come from DetailedStrengthX for the same strength, so a chip cannot mix
// two levels. The background is written as #AARRGGBB to keep its transparency; the text colour is
// written without alpha.
QLabel* strengthChip(const DetailedStrength& strength, QWidget* parent) {
    auto* label = new QLabel(DetailedStrengthX::description(strength), parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 6px; border-radius: 4px; font-size: 12px;")
                             .arg(DetailedStrengthX::bgColor(strength).name(QColor::HexArgb),
                                  DetailedStrengthX::textColor(strength).name()));
    return label;
}

std::unique_ptr<QWidget> controlsGallery() {
    // Wider than the smallest window: there it scrolls.
    auto frame = std::make_unique<QScrollArea>();
    // Lets the page grow with the viewport, while its minimum size still holds. Without this the
    // scroll area would keep the page at its own size and leave empty space in a large window.
    frame->setWidgetResizable(true);
    frame->setFrameShape(QFrame::NoFrame);
    auto page = std::make_unique<QWidget>();
    // The name ties the white background to this widget alone. A rule without the selector would
    // also reach the controls inside and change their look.
    page->setObjectName(QStringLiteral("gallery"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#gallery { background: white; }"));
    // Values the gallery's controls observe; they live as long as the page.
    auto* obscured = new Observable<bool>(true);
    // One observable per sync state, since a single one could show only one state at a time.
    auto* syncing = new Observable<SyncState>(SyncState::syncing);
    auto* synced = new Observable<SyncState>(SyncState::success);
    auto* failed = new Observable<SyncState>(SyncState::failure);
    auto* notSaved = new Observable<SyncState>(SyncState::notSaved);
    auto* online = new Observable<bool>(true);
    auto* offline = new Observable<bool>(false);
    auto* menuOpen = new Observable<bool>(false);
    // A single factory serves both the password field and the search footer, so delays here move
    // by advance and not by the real clock.
    auto* timers = new testing::FakeTimerFactory();
    // The captured pointers are copied, so the handler works after this function has returned.
    // ~QWidget deletes the child widgets before QObject emits destroyed, so the controls are gone
    // by the time the values they observe are deleted.
    QObject::connect(page.get(), &QObject::destroyed, [=] {
        delete obscured, delete syncing, delete synced, delete failed, delete notSaved, delete online, delete offline;
        delete menuOpen, delete timers;
    });
    // Kept as a plain pointer because it is the parent for the controls while page still owns the
    // widget; ownership moves to the scroll area at the end.
    QWidget* p = page.get();

    auto* outer = new QVBoxLayout(p);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(16, 12, 16, 8);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(8);
    // Stretch 1 gives the spare height to the grid, so the footer added last stays at the bottom
    // with its own height.
    outer->addLayout(grid, 1);

    // Left column: buttons and fields.
    auto* left = new QVBoxLayout();
    left->setSpacing(8);
    grid->addLayout(left, 0, 0);
    auto* vaults = new QHBoxLayout();
    auto* perso = new QPushButton(QStringLiteral("Perso"), p);
    KelvaroThemeData::persoVaultButtonTheme(perso);
    auto* pro = new QPushButton(QStringLiteral("Pro"), p);
    KelvaroThemeData::proVaultButtonTheme(pro);
    vaults->addWidget(perso);
    vaults->addWidget(pro);
    left->addLayout(vaults);

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(new QPushButton(qtTrId("dialog_save").toUpper(), p));
    auto* outlined = new QPushButton(qtTrId("pdf_view_retry"), p);
    KelvaroThemeData::setRole(outlined, "outlined");
    buttons->addWidget(outlined);
    // The menu has one entry, a label function with an action that does nothing.
    buttons->addWidget(new AddFieldButton({{[] { return qtTrId("account_form_note"); }, [] {}}}, p));
    buttons->addWidget(new QRButtonPlaceholder(p));
    // The stretch at the end takes the spare width, so the buttons keep their natural size at the
    // left. The other rows that end in a stretch rely on the same effect.
    buttons->addStretch();
    left->addLayout(buttons);

    // Controls made here without a parent get the page as parent when their row is added to left,
    // which already belongs to the page's layout.
    auto* icons = new QHBoxLayout();
    icons->addWidget(new ClipboardButton(
        QStringLiteral("x"), [] { return qtTrId("account_tile_login_title"); }, false));
    icons->addWidget(new ClipboardButton(
        QStringLiteral("x"), [] { return QStringLiteral("IBAN"); }, true,
        TextFn([] { return QStringLiteral("IBAN"); })));
    icons->addWidget(new ObscureTextButton(*obscured, {}, TextFn([] { return qtTrId("generator_password_label"); })));
    icons->addWidget(new BigIconButton(IconName::chevronLeft, [] {}));
    icons->addWidget(new BigIconButton(IconName::chevronRight, [] {}));
    icons->addStretch();
    left->addLayout(icons);
    // The first row already belongs to left, so the variable can be used again for a second row
    // without losing the first.
    icons = new QHBoxLayout();
    // Four buttons go through the sync states while online. The fifth repeats the success state
    // with the offline observable, so it differs from the second only by the connection.
    icons->addWidget(new SyncButton({}, *syncing, *online));
    icons->addWidget(new SyncButton({}, *synced, *online));
    icons->addWidget(new SyncButton({}, *failed, *online));
    icons->addWidget(new SyncButton({}, *notSaved, *online));
    icons->addWidget(new SyncButton({}, *synced, *offline));
    icons->addWidget(new ProVaultLabel());
    // The four folder icons combine bare and prefixed identifiers, and each of the two flags is
    // set on exactly one of them.
    icons->addWidget(new FolderIcon(QStringLiteral("4"), false, false));
    icons->addWidget(new FolderIcon(QStringLiteral("sv2/0_0"), true, false));
    icons->addWidget(new FolderIcon(QStringLiteral("sv2/4"), false, false));
    icons->addWidget(new FolderIcon(QStringLiteral("4"), false, true));
    icons->addStretch();
    left->addLayout(icons);
    // The program's own words, as the search filters give them.
    auto* choices = new QHBoxLayout();
    // One pass for the checked look and one for the unchecked look, each with its own label.
    for (const bool on : {true, false}) {
        auto* box = new QCheckBox(on ? qtTrId("filter_shared") : qtTrId("filter_not_shared"), p);
        box->setChecked(on);
        choices->addWidget(box);
    }
    for (const bool on : {true, false}) {
        auto* radio = new QRadioButton(on ? qtTrId("filter_internet_account") : qtTrId("filter_secret_code"), p);
        // Radio buttons with the same parent exclude each other by default. With that turned off,
        // each button keeps the state set by the loop, whatever its neighbours do.
        radio->setAutoExclusive(false);
        radio->setChecked(on);
        choices->addWidget(radio);
    }
    choices->addStretch();
    left->addLayout(choices);
    left->addWidget(new TextButtonWithIcon([] {}, [] { return qtTrId("folder_creation_dialog_name"); }, p));

    // The caption names the three fields of the next row, in their order from left to right.
    left->addWidget(caption(QStringList{qtTrId("payment_card_expiry_label"), qtTrId("payment_card_number_label"),
                                        qtTrId("pairing_code_label")}
                                .join(QStringLiteral(" · ")),
                            p));
    auto* fields = new QHBoxLayout();
    auto* expiry = new QLineEdit(p);
    // The formatters are installed before the text is set, here and for the two fields below. The
    // samples are raw characters without separators, so any grouping in the picture comes from the
    // formatters.
    installFormatters(expiry, {expiryDateTextFormatter});
    expiry->setText(QStringLiteral("0927"));
    auto* card = new QLineEdit(p);
    installFormatters(card, {blankSpaceEveryFourDigitsFormatter});
    card->setText(QStringLiteral("4970101234567890"));
    card->setCursorPosition(16);
    auto* code = new QLineEdit(p);
    // installFormatters takes functions of the old and the new value, while the pairing formatter
    // is an object with a format method; the lambda adapts one to the other.
    installFormatters(code, {[](const TextValue& o, const TextValue& n) {
                          return KelvaroFormatters::pairingCodeFormatter().format(o, n);
                      }});
    code->setText(QStringLiteral("ab12cd34ef56gh78ij90kl12"));
    // The stretches 1, 3 and 4 share the width by the length of the content: of 800 px, about 100,
    // 300 and 400.
    fields->addWidget(expiry, 1);
    fields->addWidget(card, 3);
    fields->addWidget(code, 4);
    left->addLayout(fields);

    PasswordField::Options passwordOptions;
    passwordOptions.label = [] { return qtTrId("generator_password_label"); };
    passwordOptions.timers = timers;
    auto* password = new PasswordField(std::move(passwordOptions), p);
    password->field()->setText(QStringLiteral("sunshine2024"));
    // Moves the fake clock one second on, so that a delayed reaction to the text just set is due
    // now and shows in the picture without a real wait. The text must be set first, or no such
    // delay would have started.
    timers->advance(std::chrono::seconds(1));
    left->addWidget(password);
    left->addWidget(new Loader(KelvaroColors::primary, p));
    left->addStretch();

    // Right column: tiles and panels.
    auto* right = new QVBoxLayout();
    right->setSpacing(8);
    grid->addLayout(right, 0, 1);
    // Equal stretches give both columns the same share of the width, whatever they contain.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* title = new QLabel(QStringLiteral("Mail"), p);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    right->addWidget(new TileCard(title, new TileCardTextSubtitle([] { return QStringLiteral("alice@example.com"); }),
                                  [] {},
                                  {new ClipboardButton(
                                      QStringLiteral("x"), [] { return qtTrId("account_tile_login_title"); }, false)}));
    right->addWidget(new AdviceTile(
        KelvaroColors::amber, IconName::warning, Qt::white, [] { return qtTrId("offline_warning_body"); }, Qt::white,
        8));
    // One chip for each colour: red, orange and green. The first two have the same entropic
    // strength, so their difference comes from the other two fields.
    right->addWidget(strengthChip({AggStrength::red, 3, EntropicStrength::medium}, p));
    right->addWidget(strengthChip({AggStrength::orange, 0, EntropicStrength::medium}, p));
    right->addWidget(strengthChip({AggStrength::green, 0, EntropicStrength::strong}, p));
    auto* warningText = new QLabel(qtTrId("exception_forbidden_operation_when_offline"));
    warningText->setWordWrap(true);
    // With word wrap on, the width limit forces a long message onto several lines, so the
    // container is seen around a block of text.
    warningText->setMaximumWidth(300);
    right->addWidget(new WarningContainer(warningText));
    right->addWidget(new OfflineWarning({[] {
                                             return std::optional(CurrentVault{1, true});
                                         },
                                         offline,
                                         [] { return false; },
                                         {}}));
    auto* version = new QHBoxLayout();
    version->addStretch();
    version->addWidget(new VersionLabel(QStringLiteral("6.0.0")));
    right->addLayout(version);
    right->addStretch();

    SearchFooter::Options search;
    search.initialText = QStringLiteral("mail");
    search.searchActive = true;
    // The footer gets a pointer to this observable, which is false, so its add menu is closed. The
    // value is freed only after the page's children, the footer included.
    search.addMenuOpen = menuOpen;
    // The footer is built after the clock was moved, and nothing moves it again, so a delay
    // started here stays pending.
    search.timers = timers;
    outer->addWidget(new SearchFooter(std::move(search), p));
    // setWidget takes ownership, so release avoids a second delete. It comes last because
    // QScrollArea expects the widget to have its layout by then.
    frame->setWidget(page.release());
    return frame;
}

const ScreenshotRegistration gallery(QStringLiteral("controls"), controlsGallery);

}  // namespace
}  // namespace kelvaro
