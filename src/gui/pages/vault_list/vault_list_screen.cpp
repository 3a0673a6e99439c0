/*
 * Draws the home page from the view model's vault list and sends presses back to it. Each change
 * of the view model makes VaultListView drop its tiles and build new ones, then emit rendered, on
 * which the screen links the tab order again. A tile does not know the view model: it gets one
 * callback for its press and one for its delete entry, and these start the view model's
 * coroutines. Tile pointers therefore hold only until the next render.
 */
#include "gui/pages/vault_list/vault_list_screen.h"

#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/icons.h"
#include "gui/controls/menu_entries.h"
#include "gui/controls/panels.h"
#include "gui/controls/popup_menu.h"
#include "gui/frame/readable_width.h"
#include "gui/theme/contrast.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro {

namespace {

// The texts of a vault's button: white on the dark blue, dark on the amber.
QColor buttonTextColour(const VaultPublicDescription& vault) {
    return textColourOn(std::holds_alternative<PersoVaultPublicDescription>(vault) ? KelvaroColors::primary
                                                                                   : KelvaroColors::amber);
}

// The label lies over a push button, so it lets the mouse through; otherwise a click on the text
// would not press the tile. Its style ends with a semicolon because callers append further
// declarations to it.
QLabel* passThroughLabel(QWidget* parent, const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

}  // namespace

VaultTile* VaultTile::make(VaultPublicDescription vault, std::function<void()> onPressed,
                           std::function<void()> onDelete, QWidget* parent) {
    // get_if gives null for any other kind, and the vault is then taken as a pro one. The pointer
    // leads into the by-value parameter, so moving from it leaves the caller's vault alone.
    if (auto* perso = std::get_if<PersoVaultPublicDescription>(&vault))
        return new PersoVaultButton(std::move(*perso), std::move(onPressed), std::move(onDelete), parent);
    return new ProVaultButton(std::get<ProVaultPublicDescription>(std::move(vault)), std::move(onPressed),
                              std::move(onDelete), parent);
}

VaultTile::VaultTile(VaultPublicDescription vault, std::function<void()> onPressed, QWidget* parent)
    : QPushButton(parent), _vault(std::move(vault)) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(45);
    // onPressed is called without a test, so it must hold a function.
    connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
}

void VaultTile::addMenu(QHBoxLayout* row, std::function<void()> onDelete) {
    // As a child of the tile, this button takes the clicks that fall on it, so opening the menu
    // does not also select the vault. The text colour comes from _vault, which the base
    // constructor has set before a subclass calls addMenu.
    _menuButton = new QToolButton(this);
    _menuButton->setText(QStringLiteral("⋮"));
    _menuButton->setCursor(Qt::PointingHandCursor);
    _menuButton->setStyleSheet(
        QStringLiteral(
            "QToolButton { color: %1; background: transparent; border: none; font-size: 20px; padding: 0 6px; }")
            .arg(buttonTextColour(_vault).name()));
    _menu = new QMenu(_menuButton);
    // Its one entry drawn as every row menu's are: the red delete icon before the red word,
    // made again in the language shown.
    retranslate(_menu, [this, onDelete = std::move(onDelete)] {
        // Clearing deletes the old entry, so _delete is set anew each time and a pointer got from
        // deleteAction() must not be kept across a change of language. onDelete is copied, not
        // moved, since the next run needs it again.
        _menu->clear();
        _delete = addMenuEntry(_menu, qtTrId("vault_list_menu_delete"), onDelete, {IconName::trash, true});
    });
    // Under the dots, its right edge on theirs, inside the window.
    connect(_menuButton, &QToolButton::clicked, this, [this] { popupAtButton(_menu, _menuButton); });
    row->addWidget(_menuButton);
}

