/*
 * Turns the view-model's list of cards into a column of widgets and keeps the two in step. The
 * view-model's changed signal leads to _render, which rebuilds the column only when the account
 * state, the strength or the card list differs from what was last built, and otherwise just
 * refreshes the password line. User actions go the other way: the cards call the view-model
 * through guarded pointers, and its coroutines run detached under a story name. The strength is
 * held here, not in the view-model, so setAccount has to bring both together.
 */
#include "gui/pages/account_tile/internet_account_tile_content.h"

#include "foundation/async.h"
#include "gui/controls/buttons.h"
#include "gui/controls/formatters.h"
#include "gui/controls/panels.h"
#include "gui/pages/account_tile/card_parts.h"
#include "gui/pages/account_tile/password_advice.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kelvaro {

InternetAccountTileContent::InternetAccountTileContent(ShownInternetAccount account,
                                                       AccountTileDependencies dependencies, AccountTileWidgets widgets,
                                                       QWidget* parent)
    : QWidget(parent), _widgets(std::move(widgets)), _strength(account.strength) {
    _viewModel = new InternetAccountTileViewModel(std::move(account.account), std::move(dependencies), this);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(8, 8, 8, 8);
    _column->setSpacing(6);
    connect(_viewModel, &InternetAccountTileViewModel::changed, this, &InternetAccountTileContent::_render);
    // The view-model was filled before the signal was connected, so the first build is asked for
    // by hand.
    _render();
}

void InternetAccountTileContent::setAccount(const ShownInternetAccount& account) {
    const bool otherStrength = account.strength != _strength;
    // Stored before the view-model is told, because its setAccount emits changed at once and the
    // build reads _strength. A new state and a new strength arriving together thus cost one build,
    // not two.
    _strength = account.strength;
    // A new account state renders the tile; a new strength alone is rendered here.
    if (!_viewModel->setAccount(account.account) && otherStrength) _render();
}

QWidget* InternetAccountTileContent::card(AccountCardKind kind) const {
    // The first match wins: with three addresses, asking for the link kind gives the first one's
    // card. A card that was listed but not built gives null.
    for (const auto& [k, widget] : _cardWidgets)
        if (k == kind) return widget;
    return nullptr;
}

void InternetAccountTileContent::_render() {
    // A rebuild would drop what the cards hold (a one-time code running): only a new account
    // state or strength rebuilds them.
    if (_builtFor != _viewModel->account() || _builtStrength != _strength || _builtCards != _viewModel->cards())
        _build();
    // Showing or hiding the password, or restoring an old one, leaves the three built values
    // equal, so this line alone brings the new text to the card. The pointer is null when no
    // password card is shown.
    if (_passwordSubtitle) _passwordSubtitle->setFullText(_viewModel->passwordSubtitle());
}

