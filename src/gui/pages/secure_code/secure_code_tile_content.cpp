/*
 * Lays out the cards of an unfolded code once, in the constructor, from what its view model says
 * is readable, and sends clicks on them back to that view model.
 */
#include "gui/pages/secure_code/secure_code_tile_content.h"

#include "foundation/async.h"
#include "gui/controls/panels.h"
#include "gui/pages/account_tile/card_parts.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kelvaro {

SecureCodeTileContent::SecureCodeTileContent(std::shared_ptr<const SecureCodeState> code,
                                             SecureCodeTileDependencies dependencies, QWidget* parent)
    : QWidget(parent) {
    _viewModel = new SecureCodeTileViewModel(std::move(code), std::move(dependencies), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    // The cards' callbacks hold the view model weakly, so a click that comes after it is gone does
    // nothing.
    QPointer<SecureCodeTileViewModel> vm(_viewModel);
    const TextFn codeTitle = [] { return qtTrId("secure_code_code"); };
    // The code's text is put into a widget only in this branch; otherwise the card gets just the
    // title.
    if (_viewModel->readable()) {
        auto* value = new CardSubtitle();
        value->setFullText(_viewModel->code().code);
        auto copy = [vm] {
            if (vm) detach(vm->onCopy(), QStringLiteral("storyCopyToClipboard"));
        };
        _codeCard =
            new TileCard(cardTitle(codeTitle, nullptr), value, copy, {cardCopyButton(codeTitle, copy, nullptr)});
    } else {
        _codeCard = new NoAccessContentCard(codeTitle);
    }
    column->addWidget(_codeCard);
    // An unreadable note still gets its card, which is told so.
    if (_viewModel->hasNote()) {
        _noteCard = new NoteCard(_viewModel->readable(), [vm] {
            if (vm) vm->onShowNote();
        });
        column->addWidget(_noteCard);
    }
}

}  // namespace kelvaro
