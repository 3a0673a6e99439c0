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
#include <QStringView>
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

// Where a row's folder path leads.
struct PlannedFolder {
    std::optional<std::size_t> folder;  // none for the root
    bool cut = false;                   // the path went deeper than a vault's folders nest
};

// A folder of the import known by the folder it lies in and its name; looked up with a view of a
// level of a row's path, so that finding a known folder copies nothing.
constexpr std::size_t kRootParent = std::size_t(-1);
struct FolderKey {
    std::size_t parent;
    QString name;
};
struct FolderKeyView {
    std::size_t parent;
    QStringView name;
};
struct FolderKeyHash {
    using is_transparent = void;
    std::size_t operator()(const FolderKeyView& key) const noexcept { return qHashMulti(0, key.parent, key.name); }
    std::size_t operator()(const FolderKey& key) const noexcept { return (*this)(FolderKeyView{key.parent, key.name}); }
};
struct FolderKeyEqual {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const noexcept {
        return a.parent == b.parent && QStringView(a.name) == QStringView(b.name);
    }
};

class FolderPlan {
public:
    explicit FolderPlan(const ImportTarget& target) : _target(target) {}

    // The folder that stands for the path, planned level by level down to the deepest a vault's
    // folders nest.
    PlannedFolder folderOf(const QString& path) {
        PlannedFolder planned;
        std::size_t depth = 0;
        for (const QStringView level : QStringView(path).tokenize(u'/', Qt::SkipEmptyParts)) {
            if (depth == kMaxFolderDepth) {
                planned.cut = true;
                break;
            }
            ++depth;
            planned.folder = _child(planned.folder, level);
        }
        return planned;
    }

    std::vector<ImportFolder> folders;

private:
    std::size_t _child(std::optional<std::size_t> parent, QStringView name) {
        const std::size_t parentKey = parent.value_or(kRootParent);
        if (const auto found = _children.find(FolderKeyView{parentKey, name}); found != _children.end())
            return found->second;
        const std::size_t index = folders.size();
        QString owned = name.toString();
        folders.push_back(ImportFolder{_existing(owned, parent), owned, parent});
        _children.emplace(FolderKey{parentKey, std::move(owned)}, index);
        return index;
    }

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
    std::unordered_map<FolderKey, std::size_t, FolderKeyHash, FolderKeyEqual> _children;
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

std::vector<std::exception_ptr> ImportNotices::exceptions() const {
    std::vector<std::exception_ptr> notices;
    if (!leftOut.isEmpty())
        notices.push_back(std::make_exception_ptr(ElementValueTooLargeException(leftOut, kMaxElementValueLength)));
    if (!placedHigher.isEmpty())
        notices.push_back(
            std::make_exception_ptr(ImportFolderTooDeepException(placedHigher, qsizetype(kMaxFolderDepth))));
    return notices;
}

ImportNotices importRows(const std::vector<CSVParseResult>& rows, const ImportTarget& target) {
    std::vector<bool> fits(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) fits[i] = fitsElementValueLimit(rows[i]);
    FolderPlan plan(target);
    std::vector<PlannedFolder> planned(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (fits[i]) planned[i] = plan.folderOf(folderOf(rows[i]));

    // Rows without a name share a number with the first row equal to them.
    std::unordered_map<CSVParseResult, int> firstPosition;
    const auto numberOf = [&firstPosition, &rows](std::size_t index) {
        return firstPosition.try_emplace(rows[index], int(index)).first->second + 1;
    };

    ImportNotices notices;
    std::vector<PendingElement> elements;
    elements.reserve(rows.size());
    // The row is taken, or named among those left out; one placed higher than its path is named too.
    const auto take = [&](std::size_t i, QString name, KelvaroEvent event) {
        if (!fits[i]) {
            notices.leftOut.append(std::move(name));
            return;
        }
        if (planned[i].cut) notices.placedHigher.append(std::move(name));
        elements.push_back({std::move(event), planned[i].folder});
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::visit(Overloaded{
                       [&](const CSVParseResultInternetAccount& row) {
                           const std::optional<QString> firstUrl =
                               row.urls.isEmpty() ? std::nullopt : std::optional<QString>(row.urls.front());
                           QString name = row.name;
                           if (name.isEmpty())
                               name = getNonEmptyName(name, firstUrl, defaultInternetAccountName(numberOf(i)));
                           take(i, name,
                                InternetAccountCreationEvent{{},
                                                             name,
                                                             row.urls,
                                                             row.username,
                                                             row.password,
                                                             noteOf(row.note),
                                                             fits[i] ? totpOf(row.totp) : std::nullopt,
                                                             {},
                                                             target.now});
                       },
                       [&](const CSVParseResultSecureCode& row) {
                           const QString name = row.name.isEmpty() ? defaultSecureCodeName(numberOf(i)) : row.name;
                           take(i, name, SecureCodeCreationEvent{{}, name, row.code, {}, noteOf(row.note)});
                       },
                   },
                   rows[i]);
    }
    // Nothing to queue: the import did not take place.
    if (elements.empty() && !notices.leftOut.isEmpty())
        throw ElementValueTooLargeException(notices.leftOut, kMaxElementValueLength);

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
    return notices;
}

ImportNotices importDataHelper(const QByteArray& bytes, const ImportTarget& target, ImportType type) {
    return importRows(parseImportFile(bytes, type, kImportLimits), target);
}

}  // namespace kelvaro
