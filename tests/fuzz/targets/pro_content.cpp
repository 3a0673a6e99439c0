// The decrypted content of a pro vault and of a pro shared vault. Input: one byte that picks
// which, then the document.
#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"
#include "business_logic/external_models/pro_vault/raw_pro_vault_content.h"
#include "fuzz/server_answer.h"

using namespace kelvaro;

namespace {

constexpr fuzz::AnswerReader kReaders[] = {
    {"pro vault", &fuzz::readWriteRead<RawProVaultContent>},
    {"pro shared vault", &fuzz::readWriteRead<RawProSharedVaultContent>},
};

}  // namespace

KELVARO_FUZZ_TARGET(pro_content) {
    return fuzz::readAnswer(kReaders, data, size);
}
