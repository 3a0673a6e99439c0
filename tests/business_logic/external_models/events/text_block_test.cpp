#include "business_logic/external_models/events/text_block.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <string>

namespace {

using kelvaro::TextBlock;

// Texts of every length around the block's sixteen-byte steps, made side by side: each reads
// as QString::fromLatin1 reads it, ends with a null, and outlives the block and the others.
TEST(TextBlock, TextsReadAsLatin1AndOutliveEachOther) {
    std::vector<std::string> bytes;
    qsizetype units = 0;
    for (std::size_t length : {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 100}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += char(' ' + (i * 7 + length) % 95);
        units += qsizetype(length) + 1;
        bytes.push_back(text);
    }
    std::vector<QString> texts;
    {
        TextBlock block(units);
        for (const std::string& b : bytes) texts.push_back(block.ascii(b));
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        SCOPED_TRACE(bytes[i]);
        const QString expected = QString::fromLatin1(bytes[i].data(), qsizetype(bytes[i].size()));
        EXPECT_EQ(texts[i], expected);
        EXPECT_EQ(texts[i].isNull(), expected.isNull());
        EXPECT_EQ(texts[i].utf16()[texts[i].size()], u'\0');
    }
    // Dropping all but one leaves that one whole.
    const QString kept = texts[5];
    texts.clear();
    EXPECT_EQ(kept, QString::fromLatin1(bytes[5].data(), qsizetype(bytes[5].size())));
}

// Changing a text never changes the texts beside it, whether they are still held or not.
TEST(TextBlock, ChangingATextLeavesTheOthers) {
    TextBlock block(3 * 6);
    QString first = block.ascii("first");
    QString second = block.ascii("secnd");
    QString third = block.ascii("third");
    first.append(QStringLiteral(" and more than the room left"));
    first[0] = u'F';
    second.replace(0, 1, QStringLiteral("S"));
    EXPECT_EQ(first, QStringLiteral("First and more than the room left"));
    EXPECT_EQ(second, QStringLiteral("Secnd"));
    EXPECT_EQ(third, QStringLiteral("third"));
    // The last holder of the block may grow its text in place over the room the others left.
    first = QString();
    second = QString();
    third.append(QStringLiteral("!"));
    third.prepend(QStringLiteral(">"));
    third.squeeze();
    EXPECT_EQ(third, QStringLiteral(">third!"));
    EXPECT_EQ(third.utf16()[third.size()], u'\0');
}

// A text beyond the room asked for is made apart; the others are not disturbed.
TEST(TextBlock, TextsBeyondTheRoomAreMadeApart) {
    TextBlock block(4);
    const QString first = block.ascii("abc");
    const QString second = block.ascii("defgh");
    TextBlock none(0);
    const QString third = none.ascii("ij");
    EXPECT_EQ(first, QStringLiteral("abc"));
    EXPECT_EQ(second, QStringLiteral("defgh"));
    EXPECT_EQ(third, QStringLiteral("ij"));
    EXPECT_FALSE(first.isSharedWith(second));
}

}  // namespace
