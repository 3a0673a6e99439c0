// Folding vault events into a professional shared vault's content.

#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/external_models/events/kelvaro_event.h"
#include "business_logic/external_models/pro_vault/element_event_folder.h"
#include "business_logic/external_models/pro_vault/pro_content_lists.h"
#include "business_logic/external_models/pro_vault/raw_pro_shared_vault_content.h"

namespace kelvaro {

using pro_content::Fails;
using pro_content::failsFor;

QString RawProSharedVaultContent::remappedUnprefixedId(const QString& id, const IdRemapTable& remap) {
    const QString inVault = ElementIDX::elementIDInSharedVault(id);
    return remap.value(inVault, inVault);
}

void RawProSharedVaultContent::applyEvent(const KelvaroEvent& event, const IdRemapTable& remap) {
    const pro_content::ElementEventFolder elements(
        {folderList, secureCodeList, internetAccountList, connectorAccountList, passwordHistory},
        [&remap](const QString& id) { return remappedUnprefixedId(id, remap); });

    when(event, elements, Fails<pro_content::IbanKinds>{"No iban on a shared vault"},
         Fails<pro_content::CreditCardKinds>{"No credit card on a shared vault"},
         failsFor<PasswordBackupKeyGenerationEvent>("Cannot generate password backup key on a shared vault"),
         failsFor<DeviceAdditionEvent>("Cannot add a device on a shared vault"),
         failsFor<MasterPasswordUpdate>("Cannot update master password on a shared vault"),
         failsFor<DeviceRemovalEvent>("Cannot remove a device on a shared vault"),
         Fails<pro_content::TrustedContactKinds>{"No trusted contact on a shared vault"},
         Fails<pro_content::SharedVaultKinds>{"No shared vault event on a shared vault"},
         Fails<pro_content::OwnershipKinds>{"No PERSO shared vault event on a PRO shared vault"},
         failsFor<SharedVaultMoveToFolder>("Cannot move a shared vault inside a shared vault"),
         pro_content::Ignores<pro_content::IgnoredKinds>{});
}

void RawProSharedVaultContent::foldQueue(const std::vector<KelvaroEvent>& queue) {
    for (const KelvaroEvent& event : queue) applyEvent(event);
}

void RawProSharedVaultContent::foldQueueWithNewIds(const std::vector<KelvaroEvent>& queue) {
    IdRemapTable remap;
    for (const KelvaroEvent& event : queue) {
        if (const auto creation = asCreationEvent(event)) {
            // Keyed by the in-vault id, the form in which applyEvent looks ids up, so that a
            // creation queued under a prefixed id is renumbered too. The counter moves at once,
            // so that a failing event further on leaves no folded creation above it.
            remap.insert(ElementIDX::elementIDInSharedVault(creation->elId),
                         pro_content::advanceElementCounter(lastElementID));
        }
        applyEvent(event, remap);
    }
}

}  // namespace kelvaro
