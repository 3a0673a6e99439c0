#pragma once
// The multiple selection of the credential list: none outside selection mode, else the list of
// selected elements (possibly empty). Elements compare with ==, so element states held by
// pointer compare by identity and folder rows by value. A recomputed credential list does not
// replace the states that were selected.

#include "foundation/observable.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kelvaro {

template <typename Element>
using CredentialSelection = std::optional<std::vector<Element>>;

template <typename Element>
class SelectedCredentials {
public:
    Observable<CredentialSelection<Element>> valueNotifier{std::nullopt};

    // Appends the element; enters selection mode.
    void select(const Element& element) {
        auto next = valueNotifier.value().value_or(std::vector<Element>{});
        next.push_back(element);
        valueNotifier.setValue(std::move(next));
    }

    // Removes every entry equal to the element; the selection mode stays, even when empty.
    void unselect(const Element& element) {
        if (!valueNotifier.value()) return;
        auto next = *valueNotifier.value();
        next.erase(std::remove(next.begin(), next.end(), element), next.end());
        valueNotifier.setValue(std::move(next));
    }

    void selectAll(std::vector<Element> elements) { valueNotifier.setValue(std::move(elements)); }

    // An empty selection; the selection mode stays.
    std::vector<Element> unselectAll() {
        valueNotifier.setValue(std::vector<Element>{});
        return {};
    }

    // Leaves selection mode.
    void reset() { valueNotifier.setValue(std::nullopt); }
};

template <typename Element>
int nbSelected(const CredentialSelection<Element>& selection) {
    return selection ? int(selection->size()) : 0;
}

template <typename Element>
bool isCredentialSelected(const Element& element, const CredentialSelection<Element>& selection) {
    return selection && std::find(selection->begin(), selection->end(), element) != selection->end();
}

}  // namespace kelvaro
