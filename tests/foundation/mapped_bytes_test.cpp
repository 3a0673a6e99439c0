// Bytes mapped apart from the heap: what they hold while kept, and that the bytes given up are
// wiped.

#include "foundation/mapped_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace kelvaro {
namespace {

MappedBytes holding(const std::string& text) {
    MappedBytes bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    return bytes;
}

TEST(MappedBytes, ShrinkKeepsTheFirstBytesAndWipesTheOthers) {
    MappedBytes bytes = holding("secret text");
    const char* const start = bytes.data();
    bytes.shrink(6);
    EXPECT_EQ(bytes.view(), "secret");
    // Still mapped: the bytes given up can be read, and are zero.
    EXPECT_EQ(std::string(start + 6, 5), std::string(5, '\0'));
    bytes.shrink(20);
    EXPECT_EQ(bytes.view(), "secret");
}

TEST(MappedBytes, MovingHandsTheBytesOverAndResetEmpties) {
    MappedBytes first = holding("abc");
    MappedBytes second = std::move(first);
    EXPECT_EQ(first.size(), 0u);
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(second.view(), "abc");
    MappedBytes third = holding("xyz");
    third = std::move(second);
    EXPECT_EQ(third.view(), "abc");
    third.reset();
    EXPECT_EQ(third.size(), 0u);
    EXPECT_EQ(third.data(), nullptr);
    third.reset();  // twice is harmless

    const MappedBytes none(0);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.view(), "");
}

}  // namespace
}  // namespace kelvaro
