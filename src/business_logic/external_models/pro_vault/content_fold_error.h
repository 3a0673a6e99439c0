#pragma once
// What folding events into a professional content shares with its callers: the table of
// renumbered ids and the error of an event the content cannot hold.

#include <QHash>
#include <QString>

#include <stdexcept>

namespace kelvaro {

// Element id to element id; empty unless queued creations are being given new ids.
using IdRemapTable = QHash<QString, QString>;

// An event of a kind the content cannot hold. The text is fixed per kind and never holds
// a value of the event.
class ContentFoldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kelvaro