PersoVaultButton::PersoVaultButton(PersoVaultPublicDescription vault, std::function<void()> onPressed,
                                   std::function<void()> onDelete, QWidget* parent)
    : VaultTile(vault, std::move(onPressed), parent) {
    KelvaroThemeData::persoVaultButtonTheme(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 4, 8, 4);
    row->setSpacing(12);
    // The parameter hides the method vault(), hence this->. The colour needs the variant kept by
    // the base, whereas the parameter is the plain personal description.
    auto* name = passThroughLabel(this, buttonTextColour(this->vault()));
    name->setText(vault.name);
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(name->styleSheet() + QStringLiteral("font-size: 15px;"));
    row->addSpacing(28);  // balances the menu so the name stays centred
    row->addWidget(name, 1);
    addMenu(row, std::move(onDelete));
}

ProVaultButton::ProVaultButton(ProVaultPublicDescription vault, std::function<void()> onPressed,
                               std::function<void()> onDelete, QWidget* parent)
    : VaultTile(vault, std::move(onPressed), parent), _fullEmail(vault.email) {
    KelvaroThemeData::proVaultButtonTheme(this);
    setMinimumHeight(52);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 4, 8, 4);
    row->setSpacing(12);
    const QColor text = buttonTextColour(this->vault());
    auto* label = passThroughLabel(this, text);
    label->setStyleSheet(label->styleSheet() + QStringLiteral("font-weight: 700; font-size: 15px;"));
    bindText(label, [] { return qtTrId("pro_vault_label"); });
    row->addWidget(label);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    auto* company = passThroughLabel(this, text);
    company->setText(vault.config.bankName);
    company->setStyleSheet(company->styleSheet() + QStringLiteral("font-weight: 600;"));
    column->addWidget(company);
    _email = passThroughLabel(this, text);
    _email->setStyleSheet(_email->styleSheet() + QStringLiteral("font-size: 12px;"));
    _email->setMinimumWidth(10);
    // The address must not set the width of the row: with its size hint ignored, a long one is cut
    // instead of widening the tile, and changing the shown text does not ask for another width.
    _email->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(_email);
    row->addLayout(column, 1);
    addMenu(row, std::move(onDelete));
    _elide();
}

QString ProVaultButton::shownEmail() const {
    return _email->text();
}

void ProVaultButton::resizeEvent(QResizeEvent* event) {
    VaultTile::resizeEvent(event);
    _elide();
}

// Cuts from the full address, not from the text on show, so letters come back when the tile grows.
// The width has a floor of 40: a label 10 wide is cut as if it were 40, one 180 wide at 180. It
// runs once at construction and again at each resize.
void ProVaultButton::_elide() {
    const int available = std::max(40, _email->width());
    _email->setText(_email->fontMetrics().elidedText(_fullEmail, Qt::ElideRight, available));
}

// The view model is held by reference and must outlive the view. The first render happens inside
// this constructor, before a caller can connect to rendered, so the owner has to do its own first
// pass.
VaultListView::VaultListView(VaultListViewModel& viewModel, QWidget* parent) : QWidget(parent), _viewModel(viewModel) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    _listLayout = new QVBoxLayout();
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(12);
    column->addLayout(_listLayout);
    _welcome = new QLabel(this);
    _welcome->setAlignment(Qt::AlignCenter);
    _welcome->setWordWrap(true);
    _welcome->setStyleSheet(QStringLiteral("color: #2C5384; font-size: 18px; margin: 24px 0;"));
    bindText(_welcome, [] { return qtTrId("vault_list_welcome"); });
    column->addWidget(_welcome);
    connect(&_viewModel, &VaultListViewModel::changed, this, &VaultListView::_render);
    _render();
}

// Reads the tiles from the layout, in the order of the vaults. Tiles that wait for deletion have
// already left the layout and are not returned.
std::vector<VaultTile*> VaultListView::tiles() const {
    std::vector<VaultTile*> tiles;
    for (int i = 0; i < _listLayout->count(); ++i) {
        if (auto* tile = qobject_cast<VaultTile*>(_listLayout->itemAt(i)->widget())) tiles.push_back(tile);
    }
    return tiles;
}

