#pragma once
// The normalised search texts of the credentials, kept across rebuilds of the element lists.
// A vault's state is folded again after every change and every element state is new then,
// while few of their texts have changed; normalising the names and addresses of a large vault
// again would make the first keystroke after each change slow. Texts are found by the element
// first (the same state searched again), else by their raw text, so an unchanged name of a
// new state is not normalised again.
//
// Decrypted texts: the owner clears the cache as soon as no unlocked vault is shown.

#include "business_logic/business_state/element_states/credential_elements.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace kelvaro {

class SearchTextCache {
private:
    struct ElementTexts;

public:
    // The texts of one element, each normalised at its first use; one look-up serves every
    // field a search reads.
    class Texts {
    public:
        const QString& name();
        const QString& login();
        // None when the element has no note.
        const std::optional<QString>& note();
        // The origins of an account's urls; none when one of them cannot be read (the failure
        // is reported once, under the tag of the search).
        const std::optional<QStringList>& urlOrigins();
        // A connector account's whole url.
        const QString& url();

    private:
        friend class SearchTextCache;
        Texts(SearchTextCache& cache, const CredentialElementState& element, ElementTexts& texts)
            : _cache(cache), _element(element), _texts(texts) {}
        SearchTextCache& _cache;
        const CredentialElementState& _element;
        ElementTexts& _texts;
    };
    Texts of(const CredentialElementState& element) { return Texts(*this, element, _entry(element)); }

    const QString& name(const CredentialElementState& element);
    const QString& login(const InternetAccountState& account);
    // None when the element has no note.
    const std::optional<QString>& note(const CredentialElementState& element);
    // The origins of an account's urls; none when one of them cannot be read (the failure is
    // reported once, under the tag of the search).
    const std::optional<QStringList>& urlOrigins(const InternetAccountState& account);
    // A connector account's whole url.
    const QString& url(const ConnectorAccountState& account);

    // The element lists were rebuilt: the entries by element are dropped (the states they were
    // made for may be gone); raw texts that the searches since the previous rebuild did not
    // use go once they outnumber the used ones.
    void startPass();
    void clear();
    // Raw texts held.
    std::size_t size() const;

private:
    struct ElementTexts {
        std::optional<QString> name;
        std::optional<QString> login;
        std::optional<std::optional<QString>> note;
        std::optional<std::optional<QStringList>> urlOrigins;
        std::optional<QString> url;
    };
    // Raw text -> its normalised form, and account url -> its normalised origin (none when
    // it cannot be read), each with the last pass that used it.
    template <class Value>
    struct Memo {
        Value value;
        std::uint64_t usedIn;
    };
    template <class Value>
    using MemoTable = QHash<QString, Memo<Value>>;

    ElementTexts& _entry(const CredentialElementState& element);
    QString _normalised(const QString& raw);
    std::optional<QString> _origin(const QString& url);

    template <class Value, class Make>
    Value _remembered(MemoTable<Value>& table, const QString& raw, const Make& make);

    std::unordered_map<const CredentialElementState*, ElementTexts> _byElement;
    MemoTable<QString> _texts;
    MemoTable<std::optional<QString>> _origins;
    std::uint64_t _pass = 1;
    // Raw texts used during this pass.
    std::size_t _usedThisPass = 0;
};

}  // namespace kelvaro
