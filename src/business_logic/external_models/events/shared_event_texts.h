#pragma once
// A vault's elements name their folder by its id: hundreds of them stand in one folder, and a
// large log read without care holds as many copies of each folder id. While a SharedEventTexts
// lives on a thread, the events read there share one text per folder id instead. It is meant
// for the length of one read: nothing outlives it, the folder ids of a locked vault included.

#include <QString>

#include <memory>
#include <string_view>

namespace kelvaro {

class SharedEventTexts {
public:
    SharedEventTexts();
    ~SharedEventTexts();
    SharedEventTexts(const SharedEventTexts&) = delete;
    SharedEventTexts& operator=(const SharedEventTexts&) = delete;

    // The text of those bytes (well-formed UTF-8), shared with the equal ones read before
    // on this thread while a SharedEventTexts lives; a text of its own otherwise.
    static QString folderReference(std::string_view utf8);

private:
    struct Table;
    static Table*& _current();
    std::unique_ptr<Table> _table;
    Table* _outer;
};

}  // namespace kelvaro
