#include "business_logic/business_to_ui_model/tree/folder_tree.h"

#include "business_logic/services/helpers/search.h"
#include "foundation/error_reporting.h"

#include <algorithm>

namespace kelvaro {

namespace {

const QLatin1Char kSlash('/');

// None when the urls cannot be read.
std::optional<bool> urlsMatch(const InternetAccountState& account, const QString& text) {
    const QStringList* urls = nullptr;
    try {
        urls = &account.searchableUrls();
    } catch (...) {
        reportException(QStringLiteral("FolderTree._applySearch"), std::current_exception());
        return std::nullopt;
    }
    return std::any_of(urls->begin(), urls->end(), [&](const QString& url) { return url.contains(text); });
}

bool noteMatches(const std::optional<QString>& note, const QString& text) {
    return note && note->contains(text);
}

}  // namespace

bool credentialMatchesSearch(const CredentialElementState& element, const QString& text,
                             const CredentialFilter& filter) {
    if (filter.searchInCredentialNames && element.searchableName().contains(text)) return true;
    return visitCredential(
        element, [](const FolderState&) { return false; },
        [&](const InternetAccountState& account) {
            if (filter.searchInUrlOrigins) {
                // An account whose urls cannot be read is left out, whatever its other fields.
                const std::optional<bool> found = urlsMatch(account, text);
                if (!found) return false;
                if (*found) return true;
            }
            if (filter.searchInLogins && account.searchableLogin().contains(text)) return true;
            return filter.searchInNotes && noteMatches(account.searchableNote(), text);
        },
        [&](const SecureCodeState& code) { return filter.searchInNotes && noteMatches(code.searchableNote(), text); },
        [&](const ConnectorAccountState& account) {
            if (filter.searchInUrlOrigins && account.searchableUrl().contains(text)) return true;
            return filter.searchInNotes && noteMatches(account.searchableNote(), text);
        });
}

void FolderTree::formatAndApplySearch(const QString& search, const CredentialFilter& filter) {
    // The path separators survive the normalisation, which would drop them.
    QStringList pieces = search.split(kSlash);
    for (QString& piece : pieces) piece = prepareForSearchMatch(piece);
    const QString normalised = pieces.join(kSlash);
    if (normalised.isEmpty()) return;
    _applySearch(normalised, filter);
}

void FolderTree::_filterCredentials(const QString& text, const CredentialFilter& filter) {
    credentials.erase(
        std::remove_if(credentials.begin(), credentials.end(),
                       [&](const auto& element) { return !credentialMatchesSearch(*element, text, filter); }),
        credentials.end());
}

void FolderTree::_keepSubfoldersNamed(const QString& text) {
    subfolders.erase(std::remove_if(subfolders.begin(), subfolders.end(),
                                    [&](const auto& sub) { return !sub->searchableName().contains(text); }),
                     subfolders.end());
}

void FolderTree::_applySearch(const QString& search, const CredentialFilter& filter) {
    if (search.startsWith(kSlash)) {
        // A path anchored at this node.
        const qsizetype second = search.indexOf(kSlash, 1);
        if (second < 0) {
            const QString text = search.mid(1);
            if (text.isEmpty()) return;
            _filterCredentials(text, filter);
            _keepSubfoldersNamed(text);  // kept whole
            return;
        }
        credentials.clear();
        const QString folderPart = search.mid(1, second - 1);
        if (!folderPart.isEmpty()) _keepSubfoldersNamed(folderPart);
        const QString rest = search.mid(second);
        for (const auto& sub : subfolders) sub->_applySearch(rest, filter);
        return;
    }

    const qsizetype slash = search.indexOf(kSlash);
    if (slash < 0) {
        _filterCredentials(search, filter);
        // A folder whose name matches keeps all its content.
        for (const auto& sub : subfolders)
            if (!sub->searchableName().contains(search)) sub->_applySearch(search, filter);
    } else {
        // "head/rest": the path may start in any folder below whose name holds head.
        credentials.clear();
        if (subfolders.empty()) return;
        const QString head = search.left(slash);
        const QString rest = search.mid(slash);
        for (const auto& sub : subfolders)
            sub->_applySearch(sub->searchableName().contains(head) ? rest : search, filter);
    }
    subfolders.erase(std::remove_if(subfolders.begin(), subfolders.end(),
                                    [&](const auto& sub) {
                                        return !sub->searchableName().contains(search) && sub->listItemCount() == 0;
                                    }),
                     subfolders.end());
}

}  // namespace kelvaro