void InternetAccountTileContent::_build() {
    while (auto* item = _column->takeAt(0)) {
        // Deletion waits for the event loop, since a rebuild may start inside a handler of one of
        // these widgets. The layout item is a separate object that takeAt hands over, hence its
        // own delete.
        if (auto* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    _cardWidgets.clear();
    // These point into the cards being dropped; _passwordCard sets them again if the new list has
    // a password, and otherwise they must stay null.
    _passwordSubtitle = nullptr;
    _history = nullptr;
    _builtFor = _viewModel->account();
    _builtStrength = _strength;
    _builtCards = _viewModel->cards();
    for (const auto& card : _builtCards) {
        // A builder may return null, as _totpCard does without its functions, so _cardWidgets can
        // be shorter than _builtCards.
        if (QWidget* widget = _buildCard(card)) {
            _column->addWidget(widget);
            _cardWidgets.emplace_back(card.kind, widget);
        }
    }
}

namespace {

// Runs a story of the view-model, detached under its name, while the view-model lives.
template <typename Action>
std::function<void()> runOn(QPointer<InternetAccountTileViewModel> vm, Action action, const char* tag) {
    // tag is kept as a bare pointer and read at each run, so it must be a string literal or live
    // as long as the function.
    return [vm, action, tag] {
        if (vm) detach(action(*vm), QString::fromLatin1(tag));
    };
}

}  // namespace

QWidget* InternetAccountTileContent::_loginCard() {
    auto* subtitle = new CardSubtitle();
    // Set once only: a changed login comes with a new account state, which rebuilds the card.
    subtitle->setFullText(_viewModel->account()->login);
    auto copy = runOn(
        _viewModel, [](InternetAccountTileViewModel& m) { return m.onCopyLogin(); }, "storyCopyToClipboard");
    return new TileCard(cardTitle([] { return qtTrId("account_tile_login_title"); }, nullptr), subtitle, copy,
                        {cardCopyButton([] { return qtTrId("account_tile_login_title"); }, copy, nullptr)});
}

QWidget* InternetAccountTileContent::_passwordCard() {
    QPointer<InternetAccountTileViewModel> vm(_viewModel);
    // Left empty here, as _render fills it right after the build.
    _passwordSubtitle = new CardSubtitle();
    // Revealed, the password reads as the form shows it: its l, I and 1 apart.
    showAsCode(_passwordSubtitle);
    auto copy = runOn(
        vm, [](InternetAccountTileViewModel& m) { return m.onCopyPassword(); }, "storyCopyToClipboard");
    // The button is given the view-model's own observable; a change of it makes the view-model
    // emit changed, which leads back to the subtitle through _render. The choice therefore
    // survives a rebuild of the card.
    auto* obscure = new ObscureTextButton(_viewModel->passwordObscured(), 20,
                                          TextFn([] { return qtTrId("account_tile_password_label"); }));
    _history = cardIconButton(
        IconName::history, [] { return qtTrId("account_tile_history_title"); },
        [vm] {
            // Called directly, not detached: opening the history is no coroutine and handles its
            // own failure.
            if (vm) vm->onOpenHistory();
        },
        nullptr);
    return new TileCard(
        cardTitle([] { return qtTrId("account_tile_password_title"); }, nullptr), _passwordSubtitle, copy,
        {obscure, cardCopyButton([] { return qtTrId("account_tile_password_title"); }, copy, nullptr), _history});
}

QWidget* InternetAccountTileContent::_passwordAdvice() {
    // Before the strength is weighed the advice is built for unknown; setAccount rebuilds it when
    // the strength arrives.
    return makePasswordAdvice(_strength.value_or(DetailedStrength::unknown()));
}

QWidget* InternetAccountTileContent::_totpCard() {
    if (!_widgets.totpCodes.generateTotp || !_widgets.totpCodes.remainingTotpSeconds) return nullptr;
    QPointer<InternetAccountTileViewModel> vm(_viewModel);
    // totp holds a value here, since accountCards lists this card only for an account with a key.
    // The timers are passed by reference and must outlive the card.
    return new TotpCard(*_viewModel->account()->totp, _widgets.totpCodes, *_widgets.timers, [vm](QString code) {
        if (vm)
            detach(vm->copy(std::move(code), true, qtTrId("account_tile_totp_title")),
                   QStringLiteral("storyCopyToClipboard"));
    });
}

QWidget* InternetAccountTileContent::_linkButton(const QString& url) {
    QPointer<InternetAccountTileViewModel> vm(_viewModel);
    auto* subtitle = new CardSubtitle();
    subtitle->setFullText(url);
    // The address is captured by value: the parameter refers into _builtCards, which the next
    // build replaces.
    auto open = [vm, url] {
        if (vm) detach(vm->onOpenLink(url), QStringLiteral("storyOpenAccountLink"));
    };
    auto copy = [vm, url] {
        if (vm) detach(vm->onCopyUrl(url), QStringLiteral("storyCopyToClipboard"));
    };
    return new TileCard(cardTitle([] { return qtTrId("account_tile_url_title"); }, nullptr), subtitle, open,
                        {cardIconButton(
                             IconName::launch, [] { return qtTrId("account_tile_open_url_tooltip"); }, open, nullptr),
                         cardCopyButton([] { return qtTrId("account_tile_url_title"); }, copy, nullptr)});
}

QWidget* InternetAccountTileContent::_noteCard() {
    QPointer<InternetAccountTileViewModel> vm(_viewModel);
    auto show = [vm] {
        if (vm) vm->onShowNote();
    };
    // Always true here, because accountCards chose this kind over forbiddenNote after checking the
    // user's rights.
    return new NoteCard(true, show);
}

QWidget* InternetAccountTileContent::_buildCard(const AccountCard& card) {
    switch (card.kind) {
        case AccountCardKind::login:
            return _loginCard();
        case AccountCardKind::password:
            return _passwordCard();
        case AccountCardKind::advice:
            return _passwordAdvice();
        case AccountCardKind::totp:
            return _totpCard();
        case AccountCardKind::link:
            return _linkButton(card.url);
        case AccountCardKind::note:
            return _noteCard();
        case AccountCardKind::forbiddenPassword:
            return new NoAccessContentCard([] { return qtTrId("account_tile_password_title"); });
        case AccountCardKind::forbiddenTotp:
            return new NoAccessContentCard([] { return qtTrId("account_tile_totp_title"); });
        case AccountCardKind::forbiddenNote:
            // NoteCard does not use the function when secrets are barred, so an empty one will do.
            return new NoteCard(false, {});
    }
    return nullptr;
}

}  // namespace kelvaro
