/*
 * Holds what the start-error page shows; a change of language rebuilds only the advice, while the
 * captured error text and trace stay.
 */
#include "gui/shell/start_error_page_model.h"

namespace kelvaro {

StartErrorPageModel::StartErrorPageModel(QString errorText, QString stackTrace, QString supportEmail, QObject* parent)
    : QObject(parent), _supportEmail(std::move(supportEmail)) {
    _state.message = shell_texts::startError(_supportEmail);
    _state.errorText = std::move(errorText);
    _state.stackTrace = std::move(stackTrace);
}

void StartErrorPageModel::retranslate() {
    StartErrorPageState next = _state;
    next.message = shell_texts::startError(_supportEmail);
    // An unchanged text emits nothing, so listeners redraw only for a real difference.
    if (next == _state) return;
    _state = std::move(next);
    Q_EMIT changed();
}

}  // namespace kelvaro
