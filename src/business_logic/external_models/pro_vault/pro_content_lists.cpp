#include "business_logic/external_models/pro_vault/pro_content_lists.h"

#include <QHash>

#include <algorithm>

namespace kelvaro::pro_content {

namespace {

template <class T, class SameContent>
std::vector<T> repairIds(const std::vector<T>& list, const ElementIdGenerator& newId, SameContent sameContent) {
    std::vector<T> result;
    result.reserve(list.size());
    QHash<QString, std::size_t> firstOfId;
    for (const T& element : list) {
        const auto seen = firstOfId.constFind(element.id);
        if (seen == firstOfId.constEnd()) {
            firstOfId.insert(element.id, result.size());
            result.push_back(element);
            continue;
        }
        if (sameContent(result[*seen], element)) continue;
        // The fresh id is not noted: the counter never gives an id that another element has.
        T renamed = element;
        renamed.id = newId();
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

std::vector<SecureCodeDTO> repairSecureCodeIds(const std::vector<SecureCodeDTO>& codes,
                                               const ElementIdGenerator& newId) {
    return repairIds(codes, newId, [](const SecureCodeDTO& a, const SecureCodeDTO& b) {
        return a.name == b.name && a.code == b.code && a.note == b.note;
    });
}

std::vector<InternetAccountDTO> repairInternetAccountIds(const std::vector<InternetAccountDTO>& accounts,
                                                         const ElementIdGenerator& newId) {
    return repairIds(accounts, newId, [](const InternetAccountDTO& a, const InternetAccountDTO& b) {
        return a.name == b.name && a.login == b.login && a.password == b.password && a.note == b.note &&
               sameUrlsInAnyOrder(a.urls, b.urls);
    });
}

}  // namespace kelvaro::pro_content
