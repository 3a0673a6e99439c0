/*
 * Keeps four proposals in step with one length and hands out the one that is picked. Every length
 * change goes through setLength, which bounds the value and redraws only on a real change; each
 * redraw ends in changed(), after which a listener reads the new state. Picking is final: the
 * first pick answers and copies, later ones do nothing.
 */
#include "gui/pages/generator/password_generator_view_model.h"

#include "business_logic/services/password/passphrase.h"
#include "foundation/async.h"

#include <QtGlobal>

namespace kelvaro {

const QString& PasswordGeneratorState::proposal(GeneratorProposal which) const {
    switch (which) {
        case GeneratorProposal::withSpecialCharacters:
            return withSpecialCharacters;
        case GeneratorProposal::withoutSpecialCharacters:
            return withoutSpecialCharacters;
        case GeneratorProposal::numericPin:
            return numericPin;
        case GeneratorProposal::easyToRemember:
            break;
    }
    // Stands after the switch so that every path returns; with no default case, a compiler can
    // still warn when a new kind is not handled.
    return easyToRemember;
}

PasswordGeneratorViewModel::PasswordGeneratorViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), _dependencies(std::move(dependencies)) {
    _state.length = kInitialLength;
    // Nothing can be connected to this object yet, so this first changed() reaches nobody and a
    // view has to read state() itself once.
    regenerate();
}

void PasswordGeneratorViewModel::regenerate() {
    const auto& draw = _dependencies.draw;
    _state.withSpecialCharacters = KelvaroPasswordGenerator::generateRandomPassword(_state.length, draw);
    _state.withoutSpecialCharacters =
        KelvaroPasswordGenerator::generateRandomPasswordWithoutSpecialCharacters(_state.length, draw);
    // The PIN takes no length: a new length redraws it but does not resize it.
    _state.numericPin = KelvaroPasswordGenerator::generateRandomDigicode(draw);
    _state.easyToRemember = Passphrase::generate(_dependencies.locale, _state.length, draw);
    emit changed();
}

bool PasswordGeneratorState::canShorten() const { return length > PasswordGeneratorViewModel::kMinLength; }

bool PasswordGeneratorState::canLengthen() const { return length < PasswordGeneratorViewModel::kMaxLength; }

void PasswordGeneratorViewModel::decrement() { setLength(_state.length - 1); }

void PasswordGeneratorViewModel::increment() { setLength(_state.length + 1); }

void PasswordGeneratorViewModel::setLength(int length) {
    // Bounding comes before the comparison: 31 at length 30 becomes 30 and returns below, so
    // stepping past the limit keeps the current proposals.
    length = qBound(kMinLength, length, kMaxLength);
    if (length == _state.length) return;
    _state.length = length;
    regenerate();
}

void PasswordGeneratorViewModel::pick(GeneratorProposal which) {
    // A second tap while the sheet closes must not copy or answer again.
    if (_picked) return;
    _picked = true;
    const QString chosen = _state.proposal(which);
    // The copy outlives the sheet: its reactions hold what they need by value.
    PlainCallbacks reactions;
    reactions.onSuccess = [toast = _dependencies.infoToast] {
        if (toast) toast(qtTrId("clipboard_button_copied").arg(qtTrId("generator_password_label")));
    };
    reactions.onError = [toast = _dependencies.errorToast] {
        if (toast) toast(qtTrId("clipboard_button_failed"));
    };
    // close may end this object's life, so the copy function is taken into a local first and no
    // member is read after that call.
    auto copy = _dependencies.copySensitive;
    if (_dependencies.close) _dependencies.close(chosen);
    if (copy) detach(copy(chosen, std::move(reactions)), QStringLiteral("PasswordGenerator"));
}

}  // namespace kelvaro
