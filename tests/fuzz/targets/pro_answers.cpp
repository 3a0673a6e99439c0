// Bodies of the pro server's answers, each through the reader of its record.
#include "business_logic/external_models/pro_server/pro_authorized_device.h"
#include "business_logic/external_models/pro_server/pro_config_response.h"
#include "business_logic/external_models/pro_server/pro_data_response.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_recipient.h"
#include "business_logic/external_models/pro_server/pro_shared_vault_remote_data.h"
#include "fuzz/server_answer.h"

using namespace kelvaro;

namespace {

// The first input byte modulo six picks the entry: "0" (48) gives 0, "data", and "A" (65) gives 5,
// "shared vault remote data". Changing the order or the number of entries changes which reader a
// corpus file reaches.
constexpr fuzz::AnswerReader kReaders[] = {
    {"data", [](const boost::json::object& body) { (void)ProDataResponse::fromMap(body); }},
    {"config", [](const boost::json::object& body) { (void)ProConfigResponse::fromJson(body); }},
    {"authorized device", [](const boost::json::object& body) { (void)ProAuthorizedDevice::fromMap(body); }},
    {"recipient with e-mail",
     [](const boost::json::object& body) { (void)ProSharedVaultRecipientWithEmail::fromMap(body); }},
    {"recipient with public key",
     [](const boost::json::object& body) { (void)ProSharedVaultRecipientWithPublicKey::fromMap(body); }},
    {"shared vault remote data", &fuzz::readWriteRead<ProSharedVaultRemoteData>},
};

}  // namespace

// A corpus file needs its selector byte before the JSON: without one, the opening brace is
// consumed as the selector and the rest is dropped as malformed.
KELVARO_FUZZ_TARGET(pro_answers) {
    return fuzz::readAnswer(kReaders, data, size);
}
