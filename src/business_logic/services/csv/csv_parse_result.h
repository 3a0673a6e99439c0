#pragma once
// One row read from an import file: an internet account or a secure code, with the path of the
// folder it belongs to. Every field is a text; a missing value is the empty text.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <variant>

namespace kelvaro {

struct CSVParseResultInternetAccount {
    QString folder;  // levels separated by "/", empty for the root
    QString note;
    QString name;
    QStringList urls;
    QString username;
    QString password;
    QString totp;  // an otpauth URL or whatever the source held; empty when none

    bool operator==(const CSVParseResultInternetAccount&) const = default;
    std::size_t hash() const;
    QString toString() const;  // without password, note or one-time-password secret
};

struct CSVParseResultSecureCode {
    QString folder;
    QString note;
    QString name;
    QString code;

    bool operator==(const CSVParseResultSecureCode&) const = default;
    std::size_t hash() const;
    QString toString() const;  // without code or note
};

using CSVParseResult = std::variant<CSVParseResultInternetAccount, CSVParseResultSecureCode>;

std::size_t hashOf(const CSVParseResult& row);
QString toString(const CSVParseResult& row);
// The folder both kinds have.
const QString& folderOf(const CSVParseResult& row);

// The kinds of import file, chosen by the file name's extension.
enum class ImportType { csv, keepass, xlsx, json };

// ".xml": keepass; ".xlsx": xlsx; ".json": json; anything else: csv. Case-sensitive, as the
// files we are given by the other managers are named in lower case.
ImportType fromFilename(const QString& fileName);

}  // namespace kelvaro

template <>
struct std::hash<kelvaro::CSVParseResult> {
    std::size_t operator()(const kelvaro::CSVParseResult& r) const noexcept { return kelvaro::hashOf(r); }
};
