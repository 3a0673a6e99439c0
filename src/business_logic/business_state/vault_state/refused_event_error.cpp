#include "business_logic/business_state/vault_state/refused_event_error.h"

namespace kelvaro {

namespace {
std::string textOf(const QString& kindTag, const std::optional<QString>& message) {
    if (message) return message->toStdString();
    return "Unimplemented event kind here: " + kindTag.toStdString();
}
}  // namespace

RefusedEventError::RefusedEventError(QString kindTag, std::optional<QString> message)
    : std::logic_error(textOf(kindTag, message)), _kindTag(std::move(kindTag)), _message(std::move(message)) {}

}  // namespace kelvaro
