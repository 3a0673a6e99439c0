#include "business_logic/business_to_ui_model/tree/search_text_cache.h"

#include "business_logic/services/helpers/safe_uri.h"
#include "business_logic/services/helpers/search.h"
#include "foundation/error_reporting.h"

namespace kelvaro {

SearchTextCache::ElementTexts& SearchTextCache::_entry(const CredentialElementState& element) {
    return _byElement[&element];
}

template <class Value, class Make>
Value SearchTextCache::_remembered(MemoTable<Value>& table, const QString& raw, const Make& make) {
    auto found = table.find(raw);
    if (found == table.end()) found = table.insert(raw, {make(), 0});
    if (found->usedIn != _pass) {
        found->usedIn = _pass;
        ++_usedThisPass;
    }
    return found->value;
}

QString SearchTextCache::_normalised(const QString& raw) {
    return _remembered(_texts, raw, [&] { return prepareForSearchMatch(raw); });
}

std::optional<QString> SearchTextCache::_origin(const QString& url) {
    return _remembered(_origins, url, [&]() -> std::optional<QString> {
        try {
            return prepareForSearchMatch(getSafeOrigin(parseUnsafeUri(url)));
        } catch (...) {
            reportException(QStringLiteral("FolderTree._applySearch"), std::current_exception());
            return std::nullopt;
        }
    });
}

const QString& SearchTextCache::Texts::name() {
    if (!_texts.name) _texts.name = _cache._normalised(_element.name);
    return *_texts.name;
}

const QString& SearchTextCache::Texts::login() {
    if (!_texts.login) _texts.login = _cache._normalised(static_cast<const InternetAccountState&>(_element).login);
    return *_texts.login;
}

const std::optional<QString>& SearchTextCache::Texts::note() {
    if (!_texts.note) {
        const std::optional<QString>* note = visitCredential(
            _element, [](const FolderState&) -> const std::optional<QString>* { return nullptr; },
            [](const InternetAccountState& a) { return &a.note; }, [](const SecureCodeState& c) { return &c.note; },
            [](const ConnectorAccountState& a) { return &a.note; });
        _texts.note = note && *note ? std::optional<QString>(_cache._normalised(**note)) : std::nullopt;
    }
    return *_texts.note;
}

const std::optional<QStringList>& SearchTextCache::Texts::urlOrigins() {
    if (!_texts.urlOrigins) {
        const auto& account = static_cast<const InternetAccountState&>(_element);
        QStringList origins;
        origins.reserve(account.urls.size());
        bool readable = true;
        for (const QString& url : account.urls) {
            std::optional<QString> origin = _cache._origin(url);
            if (!origin) {
                readable = false;
                break;
            }
            origins.append(std::move(*origin));
        }
        _texts.urlOrigins = readable ? std::optional<QStringList>(std::move(origins)) : std::nullopt;
    }
    return *_texts.urlOrigins;
}

const QString& SearchTextCache::Texts::url() {
    if (!_texts.url) _texts.url = _cache._normalised(static_cast<const ConnectorAccountState&>(_element).url);
    return *_texts.url;
}

const QString& SearchTextCache::name(const CredentialElementState& element) {
    return of(element).name();
}

const QString& SearchTextCache::login(const InternetAccountState& account) {
    return of(account).login();
}

const std::optional<QString>& SearchTextCache::note(const CredentialElementState& element) {
    return of(element).note();
}

const std::optional<QStringList>& SearchTextCache::urlOrigins(const InternetAccountState& account) {
    return of(account).urlOrigins();
}

const QString& SearchTextCache::url(const ConnectorAccountState& account) {
    return of(account).url();
}

void SearchTextCache::startPass() {
    _byElement.clear();
    if (_usedThisPass == 0) return;  // no search since the previous rebuild: keep everything
    const std::size_t total = std::size_t(_texts.size() + _origins.size());
    if (total > 2 * _usedThisPass + 256) {
        const std::uint64_t pass = _pass;
        _texts.removeIf([pass](const auto& entry) { return entry.value().usedIn != pass; });
        _origins.removeIf([pass](const auto& entry) { return entry.value().usedIn != pass; });
    }
    ++_pass;
    _usedThisPass = 0;
}

void SearchTextCache::clear() {
    _byElement.clear();
    _texts.clear();
    _origins.clear();
    _usedThisPass = 0;
}

std::size_t SearchTextCache::size() const {
    return std::size_t(_texts.size() + _origins.size());
}

}  // namespace kelvaro
