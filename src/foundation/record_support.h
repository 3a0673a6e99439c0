#pragma once
// Helpers shared by the value records: hashes that agree with field-wise equality, the
// "Name(field: value, ...)" diagnostic text form in which secrets show as hidden, and the
// lookups of enumerations kept as tables of (value, name, wire text).

#include "foundation/date_time.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace kelvaro::records {

inline std::size_t combine(std::size_t seed, std::size_t h) {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

inline std::size_t hashOf(const QString& s) {
    return qHash(s);
}
inline std::size_t hashOf(bool b) {
    return b ? 0x71 : 0x72;
}
inline std::size_t hashOf(std::int64_t i) {
    return std::hash<std::int64_t>{}(i);
}
inline std::size_t hashOf(int i) {
    return std::hash<std::int64_t>{}(i);
}
inline std::size_t hashOf(double d) {
    return std::hash<double>{}(d == 0.0 ? 0.0 : d);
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
inline std::size_t hashOf(const QStringList& v) {
    std::size_t h = 0xa3;
    for (const auto& e : v) h = combine(h, hashOf(e));
    return h;
}
template <class E>
requires std::is_enum_v<E> std::size_t hashOf(E e) {
    return std::hash<std::underlying_type_t<E>>{}(static_cast<std::underlying_type_t<E>>(e));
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

// The type's name takes part in the hash, so equal fields of two record types differ.
template <class... T>
std::size_t hashFields(const char* typeName, const T&... fields) {
    std::size_t h = qHash(QLatin1String(typeName));
    ((h = combine(h, hashOf(fields))), ...);
    return h;
}

// Values inside text forms.
inline QString show(const QString& s) {
    return s;
}
inline QString show(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString show(std::int64_t i) {
    return QString::number(i);
}
inline QString show(int i) {
    return QString::number(i);
}
inline QString show(double d) {
    return QString::number(d);
}
inline QString show(const DateTime& d) {
    return d.toIso();
}
inline QString show(const QStringList& v) {
    return QStringLiteral("[") + v.join(QStringLiteral(", ")) + QStringLiteral("]");
}
template <class T>
QString show(const std::optional<T>& o) {
    return o ? show(*o) : QStringLiteral("null");
}
template <class T>
QString show(const std::vector<T>& v) {
    QStringList parts;
    for (const auto& e : v) parts << show(e);
    return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

// What a text form shows in place of a secret.
inline QString hidden() {
    return QStringLiteral("<hidden>");
}

// "Name(a: x, b: y)" from the name and (field name, shown value) pairs in order.
class TextForm {
public:
    explicit TextForm(const QString& name) : _text(name + QLatin1Char('(')) {}
    template <class T>
    TextForm& field(const char* fieldName, const T& value) {
        return raw(fieldName, show(value));
    }
    TextForm& secret(const char* fieldName) { return raw(fieldName, hidden()); }
    TextForm& raw(const char* fieldName, const QString& shown) {
        if (!_first) _text += QStringLiteral(", ");
        _first = false;
        _text += QLatin1String(fieldName) + QStringLiteral(": ") + shown;
        return *this;
    }
    QString done() const { return _text + QLatin1Char(')'); }

private:
    QString _text;
    bool _first = true;
};

// One row of an enumeration's table: the value, its name in the code, its wire text.
template <class E>
struct EnumEntry {
    E value;
    const char* name;
    const char* wire;
};

// The row of a value; the first row when the table lacks it.
template <class Table, class E>
const auto& entryOf(const Table& table, E value) {
    for (const auto& e : table)
        if (e.value == value) return e;
    return table.front();
}

// The value whose wire text is the text; none for a text the table lacks.
template <class Table>
auto fromWire(const Table& table, const QString& text) -> std::optional<decltype(table.front().value)> {
    for (const auto& e : table)
        if (text == QLatin1String(e.wire)) return e.value;
    return std::nullopt;
}

}  // namespace kelvaro::records
