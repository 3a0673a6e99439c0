#pragma once
// The content of an unfolded internet account in the credential list: a column of cards, one
// per piece of the account, built from its state and its strength as the account list shows
// them. The list calls setAccount with each new state of the account.

#include "business_logic/business_to_ui_model/lists/shown_internet_account.h"
#include "gui/pages/account_tile/internet_account_tile_view_model.h"
#include "gui/pages/account_tile/totp_card.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;
class QToolButton;

namespace kelvaro {

class CardSubtitle;

struct AccountTileWidgets {
    // The one-time-code stories; not given: the code card is not offered.
    TotpCodes totpCodes;
    TimerFactory* timers = &qtTimerFactory();
};

class InternetAccountTileContent final : public QWidget {
    Q_OBJECT
public:
    InternetAccountTileContent(ShownInternetAccount account, AccountTileDependencies dependencies,
                               AccountTileWidgets widgets = {}, QWidget* parent = nullptr);

    InternetAccountTileViewModel& viewModel() { return *_viewModel; }
    void setAccount(const ShownInternetAccount& account);

    // One widget per card shown, in order, with its kind.
    const std::vector<std::pair<AccountCardKind, QWidget*>>& cardWidgets() const { return _cardWidgets; }
    QWidget* card(AccountCardKind kind) const;
    // The password card's parts; null while it is not shown.
    CardSubtitle* passwordSubtitle() const { return _passwordSubtitle; }
    QToolButton* historyButton() const { return _history; }

private:
    void _render();
    void _build();
    QWidget* _buildCard(const AccountCard& card);
    // The cards, one builder each.
    QWidget* _loginCard();
    QWidget* _passwordCard();
    QWidget* _passwordAdvice();
    QWidget* _totpCard();
    QWidget* _linkButton(const QString& url);
    QWidget* _noteCard();

    AccountTileWidgets _widgets;
    InternetAccountTileViewModel* _viewModel;
    // None until weighed.
    std::optional<DetailedStrength> _strength;
    QVBoxLayout* _column;
    std::vector<std::pair<AccountCardKind, QWidget*>> _cardWidgets;
    std::shared_ptr<const InternetAccountState> _builtFor;
    std::optional<DetailedStrength> _builtStrength;
    std::vector<AccountCard> _builtCards;
    CardSubtitle* _passwordSubtitle = nullptr;
    QToolButton* _history = nullptr;
};

}  // namespace kelvaro
