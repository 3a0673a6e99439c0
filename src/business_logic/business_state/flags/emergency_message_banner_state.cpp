/*
 * Computes the banner's next state as a new value, leaving the current one untouched, and gives it
 * a hash and a text form.
 */
#include "business_logic/business_state/flags/emergency_message_banner_state.h"

#include <QHashFunctions>

namespace kelvaro {

EmergencyMessageBannerState EmergencyMessageBannerState::afterFetch(
    const std::optional<EmergencyMessage>& messageToShow) const {
    if (!messageToShow) return {};
    // A banner hidden while it holds message A stays hidden when A is fetched again, but a message
    // B shows it. With none held, the first message differs and shows.
    return {visible || emergencyMessage != messageToShow, messageToShow};
}

EmergencyMessageBannerState EmergencyMessageBannerState::toggled() const {
    return {!visible, emergencyMessage};
}

std::size_t EmergencyMessageBannerState::hash() const {
    return qHashMulti(0, visible, emergencyMessage ? emergencyMessage->hash() : std::size_t{0});
}

QString EmergencyMessageBannerState::toString() const {
    return QStringLiteral("EmergencyMessageBannerState(visible: %1, emergencyMessage: %2)")
        .arg(visible ? QStringLiteral("true") : QStringLiteral("false"),
             emergencyMessage ? emergencyMessage->toString() : QStringLiteral("null"));
}

}  // namespace kelvaro