void VaultListView::_render() {
    // takeAt hands over the layout item but not its widget, so both are disposed of here. The
    // widget goes through deleteLater because a render can be set off from a tile's own click,
    // while that tile is still running its handler.
    while (auto* item = _listLayout->takeAt(0)) {
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const auto& vaults = _viewModel.state().vaults;
    QPointer<VaultListViewModel> model(&_viewModel);
    QWidget* previous = nullptr;
    for (const auto& vault : vaults) {
        auto* tile = VaultTile::make(
            vault,
            [model, vault] {
                if (model) detach(model->onSelectVault(vault, false), QStringLiteral("onSelectVault"));
            },
            [model, vault] {
                if (model) detach(model->onDeleteVaultPressed(vault), QStringLiteral("onDeleteVaultPressed"));
            },
            this);
        _listLayout->addWidget(tile);
        previous = tile;
    }
    _welcome->setVisible(vaults.empty());
    // Sent after the new tiles are in the layout, so that a listener calling tiles() gets the new
    // set.
    emit rendered(previous);
}

VaultListScreen::VaultListScreen(VaultListViewModel::Dependencies dependencies, QString appVersion, QWidget* parent)
    : Page(parent) {
    // A corner button whose page this build does not have is not shown.
    const bool offersExtension = bool(dependencies.showBrowserExtensionSetups);
    const bool offersSettings = bool(dependencies.openSettings);
    // This moves dependencies away, so the two flags above have to be read first.
    _viewModel = new VaultListViewModel(std::move(dependencies), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(48, 72, 48, 24);
    column->setSpacing(16);
    // The biometry-prevention slot under the head shows nothing on this platform.
    _list = new VaultListView(*_viewModel, body);
    column->addWidget(_list);
    _add = new TextButtonWithIcon([this] { _viewModel->onAddVaultPressed(); },
                                  [] { return qtTrId("vault_list_add_vault"); }, body);
    column->addWidget(_add, 0, Qt::AlignHCenter);
    column->addStretch();
    setReadableWidget(scroll, body);
    outer->addWidget(scroll, 1);
    outer->addWidget(new VersionLabel(appVersion, this), 0, Qt::AlignHCenter);

    // The corner belongs to no layout: it floats over the scroll area, and resizeEvent places it.
    _corner = new QWidget(this);
    auto* cornerRow = new QHBoxLayout(_corner);
    cornerRow->setContentsMargins(0, 0, 0, 0);
    cornerRow->setSpacing(0);
    _extension = new BigIconButton(
        IconName::extension, [this] { _viewModel->onBrowserExtensionPressed(); }, _corner);
    bindToolTip(_extension, [] { return qtTrId("vault_list_browser_extension_tooltip"); });
    _settings = new BigIconButton(
        IconName::settings, [this] { _viewModel->onSettingsPressed(); }, _corner);
    bindToolTip(_settings, [] { return qtTrId("vault_list_settings_tooltip"); });
    _extension->setVisible(offersExtension);
    _settings->setVisible(offersSettings);
    cornerRow->addWidget(_extension);
    cornerRow->addWidget(_settings);
    // No layout sizes the corner, so it takes its size here, after the buttons' visibility is
    // settled, as a hidden button takes no room.
    _corner->adjustSize();
    _corner->raise();

    // The keyboard goes in reading order: the corner buttons at the top, each vault and its
    // menu, then "Add a vault".
    const auto chain = [this] {
        // With two vaults the order is extension, settings, first tile, its menu, second tile, its
        // menu, add: seven widgets joined by six setTabOrder calls.
        std::vector<QWidget*> order{_extension, _settings};
        for (auto* tile : _list->tiles()) {
            order.push_back(tile);
            if (tile->menuButton()) order.push_back(tile->menuButton());
        }
        order.push_back(_add);
        for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    };
    connect(_list, &VaultListView::rendered, this, chain);
    // The list rendered once before the connection above existed, so the first chain is made by
    // hand.
    chain();
}

void VaultListScreen::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    // Keeps a gap of 8 at the right and top: on a page 800 wide, a corner 100 wide goes to x =
    // 692.
    _corner->move(width() - _corner->width() - 8, 8);
    _corner->raise();
}

}  // namespace kelvaro
