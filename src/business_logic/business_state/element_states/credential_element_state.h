#pragma once
// The rows of the credential list: folders, internet accounts, secure codes and connector
// accounts. Every state is built once and held as std::shared_ptr<const T>; two states built
// from the same data are different (identity), so each rebuild notifies. Copies are made
// with copyWith, which yields a new object.
//
// States are read on the UI thread. A large vault holds tens of thousands of them: a search
// reads their texts through the search text cache, which keeps none here.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kelvaro {

enum class CredentialKind { folder, internetAccount, secureCode, connectorAccount };

class CredentialElementState {
public:
    virtual ~CredentialElementState();
    CredentialElementState(const CredentialElementState&) = delete;
    CredentialElementState& operator=(const CredentialElementState&) = delete;

    const QString id;
    const QString name;
    const QString parentID;  // "0_0" at the root
    // The element is the whole content of a shared vault and shows directly in its parent.
    const bool isOneElementSharedVault;

    virtual CredentialKind kind() const = 0;
    // The id names an element inside a shared vault.
    bool isShared() const { return id.contains(QLatin1Char('/')); }

    // For diagnostics; never shows a password, a code or a note.
    virtual QString toString() const = 0;

protected:
    CredentialElementState(QString id, QString name, QString parentID, bool isOneElementSharedVault);
};

// The url list of an account without the "https://" entries that stand for an empty field.
QStringList withoutUrlPlaceholders(const QStringList& urls);

}  // namespace kelvaro
