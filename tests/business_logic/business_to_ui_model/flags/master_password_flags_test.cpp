/*
 * Drives the two flag helpers through fake vaults and observables and checks what they publish.
 * The first test changes the current vault and the data its services return, reading the flags
 * after each step. The second feeds an index and a vault list to a hook and records each opening
 * in order, so repeated, unmatched and late cases show up in one vector.
 */
#include "business_logic/business_to_ui_model/flags/master_password_flags.h"
#include "business_logic/business_to_ui_model/flags/use_initial_pro_vault.h"

#include "../fakes/vault_fixture.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

TEST(MasterPasswordFlags, DevicesWithAnotherPasswordFollowTheCurrentPersonalVault) {
    VaultFixture f;
    QStringList otherDevices{QStringLiteral("old laptop")};
    f.services->getDevicesHavingOtherMasterPassword = [&](std::int64_t vaultIndex) {
        return vaultIndex == 1 ? otherDevices : QStringList{};
    };
    f.services->hasPassword = [](std::int64_t vaultIndex) { return vaultIndex != 2; };
    MasterPasswordFlags flags(f.roots, f.services);
    EXPECT_TRUE(flags.devicesWithDifferentMasterPasswordState.value().isEmpty());

    f.roots.setCurrentVault(1, false);
    EXPECT_EQ(flags.devicesWithDifferentMasterPasswordState.value(), otherDevices);
    // The service lambda holds this list by reference, so the append changes its next answer, and
    // the update makes the flag ask again.
    otherDevices.append(QStringLiteral("phone"));
    f.roots.vaultStateDidUpdate();
    EXPECT_EQ(flags.devicesWithDifferentMasterPasswordState.value().size(), 2);

    // The service would still answer with two devices for index 1; only the pro flag makes the
    // result empty.
    f.roots.setCurrentVault(1, true);
    EXPECT_TRUE(flags.devicesWithDifferentMasterPasswordState.value().isEmpty());

    EXPECT_TRUE(flags.hasPassword(CurrentVault{1, false}));
    EXPECT_FALSE(flags.hasPassword(CurrentVault{2, false}));  // created without a password
    // The service says false for index 2, so a pro vault's answer does not come from it.
    EXPECT_TRUE(flags.hasPassword(CurrentVault{2, true}));
}

TEST(UseInitialProVault, OpensTheVaultOnEachNewIndexOnlyWhenTheListHoldsIt) {
    Observable<std::optional<std::int64_t>> index(std::nullopt);
    ProVaultPublicDescription seven;
    seven.index = 7;
    seven.email = QStringLiteral("me@corp.example");
    Observable<std::vector<VaultPublicDescription>> vaults(
        std::vector<VaultPublicDescription>{PersoVaultPublicDescription{3, QStringLiteral("Perso")}, seven});
    std::vector<std::int64_t> opened;

    const auto hook =
        useInitialProVault(index, vaults, [&](const ProVaultPublicDescription& d) { opened.push_back(d.index); });
    EXPECT_TRUE(opened.empty());
    index.setValue(7);
    index.setValue(7);  // the same index again triggers nothing
    // Leaving 7 also makes the later return to 7 a change.
    index.setValue(3);  // a personal vault's index: no pro description
    EXPECT_EQ(opened, std::vector<std::int64_t>{7});

    index.setValue(7);
    // The index already holds 7, so this hook runs its callback at once and adds -7 after the
    // first hook's second 7.
    const auto later =
        useInitialProVault(index, vaults, [&](const ProVaultPublicDescription& d) { opened.push_back(-d.index); });
    EXPECT_EQ(opened, (std::vector<std::int64_t>{7, 7, -7}));
}
