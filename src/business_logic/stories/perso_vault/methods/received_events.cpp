#include "business_logic/stories/perso_vault/methods/received_events.h"

#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/error_reporting.h"
#include "foundation/json_io.h"

#include <boost/json.hpp>

#include <algorithm>
#include <exception>
#include <string>

namespace kelvaro {

std::optional<KelvaroEvent> readReceivedEvent(const ServerEventResponse& item, BytesView key) {
    if (item.eventIndex < 0) throw UnreadableReceivedEvent("a received event has a negative index");
    DecryptionResult decrypted = KelvaroCryptographyV2::decryptWithSecretKey(item.encryptedData, key);
    if (!decrypted.authenticationSuccess || !decrypted.value) return std::nullopt;
    std::string plain = decrypted.value->toStdString();
    decrypted.value->fill(QChar(u'\0'));
    std::optional<boost::json::value> parsed;
    std::exception_ptr failure;
    try {
        parsed.emplace(json::parse(plain));
    } catch (...) {
        failure = std::current_exception();
    }
    std::fill(plain.begin(), plain.end(), '\0');
    if (failure) std::rethrow_exception(failure);
    if (!parsed->is_object()) throw UnreadableReceivedEvent("a received event is not a JSON object");
    // Any object is kept: one of a kind this version cannot read, or with no valid tag at all,
    // is stored and written back unchanged, as every device that holds it does.
    return KelvaroEvent::fromJsonSafe(parsed->as_object());
}

void addReceivedEvents(const std::vector<ServerEventResponse>& items, BytesView key, IndexedEventList& list,
                       ErrorReporter& reporter, const QString& tag) {
    for (const auto& item : items) {
        if (list.contains(item.eventIndex)) continue;
        std::optional<KelvaroEvent> event;
        std::exception_ptr unreadable;
        try {
            event = readReceivedEvent(item, key);
        } catch (...) {
            unreadable = std::current_exception();
        }
        if (unreadable) {
            QString stack = stackTraceOf(unreadable);
            if (stack.isEmpty()) stack = currentStackTrace();
            reporter.reportException(stack, tag, unreadable);
        }
        if (event) list.emplace(item.eventIndex, std::move(*event));
    }
}

QString encryptEvent(const KelvaroCryptographyV2& cryptography, const KelvaroEvent& event, BytesView key) {
    return cryptography.encryptWithSecretKey(json::writeQString(KelvaroEvent::toJsonSafe(event)), key);
}

}  // namespace kelvaro
