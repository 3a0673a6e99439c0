/*
 * Reads, writes, hashes and prints the closed set of messages trusted contacts exchange. The "T"
 * text selects the case on reading, and tagOf supplies the same text for writing and printing, so
 * each kTag is the single source of its spelling. Most of the per-case work goes through
 * std::visit, which picks the branch from the case the variant holds.
 */
#include "business_logic/external_models/perso_server/trusted_contact_message.h"

#include "foundation/json_io.h"
#include "foundation/overloaded.h"
#include "foundation/record_support.h"

namespace kelvaro {

namespace {
// The reader is a plain chain of ifs, which would still compile with a case left out. This
// assertion stops the build when the variant grows, as a reminder to extend it.
static_assert(std::variant_size_v<TrustedContactMessage> == 5, "the reader and when() cover five cases");

// Gives the offending "T" for the error text: a missing key gives null, the string "foo" gives foo
// without quotes, and the number 5 gives 5.
std::string unionValueText(const json::value* t) {
    if (t == nullptr) return "null";
    if (t->is_string()) return std::string(t->get_string());
    return json::write(*t);
}
}  // namespace

TrustedContactMessage trustedContactMessageFromJson(const boost::json::object& o) {
    const json::value* t = o.if_contains("T");
    // A "T" that is absent or not a string skips the comparisons and falls through to the throw
    // below, like an unknown tag.
    if (t != nullptr && t->is_string()) {
        const auto tag = t->get_string();
        if (tag == SharedVaultMessage::kTag)
            return SharedVaultMessage{json::readString(o, "serverSharedVaultID"),
                                      json::readString(o, "sharedVaultSecret")};
        if (tag == DataBackupMessage::kTag) return DataBackupMessage{};
        if (tag == DropDataBackupMessage::kTag) return DropDataBackupMessage{};
        if (tag == MasterPasswordBackupMessage::kTag)
            return MasterPasswordBackupMessage{json::readString(o, "passwordBackupKey")};
        if (tag == DropMasterPasswordBackupMessage::kTag) return DropMasterPasswordBackupMessage{};
    }
    throw JsonFormatError("T", "TrustedContactMessage", "Invalid union type \"" + unionValueText(t) + "\"!");
}

const char* tagOf(const TrustedContactMessage& message) {
    // The decay removes const and the reference so that the static kTag can be named through the
    // type.
    return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kTag; }, message);
}

boost::json::object toJson(const TrustedContactMessage& message) {
    json::object o;
    // There is no catch-all branch, so a new case fails to compile until its keys are written
    // here. Cases without fields need their empty branch for the same reason.
    std::visit(Overloaded{
                   [&](const SharedVaultMessage& m) {
                       o["serverSharedVaultID"] = json::stringValue(m.serverSharedVaultID);
                       o["sharedVaultSecret"] = json::stringValue(m.sharedVaultSecret);
                   },
                   [&](const DataBackupMessage&) {},
                   [&](const DropDataBackupMessage&) {},
                   [&](const MasterPasswordBackupMessage& m) {
                       o["passwordBackupKey"] = json::stringValue(m.passwordBackupKey);
                   },
                   [&](const DropMasterPasswordBackupMessage&) {},
               },
               message);
    o["T"] = tagOf(message);
    return o;
}

// The tag is part of the hash because several cases have no fields: without it, dataBackup and
// dropDataBackup would hash the same. The generic branch takes the cases not named before it, so a
// new case with fields would compile but hash by its tag alone.
std::size_t hashOf(const TrustedContactMessage& message) {
    const char* type = "TrustedContactMessage";
    return std::visit(Overloaded{
                          [&](const SharedVaultMessage& m) {
                              return records::hashFields(type, QString::fromLatin1(m.kTag), m.serverSharedVaultID,
                                                         m.sharedVaultSecret);
                          },
                          [&](const MasterPasswordBackupMessage& m) {
                              return records::hashFields(type, QString::fromLatin1(m.kTag), m.passwordBackupKey);
                          },
                          [&](const auto& m) { return records::hashFields(type, QString::fromLatin1(m.kTag)); },
                      },
                      message);
}

QString toString(const TrustedContactMessage& message) {
    records::TextForm text(QStringLiteral("TrustedContactMessage.") + QLatin1String(tagOf(message)));
    std::visit(Overloaded{
                   [&](const SharedVaultMessage& m) {
                       // The vault id is shown, but only the name of the secret is passed on, not
                       // its value.
                       text.field("serverSharedVaultID", m.serverSharedVaultID).secret("sharedVaultSecret");
                   },
                   [&](const DataBackupMessage&) {},
                   [&](const DropDataBackupMessage&) {},
                   [&](const MasterPasswordBackupMessage&) { text.secret("passwordBackupKey"); },
                   [&](const DropMasterPasswordBackupMessage&) {},
               },
               message);
    return text.done();
}

}  // namespace kelvaro
