// Bodies of the personal server's answers, each through the reader of its record.
#include "business_logic/external_models/perso_server/data_backup.h"
#include "business_logic/external_models/perso_server/device_sync_status_response.h"
#include "business_logic/external_models/perso_server/encrypted_event.h"
#include "business_logic/external_models/perso_server/physical_data_transfer.h"
#include "business_logic/external_models/perso_server/trusted_contact_data.h"
#include "business_logic/external_models/server_records/app_version_informations_dto.h"
#include "business_logic/external_models/server_records/emergency_message_dto.h"
#include "business_logic/external_models/server_records/website_config.h"
#include "fuzz/server_answer.h"

using namespace kelvaro;

namespace {

// The position in this table is the selector: readAnswer takes the first input byte modulo the
// number of entries. With twelve entries, bytes 5 and 17 both pick "trusted contact data".
// Inserting or reordering entries gives existing corpus files another reader, and even appending
// one changes the modulus: with thirteen, byte 17 would pick entry 4. The lambdas only parse and
// drop the result, while readWriteRead also checks that the written document is stable.
constexpr fuzz::AnswerReader kReaders[] = {
    {"vault events", [](const boost::json::object& body) { (void)PersoVaultEventsResponse::fromMap(body); }},
    {"server event", [](const boost::json::object& body) { (void)ServerEventResponse::fromMap(body); }},
    {"device sync status", [](const boost::json::object& body) { (void)DeviceSyncStatusResponse::fromMap(body); }},
    {"physical transfer",
     [](const boost::json::object& body) { (void)PhysicalDataTransferServerMetadata::fromMap(body); }},
    {"trusted contact invitation",
     [](const boost::json::object& body) { (void)TrustedContactInvitationResponse::fromMap(body); }},
    {"trusted contact data", &fuzz::readWriteRead<TrustedContactData>},
    {"data backup to encrypt", &fuzz::readWriteRead<DataBackupToEncrypt>},
    {"data backup to restore", &fuzz::readWriteRead<DataBackupToRestore>},
    {"app version", [](const boost::json::object& body) { (void)AppVersionInformationsDto::fromJson(body); }},
    {"emergency message", &fuzz::readWriteRead<EmergencyMessageDto>},
    {"emergency messages", [](const boost::json::object& body) { (void)EmergencyMessageResponseDto::fromJson(body); }},
    {"website config", [](const boost::json::object& body) { (void)WebsiteConfig::fromJson(body); }},
};

}  // namespace

// The array converts to a span that carries its length, so the modulus follows the table by
// itself. Empty input and bodies that are not JSON objects return before a reader runs.
KELVARO_FUZZ_TARGET(perso_answers) {
    return fuzz::readAnswer(kReaders, data, size);
}
