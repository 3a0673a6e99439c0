#pragma once
// The connector-account pages without widgets: the creation page that a partner's link opens
// (a title and one entry per field the partner asks for) and the edition page (the title, the
// shared e-mail addresses and the note), with their checks and the reactions to their stories.

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/external_models/connector/button_config.h"
#include "business_logic/stories/connector/connector_stories.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

struct ConnectorCreationInputs {
    QString url;
    QString buttonId;
    std::vector<ButtonFieldDeclaration> fields;
    // A pro vault's e-mail, which its e-mail fields start with; none in a personal vault.
    std::optional<QString> vaultEmail;
};

struct ConnectorPageDependencies {
    std::function<QCoro::Task<void>(QString title, QString buttonId, QStringList values,
                                    std::vector<ButtonFieldDeclaration> fields, QString url,
                                    ConnectorStories::CreateCallbacks cb)>
        storyCreate;
    std::function<QCoro::Task<void>(std::vector<ImmutableJsonObject> emailEntries, QString title, QString note,
                                    QStringList emails, std::shared_ptr<const ConnectorAccountState> account,
                                    ConnectorStories::EditCallbacks cb)>
        storyEdit;
    std::function<void(QString)> successToast;
    std::function<void(QString)> errorToast;
    // Closes every page above the vault screen (creation) or the page itself (edition).
    std::function<void()> backToVaultScreen;
    std::function<void()> closePage;
    // The page is still on screen.
    std::function<bool()> isShown;
    // The vault's known logins and e-mails that hold the typed text.
    std::function<QStringList(const QString& typed)> loginSuggestions;
};

// The host of the partner's URL; empty when it does not read.
QString connectorUrlHost(const QString& url);
// The value sent for a ticked or unticked newsletter box.
QString newsletterValue(bool ticked);

class CreateConnectorAccountViewModel final : public QObject {
    Q_OBJECT
public:
    CreateConnectorAccountViewModel(ConnectorCreationInputs inputs, ConnectorPageDependencies dependencies,
                                    QObject* parent = nullptr);

    const ConnectorCreationInputs& inputs() const { return _inputs; }
    const QString& title() const { return _title; }
    // One text per declared field (the newsletter's holds its box).
    const QStringList& values() const { return _values; }
    bool newsletter(std::size_t index) const { return _values.at(qsizetype(index)) == newsletterValue(true); }
    const std::optional<QString>& titleError() const { return _titleError; }
    const std::vector<std::optional<QString>>& fieldErrors() const { return _fieldErrors; }
    bool busy() const { return _busy; }
    // The heading: what is created, and at which address, in the current language.
    QString heading() const;
    // Enter in the last text field presses the button, unless the newsletter box comes last.
    bool returnInLastFieldSubmits() const;

    void setTitle(const QString& text) { _title = text; }
    void setValue(std::size_t index, const QString& text);
    // The known logins offered under an e-mail field (none under other kinds); choosing one
    // replaces the field's text.
    QStringList loginSuggestions(std::size_t index) const;
    void selectLogin(std::size_t index, const QString& login) { setValue(index, login); }
    void toggleNewsletter(std::size_t index);
    void submit();

signals:
    void changed();

private:
    ConnectorCreationInputs _inputs;
    ConnectorPageDependencies _d;
    QString _title;
    QStringList _values;
    std::optional<QString> _titleError;
    std::vector<std::optional<QString>> _fieldErrors;
    bool _busy = false;
};

class EditConnectorAccountViewModel final : public QObject {
    Q_OBJECT
public:
    EditConnectorAccountViewModel(std::shared_ptr<const ConnectorAccountState> account,
                                  ConnectorPageDependencies dependencies, QObject* parent = nullptr);

    // The entries of the account's data that the page edits: e-mail entries whose value holds
    // an "address" text.
    const std::vector<ImmutableJsonObject>& emailEntries() const { return _entries; }
    QStringList emailLabels() const;
    const QString& title() const { return _title; }
    const QString& note() const { return _note; }
    const QStringList& emails() const { return _emails; }
    const std::optional<QString>& titleError() const { return _titleError; }
    const std::vector<std::optional<QString>>& emailErrors() const { return _emailErrors; }
    bool busy() const { return _busy; }
    // The heading: what is created, and at which address, in the current language.
    QString heading() const;
    // Enter in the last text field presses the button, unless the newsletter box comes last.
    bool returnInLastFieldSubmits() const;

    void setTitle(const QString& text) { _title = text; }
    void setNote(const QString& text) { _note = text; }
    void setEmail(std::size_t index, const QString& text) { _emails[qsizetype(index)] = text; }
    void submit();

signals:
    void changed();

private:
    std::shared_ptr<const ConnectorAccountState> _account;
    ConnectorPageDependencies _d;
    std::vector<ImmutableJsonObject> _entries;
    QString _title;
    QString _note;
    QStringList _emails;
    std::optional<QString> _titleError;
    std::vector<std::optional<QString>> _emailErrors;
    bool _busy = false;
};

}  // namespace kelvaro
