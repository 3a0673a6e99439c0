#pragma once
// The content of an unfolded secure code in the credential list: the code in clear with its
// copy, and the note, or "Forbidden access." for each where the user's level on a shared code
// does not let them read it.

#include "gui/pages/secure_code/secure_code_tile_view_model.h"

#include <QObject>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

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
