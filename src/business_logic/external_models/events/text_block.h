#pragma once
// The short texts of one record made in one allocation rather than one each: each is an
// ordinary QString that shares the allocation with the others, which goes when the last of
// them goes. Changing one detaches it from the others, as with any shared QString.

#include <QString>

#include <string_view>

namespace kelvaro {

class TextBlock {
public:
    // Room for texts of that many UTF-16 units in all, counting one more for each text (its
    // terminating null). No allocation for none.
    explicit TextBlock(qsizetype units);
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;

    // The text of these ASCII bytes, next in the block; what QString::fromLatin1 gives for
    // them, made apart when the block has no room left for it. An empty text takes no room.
    QString ascii(std::string_view bytes);

private:
    QString::DataPointer _block;
    qsizetype _used = 0;
};

}  // namespace kelvaro
