/*
 * Formats the element lists of a vault state for comparison with expected text. The template
 * addElementLines passes each list to addLine with a small formatter, and placed gives the part
 * shared by elements that have a parent. Lines come in a fixed order, from cards to connectors,
 * and the caller joins them.
 */
#pragma once
// A short text of a personal or professional vault state, one line per non-empty list, so
// that a table of logs can state the whole expected state at once.

#include "business_logic/business_state/element_states/connector_account_state.h"
#include "business_logic/business_state/element_states/folder_state.h"
#include "business_logic/business_state/element_states/internet_account_state.h"
#include "business_logic/business_state/element_states/secure_code_state.h"

#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace kelvaro::testing {

// Gives id<parent "name", for example 13<12 "Sub", with " one" added for the element of a
// one-element shared vault.
inline QString placed(const CredentialElementState& e) {
    return e.id + QLatin1Char('<') + e.parentID + QStringLiteral(" \"") + e.name + QLatin1Char('"') +
           (e.isOneElementSharedVault ? QStringLiteral(" one") : QString());
}

template <class T, class F>
void addLine(QStringList& lines, const char* label, const std::vector<T>& items, F&& describe) {
    // An empty list leaves no line, not even its label, so expected texts leave it out.
    if (items.empty()) return;
    QStringList parts;
    for (const auto& item : items) parts.append(describe(item));
    lines.append(QLatin1String(label) + QStringLiteral(": ") + parts.join(QStringLiteral(" | ")));
}

// The element lists that both vault kinds have.
template <class State>
void addElementLines(QStringList& lines, const State& s) {
    // Cards and ibans are described without a parent; the lists below hold pointers, hence the
    // dereferences.
    addLine(lines, "cards", s.creditCards,
            [](const auto& c) { return c.id + QStringLiteral(" \"") + c.cardTitle + QLatin1Char('"'); });
    addLine(lines, "ibans", s.ibans,
            [](const auto& i) { return i.id + QStringLiteral(" \"") + i.ibanTitle + QLatin1Char('"'); });
    addLine(lines, "folders", s.folders, [](const std::shared_ptr<const FolderState>& f) {
        return placed(*f) + (f->isSharedVault ? QStringLiteral(" shared") : QString());
    });
    addLine(lines, "codes", s.secureCodes, [](const auto& c) { return placed(*c); });
    addLine(lines, "accounts", s.internetAccounts, [](const std::shared_ptr<const InternetAccountState>& a) {
        // The brackets belong to the non-empty branch only, so an account without urls ends after
        // its name.
        return placed(*a) + (a->urls.isEmpty() ? QString() : QStringLiteral(" [") + a->urls.join(' ') + ']');
    });
    addLine(lines, "connectors", s.connectorAccounts, [](const auto& c) { return placed(*c); });
}

}  // namespace kelvaro::testing
