#include "business_logic/external_models/elements/fix_same_id.h"

#include <QHash>

#include <algorithm>

namespace kelvaro {

namespace {

// Walks the list keeping the first element of each id; a later element with a seen id is
// dropped when it is a copy of that first one, else kept under a new id (not noted: the
// content's counter gives ids that no element has).
template <class T, class SameContent>
std::vector<T> fixSameId(const std::vector<T>& list, const ElementIdGenerator& newId, SameContent sameContent) {
    std::vector<T> result;
    result.reserve(list.size());
    QHash<QString, qsizetype> firstIndexOfId;
    for (const T& element : list) {
        const auto seen = firstIndexOfId.constFind(element.id);
        if (seen == firstIndexOfId.constEnd()) {
            firstIndexOfId.insert(element.id, static_cast<qsizetype>(result.size()));
            result.push_back(element);
            continue;
        }
        if (sameContent(result[static_cast<std::size_t>(*seen)], element)) continue;
        T renamed = element;
        // A counter behind the ids in use (a damaged or foreign document) can give one of
        // them again: draw until the id is new to the list.
        do renamed.id = newId();
        while (firstIndexOfId.contains(renamed.id));
        firstIndexOfId.insert(renamed.id, static_cast<qsizetype>(result.size()));
        result.push_back(std::move(renamed));
    }
    return result;
}

bool sameUrlsInAnyOrder(QStringList a, QStringList b) {
    if (a.size() != b.size()) return false;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

}  // namespace

std::vector<InternetAccountDTO> fixSameIdInInternetAccountList(const std::vector<InternetAccountDTO>& accounts,
                                                               const ElementIdGenerator& newId) {
    return fixSameId(accounts, newId, [](const InternetAccountDTO& a, const InternetAccountDTO& b) {
        return a.name == b.name && a.login == b.login && a.password == b.password && a.note == b.note &&
               sameUrlsInAnyOrder(a.urls, b.urls);
    });
}

std::vector<SecureCodeDTO> fixSameIdInSecureCodeList(const std::vector<SecureCodeDTO>& codes,
                                                     const ElementIdGenerator& newId) {
    return fixSameId(codes, newId, [](const SecureCodeDTO& a, const SecureCodeDTO& b) {
        return a.name == b.name && a.code == b.code && a.note == b.note;
    });
}

}  // namespace kelvaro
