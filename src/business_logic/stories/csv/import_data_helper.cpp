#include "business_logic/stories/csv/import_data_helper.h"

#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/external_models/elements/element_id.h"
#include "business_logic/services/csv/import_file_parse.h"
#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/stories/elements/element_value_limit.h"
#include "business_logic/stories/otp/totp_stories.h"
#include "business_logic/stories/perso_vault/methods/element_event_builders.h"
#include "foundation/overloaded.h"

#include <QHash>
#include <QUrl>

#include <optional>
#include <unordered_map>
#include <utility>

namespace kelvaro {

namespace {

// A folder of the import: one of the vault (its id known) or one to create (its id drawn once
// every event is built).
struct ImportFolder {
    std::optional<QString> existingId;
    QString name;
    // The folder it lies in, as an index into the import's folders; none for the root.
    std::optional<std::size_t> parent;
};

class FolderPlan {
public:
    explicit FolderPlan(const ImportTarget& target) : _target(target) {}

    // The folder that stands for the path (none for the root), planned level by level.
    std::optional<std::size_t> folderOf(const QString& path) {
        if (path.isEmpty()) return std::nullopt;
        if (const auto known = _byPath.constFind(path); known != _byPath.constEnd()) {
            if (*known == kRoot) return std::nullopt;
            return *known;
        }
        std::optional<std::size_t> parent;
        QString running;
        for (const QString& level : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            running = running.isEmpty() ? level : running + QLatin1Char('/') + level;
            if (const auto known = _byPath.constFind(running); known != _byPath.constEnd()) {
                parent = *known;
                continue;
            }
            const std::size_t index = folders.size();
            folders.push_back(ImportFolder{_existing(level, parent), level, parent});
            _byPath.insert(running, index);
            parent = index;
        }
        _byPath.insert(path, parent.value_or(kRoot));
        return parent;
    }

    std::vector<ImportFolder> folders;

private:
    static constexpr std::size_t kRoot = std::size_t(-1);

    // A folder of the vault with that name under that parent (the last one listed), unless the
    // parent is itself new (it holds nothing yet) or the folder is a shared vault's.
    std::optional<QString> _existing(const QString& name, std::optional<std::size_t> parent) {
        QString parentId = QString::fromLatin1(kRootFolderId);
        if (parent) {
            if (!folders[*parent].existingId) return std::nullopt;
            parentId = *folders[*parent].existingId;
        }
        if (!_vaultFolders) {
            // The state does not change during the import: it is read once.
            _vaultFolders.emplace();
            if (_target.getFolders) {
                for (const auto& folder : _target.getFolders()) {
                    if (ElementIDX::isShared(folder->id)) continue;
                    _vaultFolders->insert({folder->parentID, folder->name}, folder->id);
                }
            }
        }
        const auto found = _vaultFolders->constFind({parentId, name});
        if (found == _vaultFolders->constEnd()) return std::nullopt;
        return *found;
    }

