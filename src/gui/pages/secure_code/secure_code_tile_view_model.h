#pragma once
// An unfolded secure code in the credential list: whether the user's level lets them read the
// code and its note, the copy of the code and the note shown.

#include "business_logic/business_state/element_states/secure_code_state.h"
#include "business_logic/external_models/elements/access_level.h"
#include "business_logic/stories/elements/element_stories.h"

#include <QObject>
#include <QString>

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

}  // namespace kelvaro
