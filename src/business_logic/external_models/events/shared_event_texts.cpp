#include "business_logic/external_models/events/shared_event_texts.h"

#include <string>
#include <unordered_map>

namespace kelvaro {

namespace {
struct BytesHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const noexcept { return std::hash<std::string_view>{}(bytes); }
};
}  // namespace

struct SharedEventTexts::Table {
    std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> texts;
};

SharedEventTexts::Table*& SharedEventTexts::_current() {
    thread_local Table* current = nullptr;
    return current;
}

SharedEventTexts::SharedEventTexts() : _table(std::make_unique<Table>()), _outer(_current()) {
    _current() = _table.get();
}

SharedEventTexts::~SharedEventTexts() {
    _current() = _outer;
}

QString SharedEventTexts::folderReference(std::string_view utf8) {
    Table* table = _current();
    // Folder ids are short; anything long is no id worth keeping.
    constexpr std::size_t longest = 64;
    if (table == nullptr || utf8.size() > longest) return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    const auto found = table->texts.find(utf8);
    if (found != table->texts.end()) return found->second;
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    table->texts.emplace(std::string(utf8), text);
    return text;
}

}  // namespace kelvaro
