/*
 * Holds hash results to fixed numbers, so that a changed algorithm shows, and compares HashCode
 * with the known SHA-1 digests.
 */
#include <gtest/gtest.h>

#include "NativeTools/HashCode.h"
#include "NativeTools/HashCombine.h"

namespace Quorvel {
namespace {

TEST(HashCombine, ResultsThatScenesStoreStayFixed) {
    EXPECT_EQ(HashFnv1a('a'), 0xaf63dc4c8601ec8cu);
    std::uint64_t hash = 0;
    for (const int value : {1, -2}) HashCombine(hash, value);
    EXPECT_EQ(hash, 0x4b7a0d7f71b68d1du);
    hash = 0;
    // -1 counts as a full 64-bit number, so adding it to 0x9e3779b9 wraps to one less.
    HashCombineStl(hash, -1);
    EXPECT_EQ(hash, 0x9e3779b8u);
}

TEST(HashCode, IsSha1OfTheDataAndTheExtraBytes) {
    const HashCode abc = HashCode::Calculate("abc", 3);
    const HashCode empty = HashCode::Calculate(nullptr, 0);
    EXPECT_EQ(abc.ToString(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(empty.ToString(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // Extra bytes follow the data: "a" with b and c is hashed as "abc".
    EXPECT_EQ(HashCode::Calculate("a", 1, {'b', 'c'}), abc);
    EXPECT_LT(empty, abc);  // The lowest bytes decide, as signed numbers: 0xee before 0x36.
}

}  // namespace
}  // namespace Quorvel
