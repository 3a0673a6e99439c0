#pragma once
// The secure-code form and the pages that host it, without widgets: the form holds its
// texts, whether the note shows and the target folder, and hands valid values to its page,
// which runs the creation or edition story with "Save" off while it runs, says how it went and
// goes back to the vault screen.

#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/stories/elements/element_stories.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

struct SecureCodeFormValues {
    QString name;
    QString code;
    QString note;  // empty when never filled
    QString folderId;
    bool operator==(const SecureCodeFormValues&) const = default;
};

struct SecureCodeFormErrors {
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<QString> note;
    bool any() const { return name || code || note; }
    bool operator==(const SecureCodeFormErrors&) const = default;
};

class SecureCodeFormViewModel final : public QObject {
    Q_OBJECT
public:
    // A code to edit, or none for a new one at the root.
    SecureCodeFormViewModel(const SecureCodeState* code, std::function<void(SecureCodeFormValues)> onValid,
                            QObject* parent = nullptr);

    const SecureCodeFormValues& values() const { return _values; }
    const SecureCodeFormErrors& errors() const { return _errors; }
    bool noteShown() const { return _noteShown; }
    bool enabled() const { return _enabled; }

    void setName(const QString& text) { _values.name = text; }
    void setCode(const QString& text) { _values.code = text; }
    void setNote(const QString& text) { _values.note = text; }
    void setFolder(const QString& id);
    // "Add a field" → "Note": the note stays shown for the rest of the form's life.
    void showNote();
    void setEnabled(bool enabled);
    void submit();

signals:
    void changed();

private:
    SecureCodeFormValues _values;
    SecureCodeFormErrors _errors;
    std::function<void(SecureCodeFormValues)> _onValid;
    bool _noteShown = false;
    bool _enabled = true;
};

struct SecureCodeScreenDependencies {
    std::function<QCoro::Task<void>(NewSecureCode, AddElementCallbacks)> storyAddSecureCode;
    std::function<QCoro::Task<void>(QString id, SecureCodeValues, EditElementCallbacks)> storyEditSecureCode;
    // The code of the open vault, none when it is not there.
    std::function<std::shared_ptr<const SecureCodeState>(const QString& id)> secureCode;
    // The vault holds a folder besides its root.
    std::function<bool()> hasFolders;
    std::function<void(QString)> successToast;
    std::function<void(QString)> errorToast;
    // Closes every page above the vault screen.
    std::function<void()> backToVaultScreen;
};

class SecureCodeScreenViewModel final : public QObject {
    Q_OBJECT
public:
    SecureCodeScreenViewModel(SecureCodeScreenDependencies dependencies, std::optional<QString> id,
                              QObject* parent = nullptr);

    bool isCreation() const { return !_id.has_value(); }
    bool submitEnabled() const { return _submitEnabled; }
    void submit(SecureCodeFormValues values);

signals:
    void changed();

private:
    void _setSubmitEnabled(bool enabled);

    SecureCodeScreenDependencies _d;
    std::optional<QString> _id;
    bool _submitEnabled = true;
};

}  // namespace kelvaro