    const ImportTarget& _target;
    QHash<QString, std::size_t> _byPath;
    std::optional<QHash<std::pair<QString, QString>, QString>> _vaultFolders;
};

// The descriptor of a one-time-password cell that is an "otpauth" URL of host "totp" with a
// secret; none for anything else, which is dropped without a word.
std::optional<TotpUrlDescriptor> totpOf(const QString& cell) {
    if (cell.isEmpty()) return std::nullopt;
    const QUrl uri(cell);
    if (!uri.isValid() || !TotpStories::validateTotpUri(uri)) return std::nullopt;
    return TotpUrlDescriptor::fromValidatedUri(uri);
}

std::optional<QString> noteOf(const QString& note) {
    if (note.isEmpty()) return std::nullopt;
    return note;
}

bool fitsElementValueLimit(const CSVParseResult& row) {
    return std::visit(
        Overloaded{
            [](const CSVParseResultInternetAccount& r) {
                return fitElementValueLimit({r.folder, r.note, r.name, r.username, r.password, r.totp}, r.urls);
            },
            [](const CSVParseResultSecureCode& r) {
                return fitElementValueLimit({r.folder, r.note, r.name, r.code});
            },
        },
        row);
}

// A row's element event, ids left to fill.
struct PendingElement {
    KelvaroEvent event;
    std::optional<std::size_t> folder;
};

}  // namespace

QString defaultInternetAccountName(int number) {
    return QStringLiteral("Compte Internet %1").arg(number);
}

QString defaultSecureCodeName(int number) {
    return QStringLiteral("Code %1").arg(number);
}

void ImportRefusals::throwIfAny() const {
    if (!entryNames.isEmpty()) throw ElementValueTooLargeException(entryNames, kMaxElementValueLength);
}

ImportRefusals importRows(const std::vector<CSVParseResult>& rows, const ImportTarget& target) {
    std::vector<bool> fits(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) fits[i] = fitsElementValueLimit(rows[i]);
    FolderPlan plan(target);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (fits[i]) plan.folderOf(folderOf(rows[i]));

    // Rows without a name share a number with the first row equal to them.
    std::unordered_map<CSVParseResult, int> firstPosition;
    const auto numberOf = [&firstPosition, &rows](std::size_t index) {
        return firstPosition.try_emplace(rows[index], int(index)).first->second + 1;
    };

    ImportRefusals refusals;
    std::vector<PendingElement> elements;
    elements.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto folder = fits[i] ? plan.folderOf(folderOf(rows[i])) : std::nullopt;
        std::visit(Overloaded{
                       [&](const CSVParseResultInternetAccount& row) {
                           const std::optional<QString> firstUrl =
                               row.urls.isEmpty() ? std::nullopt : std::optional<QString>(row.urls.front());
                           QString name = row.name;
                           if (name.isEmpty())
                               name = getNonEmptyName(name, firstUrl, defaultInternetAccountName(numberOf(i)));
                           if (!fits[i]) {
                               refusals.entryNames.append(name);
                               return;
                           }
                           elements.push_back({InternetAccountCreationEvent{{},
                                                                            std::move(name),
                                                                            row.urls,
                                                                            row.username,
                                                                            row.password,
                                                                            noteOf(row.note),
                                                                            totpOf(row.totp),
                                                                            {},
                                                                            target.now},
                                               folder});
                       },
                       [&](const CSVParseResultSecureCode& row) {
                           QString name = row.name.isEmpty() ? defaultSecureCodeName(numberOf(i)) : row.name;
                           if (!fits[i]) {
                               refusals.entryNames.append(name);
                               return;
                           }
                           elements.push_back(
                               {SecureCodeCreationEvent{{}, std::move(name), row.code, {}, noteOf(row.note)}, folder});
                       },
                   },
                   rows[i]);
    }

    // Every event is built: ids are drawn, then the events go in together.
    std::vector<QString> folderIds;
    folderIds.reserve(plan.folders.size());
    std::vector<KelvaroEvent> events;
    events.reserve(plan.folders.size() + elements.size());
    const auto idOf = [&folderIds](std::optional<std::size_t> folder) {
        return folder ? folderIds[*folder] : QString::fromLatin1(kRootFolderId);
    };
    for (const auto& folder : plan.folders) {
        if (folder.existingId) {
            folderIds.push_back(*folder.existingId);
            continue;
        }
        folderIds.push_back(target.nextElementID());
        events.push_back(FolderCreationEvent{folderIds.back(), folder.name, idOf(folder.parent)});
    }
    for (auto& element : elements) {
        withIds(element.event, target.nextElementID(), idOf(element.folder));
        events.push_back(std::move(element.event));
    }
    for (auto& event : events) target.addEvent(std::move(event));
    return refusals;
}

ImportRefusals importDataHelper(const QByteArray& bytes, const ImportTarget& target, ImportType type) {
    return importRows(parseImportFile(bytes, type, kImportLimits), target);
}

}  // namespace kelvaro
