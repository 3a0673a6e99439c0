#pragma once
// Reading and writing of the element lists of the professional contents, and the repair of
// element ids that a list holds twice.

#include "business_logic/external_models/elements/internet_account_dto.h"
#include "business_logic/external_models/elements/secure_code_dto.h"
#include "foundation/json_io.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace kelvaro::pro_content {

// A required array whose every element is an object read by T::fromJson.
template <class T>
std::vector<T> readList(const boost::json::object& json, std::string_view key) {
    const boost::json::array& array = json::readArray(json, key);
    std::vector<T> list;
    list.reserve(array.size());
    for (const boost::json::value& element : array) list.push_back(T::fromJson(json::asObject(element, key)));
    return list;
}

template <class T>
boost::json::array writeList(const std::vector<T>& list) {
    boost::json::array array;
    array.reserve(list.size());
    for (const T& element : list) array.emplace_back(element.toJson());
    return array;
}

using ElementIdGenerator = std::function<QString()>;

// Moves the element counter one up and returns it as decimal text. Throws ContentFoldError
// when the counter stands at the largest 64-bit integer, rather than wrap to negative ids.
QString advanceElementCounter(std::int64_t& counter);

// The ids the lists hold.
template <class... Lists>
QSet<QString> idsIn(const Lists&... lists) {
    QSet<QString> ids;
    const auto add = [&ids](const auto& list) {
        for (const auto& element : list) ids.insert(element.id);
    };
    (add(lists), ...);
    return ids;
}

// Fresh ids from the counter for the repair of repeated ids, skipping those an element of
// the content already has (a counter read from a document may lag behind its ids).
template <class... Lists>
ElementIdGenerator freshIdGenerator(std::int64_t& counter, const Lists&... lists) {
    return [&counter, present = idsIn(lists...)] {
        QString id;
        do {
            id = advanceElementCounter(counter);
        } while (present.contains(id));
        return id;
    };
}

// Walking the list in order, an element whose id repeats an earlier one is dropped when it
// is a copy of the first element with that id (name, code and note), otherwise kept under
// a fresh id.
std::vector<SecureCodeDTO> repairSecureCodeIds(const std::vector<SecureCodeDTO>& codes,
                                               const ElementIdGenerator& newId);
// As above; copies compare name, login, password, note and the urls as a multiset (parent
// and one-time password are not compared).
std::vector<InternetAccountDTO> repairInternetAccountIds(const std::vector<InternetAccountDTO>& accounts,
                                                         const ElementIdGenerator& newId);

}  // namespace kelvaro::pro_content
