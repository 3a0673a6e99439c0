/*
 * Checks which trusted contacts can still be invited to a shared vault, given the id of an element
 * in it. A personal vault state is published through the fixture, then the list is read with no
 * vault open, with the vault current, and after locking. Results are compared by contact name, in
 * contact order.
 */
#include "business_logic/business_to_ui_model/contacts/invitable_contact_list.h"

#include "../fakes/vault_fixture.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// A contact without a server vault id is a pending invitation. The flag is read from the stored
// field, because the parameter has been moved from by then.
TrustedContactDTO contact(const char* name, std::optional<QString> serverVaultID) {
    TrustedContactDTO c;
    c.id = QStringLiteral("rel-") + QString::fromLatin1(name);
    c.name = QString::fromLatin1(name);
    c.serverVaultID = std::move(serverVaultID);
    c.invitationPending = !c.serverVaultID;
    return c;
}

PersoSharedVaultRecipient recipient(std::int64_t idx, const char* serverId) {
    return PersoSharedVaultRecipient{idx, QStringLiteral("r"), QString::fromLatin1(serverId)};
}

std::vector<QString> namesOf(const std::vector<std::shared_ptr<const TrustedContactState>>& contacts) {
    std::vector<QString> names;
    for (const auto& c : contacts) names.push_back(c->name);
    return names;
}

}  // namespace

TEST(InvitableContactList, ContactsNotYetRecipientsIncludingThosePendingConfirmation) {
    VaultFixture f;
    PersoVaultStateUnlocked::Contents contents;
    // Ann and dan are left out because their server ids are among the recipients. Bob's id is not,
    // and cat has no id to match, so both stay.
    contents.trustedContacts = {contact("ann", QStringLiteral("srv-ann")), contact("bob", QStringLiteral("srv-bob")),
                                contact("cat", std::nullopt), contact("dan", QStringLiteral("srv-dan"))};
    auto shared = std::make_shared<const SharedVaultDTO>(SharedVaultDTO{
        QStringLiteral("Family"), {recipient(0, "srv-me"), recipient(1, "srv-ann"), recipient(2, "srv-dan")}});
    contents.sharedVaults = OrderedMap<std::shared_ptr<const SharedVaultDTO>>({{QStringLiteral("k1"), shared}});
    f.publish(1, std::move(contents));

    EXPECT_TRUE(invitableContactList(f.roots, *f.services, QStringLiteral("k1/e5")).empty());  // no vault open
    f.roots.setCurrentVault(1, false);

    EXPECT_EQ(namesOf(invitableContactList(f.roots, *f.services, QStringLiteral("k1/e5"))),
              (std::vector<QString>{"bob", "cat"}));
    // The shared vault's own root element names the same shared vault.
    EXPECT_EQ(namesOf(invitableContactList(f.roots, *f.services, QStringLiteral("k1"))),
              (std::vector<QString>{"bob", "cat"}));

    // The vault remains the current one; losing its unlocked state is enough to empty the list.
    f.lock(1);
    EXPECT_TRUE(invitableContactList(f.roots, *f.services, QStringLiteral("k1/e5")).empty());
}
