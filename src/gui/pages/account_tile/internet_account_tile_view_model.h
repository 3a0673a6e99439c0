#pragma once
// What an unfolded internet account shows and does: its cards (login, password and advice,
// one-time code, addresses, note, or "Forbidden access." where the user may not see a secret),
// the password's visibility, copies, links, the note and the password history. It changes
// nothing itself: every action is a story.

#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/external_models/elements/password_history_entry.h"
#include "business_logic/stories/elements/element_stories.h"
#include "foundation/observable.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

enum class AccountCardKind {
    login,
    password,
    advice,
    totp,
    link,
    note,
    forbiddenPassword,
    forbiddenTotp,
    forbiddenNote
};

struct AccountCard {
    AccountCardKind kind;
    QString url;  // link cards
    bool operator==(const AccountCard&) const = default;
};

// The cards of the account in their order.
std::vector<AccountCard> accountCards(const InternetAccountState& account, bool maySeeSecrets);

// "*" as many times as the text has characters.
QString obscured(const QString& text);

struct AccountTileDependencies {
    std::function<AccessLevel(const QString& elementId)> accessLevel;
    // storyCopyToClipboard with the device's services.
    std::function<QCoro::Task<void>(std::optional<QString> text, bool isSensitive, PlainCallbacks cb)> copy;
    std::function<QCoro::Task<void>(std::shared_ptr<const InternetAccountState> account, QString url,
                                    OpenAccountLinkCallbacks cb)>
        openLink;
    // The insecure-link question: true on "Proceed".
    std::function<QCoro::Task<bool>()> confirmInsecureLink;
    std::function<void(QString note)> showNote;
    // storyGetPasswordHistory; may throw.
    std::function<std::vector<PasswordHistoryEntry>(const QString& accountId)> passwordHistory;
    std::function<QCoro::Task<void>(QString accountId, QString password, PlainCallbacks cb)> restorePassword;
    // Opens the history page on the entries with its restore and copy actions; closeHistory
    // closes it.
    std::function<void(std::vector<PasswordHistoryEntry> entries, std::function<void(QString)> onRestore,
                       std::function<void(QString)> onCopy)>
        openHistory;
    std::function<void()> closeHistory;
    std::function<void(QString)> infoToast;
    std::function<void(QString)> successToast;
    std::function<void(QString)> errorToast;
};

class InternetAccountTileViewModel final : public QObject {
    Q_OBJECT
public:
    InternetAccountTileViewModel(std::shared_ptr<const InternetAccountState> account,
                                 AccountTileDependencies dependencies, QObject* parent = nullptr);

    const std::shared_ptr<const InternetAccountState>& account() const { return _account; }
    bool maySeeSecrets() const { return _maySeeSecrets; }
    const std::vector<AccountCard>& cards() const { return _cards; }
    // The password the card shows (the account's, or the one just restored).
    const QString& displayedPassword() const { return _displayedPassword; }
    Observable<bool>& passwordObscured() { return _passwordObscured; }
    QString passwordSubtitle() const;

    // A new state of the account (edition, restore, synchronisation); false when it is the
    // one shown already (or none), which changes nothing.
    bool setAccount(std::shared_ptr<const InternetAccountState> account);

    // Copies: the label names the value in the toast.
    QCoro::Task<void> copy(std::optional<QString> text, bool isSensitive, QString label);
    QCoro::Task<void> onCopyLogin();
    QCoro::Task<void> onCopyPassword();
    QCoro::Task<void> onCopyUrl(QString url);
    QCoro::Task<void> onOpenLink(QString url);
    void onShowNote();
    void onOpenHistory();
    QCoro::Task<void> onRestore(QString password);

signals:
    void changed();

private:
    void _recompute();

    std::shared_ptr<const InternetAccountState> _account;
    AccountTileDependencies _d;
    bool _maySeeSecrets = false;
    std::vector<AccountCard> _cards;
    QString _displayedPassword;
    Observable<bool> _passwordObscured{true};
    Subscription _obscuredSubscription;
};

}  // namespace kelvaro
