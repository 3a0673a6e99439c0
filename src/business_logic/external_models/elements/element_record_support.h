#pragma once
// Helpers shared by the element records: hashes that agree with field-wise equality,
// the diagnostic text form, and JSON list reading.

#include "foundation/date_time.h"

#include <boost/json/fwd.hpp>

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvaro::element_records {

inline std::size_t combine(std::size_t seed, std::size_t h) {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

inline std::size_t hashOf(const QString& s) {
    return qHash(s);
}
inline std::size_t hashOf(bool b) {
    return b ? 0x51 : 0x52;
}
inline std::size_t hashOf(std::int64_t i) {
    return std::hash<std::int64_t>{}(i);
}
inline std::size_t hashOf(const DateTime& d) {
    return d.hash();
}
// Records, descriptors and other types with a hash() member.
template <class T>
requires requires(const T& t) {
    t.hash();
}
std::size_t hashOf(const T& t) {
    return t.hash();
}
template <class T>
std::size_t hashOf(const std::optional<T>& o) {
    return o ? combine(0x0e, hashOf(*o)) : 0x0f;
}
template <class T>
std::size_t hashOf(const std::vector<T>& v) {
    std::size_t h = 0xa1;
    for (const auto& e : v) h = combine(h, hashOf(e));
    return h;
}
inline std::size_t hashOf(const QStringList& v) {
    std::size_t h = 0xa3;
    for (const auto& e : v) h = combine(h, hashOf(e));
    return h;
}

// The record's name takes part in the hash, so two kinds with equal fields differ.
template <class... T>
std::size_t hashFields(const char* recordName, const T&... fields) {
    std::size_t h = qHash(QLatin1String(recordName));
    ((h = combine(h, hashOf(fields))), ...);
    return h;
}

// "Name(a: x, b: y)"; secrets are listed by name with their value hidden.
class TextForm {
public:
    explicit TextForm(const char* name) : _text(QLatin1String(name) + QLatin1Char('(')) {}
    TextForm& field(const char* name, const QString& value) { return _add(name, value); }
    TextForm& field(const char* name, bool value) {
        return _add(name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    TextForm& field(const char* name, std::int64_t value) { return _add(name, QString::number(value)); }
    TextForm& field(const char* name, const DateTime& value) { return _add(name, value.toIso()); }
    TextForm& field(const char* name, const std::optional<QString>& value) {
        return _add(name, value ? *value : QStringLiteral("null"));
    }
    TextForm& field(const char* name, const QStringList& values) {
        return _add(name, QLatin1Char('[') + values.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }
    TextForm& secret(const char* name) { return _add(name, QStringLiteral("<hidden>")); }
    QString done() const { return _text + QLatin1Char(')'); }

private:
    TextForm& _add(const char* name, const QString& shown) {
        if (!_first) _text += QStringLiteral(", ");
        _first = false;
        _text += QLatin1String(name) + QStringLiteral(": ") + shown;
        return *this;
    }
    QString _text;
    bool _first = true;
};

// A required array of texts; every entry must be a JSON string.
QStringList readStringList(const boost::json::object& json, std::string_view key);
boost::json::array writeStringList(const QStringList& values);
// A text, or JSON null for none.
boost::json::value optionalString(const std::optional<QString>& value);

}  // namespace kelvaro::element_records
