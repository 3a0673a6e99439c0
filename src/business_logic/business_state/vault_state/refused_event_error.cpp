/*
 * Builds the exception for an event kind that a log may not hold, and passes it on to the
 * decode-failure reporter.
 */
#include "business_logic/business_state/vault_state/refused_event_error.h"

#include "business_logic/external_models/events/decode_failures.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

namespace {
std::string textOf(const QString& kindTag, const std::optional<QString>& message) {
    if (message) return message->toStdString();
    return "Unimplemented event kind here: " + kindTag.toStdString();
}
}  // namespace

// The base class is initialised before the members, so textOf reads kindTag and message while they
// are still whole; the moves empty them afterwards.
RefusedEventError::RefusedEventError(QString kindTag, std::optional<QString> message)
    : std::logic_error(textOf(kindTag, message)), _kindTag(std::move(kindTag)), _message(std::move(message)) {}

void reportRefusedEvent(const QString& storyName, const RefusedEventError& error) {
    // Wrapped so that the reporter files it with the program's own programming errors.
    reportDecodeFailure(storyName, std::make_exception_ptr(UnknownError(std::make_exception_ptr(error))));
}

}  // namespace kelvaro
