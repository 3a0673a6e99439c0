#pragma once
// A small vault with every case the tree meets: nested folders, an empty folder, a shared
// vault at the root, a shared vault inside a personal folder, an element whose folder is gone,
// every credential kind and every strength.
//
//   root: Mail (strong), Orphan (parent "99", unknown)
//   Perso "1": Forum (orange), Partner (connector)
//     Bank "2": Bank site (red), Loan (no password)
//   Work "3": Door code (secure code), NoPass (no password)
//     Nested share "s2/r" (shared vault root): Intranet (shared, strong)
//   Empty "4"
//   Team "s1/r" (shared vault root)
//     Docs "s1/a": Wiki (shared, strong)

#include "business_logic/business_to_ui_model/tree/folder_tree.h"

#include <memory>
#include <vector>

namespace kelvaro::testing {

// An account as the account list shows it, weighed at that level (unknown: no password).
inline ShownInternetAccount weighedAccount(const QString& id, const QString& name, const QString& parentID,
                                           AggStrength level, QStringList urls = {}, QString login = {},
                                           std::optional<QString> note = std::nullopt) {
    const bool hasPassword = level != AggStrength::unknown;
    return {InternetAccountState::make({.id = id,
                                        .name = name,
                                        .parentID = parentID,
                                        .urls = std::move(urls),
                                        .login = std::move(login),
                                        .password = hasPassword ? QStringLiteral("secret") : QString(),
                                        .note = std::move(note)}),
            hasPassword ? std::optional(DetailedStrength{level, 0, {}}) : std::nullopt};
}

struct SampleVault {
    std::vector<std::shared_ptr<const FolderState>> folders{
        FolderState::make("1", "Perso", "0_0"),    FolderState::make("2", "Bank", "1"),
        FolderState::make("3", "Work", "0_0"),     FolderState::make("s2/r", "Nested share", "3", true),
        FolderState::make("4", "Empty", "0_0"),    FolderState::make("s1/r", "Team", "0_0", true),
        FolderState::make("s1/a", "Docs", "s1/r"),
    };
    InternetAccountList accounts{
        weighedAccount("10", "Mail", "0_0", AggStrength::green, {"https://mail.example.com/inbox"}, "me@mail.example"),
        weighedAccount("11", "Orphan", "99", AggStrength::green),
        weighedAccount("12", "Forum", "1", AggStrength::orange, {}, {}, QStringLiteral("Résumé of the rules")),
        weighedAccount("13", "Bank site", "2", AggStrength::red),
        weighedAccount("14", "Loan", "2", AggStrength::unknown),
        weighedAccount("15", "NoPass", "3", AggStrength::unknown),
        weighedAccount("s2/16", "Intranet", "s2/r", AggStrength::green),
        weighedAccount("s1/17", "Wiki", "s1/a", AggStrength::green),
    };
    std::vector<std::shared_ptr<const SecureCodeState>> codes{
        SecureCodeState::make({.id = "20", .name = "Door code", .parentID = "3", .code = "1234"}),
    };
    std::vector<std::shared_ptr<const ConnectorAccountState>> connectors{
        ConnectorAccountState::make(
            {.id = "30", .name = "Partner", .parentID = "1", .url = "https://partner.example/app"}),
    };

    std::unique_ptr<FolderTree> build(const CredentialFilter& filter = CredentialFilter::none()) const {
        return buildFilteredFolderTree(connectors, filter, folders, accounts, codes);
    }
};

}  // namespace kelvaro::testing
