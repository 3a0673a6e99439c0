#pragma once
// The content of an unfolded secure code in the credential list: the code in clear with its
// copy, and the note, or "Forbidden access." for each where the user's level on a shared code
// does not let them read it.

#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/stories/elements/element_stories.h"

#include <QObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

struct SecureCodeTileDependencies {
    std::function<AccessLevel(const QString& elementId)> accessLevel;
    // storyCopyToClipboard with the device's services.
    std::function<QCoro::Task<void>(std::optional<QString> text, bool isSensitive, PlainCallbacks cb)> copy;
    std::function<void(QString note)> showNote;
    std::function<void(QString)> infoToast;
    std::function<void(QString)> errorToast;
};

class SecureCodeTileViewModel final : public QObject {
    Q_OBJECT
public:
    SecureCodeTileViewModel(std::shared_ptr<const SecureCodeState> code, SecureCodeTileDependencies dependencies,
                            QObject* parent = nullptr);

    const SecureCodeState& code() const { return *_code; }
    bool readable() const { return _readable; }
    bool hasNote() const { return _code->note && !_code->note->isEmpty(); }

    QCoro::Task<void> onCopy();
    void onShowNote();

private:
    std::shared_ptr<const SecureCodeState> _code;
    SecureCodeTileDependencies _d;
    bool _readable = false;
};

class SecureCodeTileContent final : public QWidget {
    Q_OBJECT
public:
    SecureCodeTileContent(std::shared_ptr<const SecureCodeState> code, SecureCodeTileDependencies dependencies,
                          QWidget* parent = nullptr);

    SecureCodeTileViewModel& viewModel() { return *_viewModel; }
    QWidget* codeCard() const { return _codeCard; }
    // Null without a note.
    QWidget* noteCard() const { return _noteCard; }

private:
    SecureCodeTileViewModel* _viewModel;
    QWidget* _codeCard;
    QWidget* _noteCard = nullptr;
};

}  // namespace kelvaro
