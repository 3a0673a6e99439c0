#include "business_logic/business_to_ui_model/tree/folder_tree.h"

#include "business_logic/services/helpers/search.h"
#include "foundation/error_reporting.h"

#include <algorithm>

namespace kelvaro {

namespace {

const QLatin1Char kSlash('/');

bool noteMatches(const std::optional<QString>& note, const QString& text) {
    return note && note->contains(text);
}

}  // namespace

bool credentialMatchesSearch(const CredentialElementState& element, const QString& text,
                             const CredentialFilter& filter, SearchTextCache& cache) {
    SearchTextCache::Texts texts = cache.of(element);
    if (filter.searchInCredentialNames && texts.name().contains(text)) return true;
    return visitCredential(
        element, [](const FolderState&) { return false; },
        [&](const InternetAccountState&) {
            if (filter.searchInUrlOrigins) {
                // An account whose urls cannot be read is left out, whatever its other fields.
                const std::optional<QStringList>& origins = texts.urlOrigins();
                if (!origins) return false;
                if (std::any_of(origins->begin(), origins->end(), [&](const QString& o) { return o.contains(text); }))
                    return true;
            }
            if (filter.searchInLogins && texts.login().contains(text)) return true;
            return filter.searchInNotes && noteMatches(texts.note(), text);
        },
        [&](const SecureCodeState&) { return filter.searchInNotes && noteMatches(texts.note(), text); },
        [&](const ConnectorAccountState&) {
            if (filter.searchInUrlOrigins && texts.url().contains(text)) return true;
            return filter.searchInNotes && noteMatches(texts.note(), text);
        });
}

void FolderTree::formatAndApplySearch(const QString& search, const CredentialFilter& filter) {
    SearchTextCache texts;
    formatAndApplySearch(search, filter, texts);
}

QString normaliseSearch(const QString& search) {
    // The path separators survive the normalisation, which would drop them.
    QStringList pieces = search.split(kSlash);
    for (QString& piece : pieces) piece = prepareForSearchMatch(piece);
    return pieces.join(kSlash);
}

void FolderTree::formatAndApplySearch(const QString& search, const CredentialFilter& filter, SearchTextCache& texts) {
    const QString normalised = normaliseSearch(search);
    if (normalised.isEmpty()) return;
    _applySearch(normalised, filter, texts);
}

void FolderTree::_filterCredentials(const QString& text, const CredentialFilter& filter, SearchTextCache& texts) {
    credentials.erase(
        std::remove_if(credentials.begin(), credentials.end(),
                       [&](const auto& element) { return !credentialMatchesSearch(*element, text, filter, texts); }),
        credentials.end());
}

void FolderTree::_keepSubfoldersNamed(const QString& text) {
    subfolders.erase(std::remove_if(subfolders.begin(), subfolders.end(),
                                    [&](const auto& sub) { return !sub->searchableName().contains(text); }),
                     subfolders.end());
}

void FolderTree::_applySearch(const QString& search, const CredentialFilter& filter, SearchTextCache& texts) {
    // Without recursion: another user of a shared vault decides how deep the tree is. A node
    // whose sub-folders are pruned once they are searched is visited again after them.
    struct Step {
        FolderTree* node;
        QString search;
        bool prune;  // the second visit
    };
    std::vector<Step> pending{{this, search, false}};
    while (!pending.empty()) {
        Step step = std::move(pending.back());
        pending.pop_back();
        FolderTree& node = *step.node;
        const QString& s = step.search;
        auto& subs = node.subfolders;

        if (step.prune) {
            // A sub-folder stays when its name matches or something is left in it.
            subs.erase(std::remove_if(subs.begin(), subs.end(),
                                      [&](const auto& sub) {
                                          return !sub->searchableName().contains(s) && sub->credentials.empty() &&
                                                 sub->subfolders.empty();
                                      }),
                       subs.end());
            continue;
        }

        if (s.startsWith(kSlash)) {
            // A path anchored at this node.
            const qsizetype second = s.indexOf(kSlash, 1);
            if (second < 0) {
                const QString text = s.mid(1);
                if (text.isEmpty()) continue;
                node._filterCredentials(text, filter, texts);
                node._keepSubfoldersNamed(text);  // kept whole
                continue;
            }
            node.credentials.clear();
            const QString folderPart = s.mid(1, second - 1);
            if (!folderPart.isEmpty()) node._keepSubfoldersNamed(folderPart);
            const QString rest = s.mid(second);
            for (const auto& sub : subs) pending.push_back({sub.get(), rest, false});
            continue;
        }

        const qsizetype slash = s.indexOf(kSlash);
        if (slash < 0) {
            node._filterCredentials(s, filter, texts);
            pending.push_back({&node, s, true});
            // A folder whose name matches keeps all its content.
            for (const auto& sub : subs)
                if (!sub->searchableName().contains(s)) pending.push_back({sub.get(), s, false});
        } else {
            // "head/rest": the path may start in any folder below whose name holds head.
            node.credentials.clear();
            if (subs.empty()) continue;
            pending.push_back({&node, s, true});
            const QString head = s.left(slash);
            const QString rest = s.mid(slash);
            for (const auto& sub : subs)
                pending.push_back({sub.get(), sub->searchableName().contains(head) ? rest : s, false});
        }
    }
}

}  // namespace kelvaro
