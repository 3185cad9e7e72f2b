/*
 * Checks an array with the editing calls of a vector, and a holder that shares one array among its
 * copies until one of them writes. Data pointers are compared to tell sharing from equal contents.
 */
#include <gmock/gmock.h>

#include "Core/Array.h"
#include "Core/Shared.h"
#include "Geometry/Native/Matrix.h"

namespace Quorvel::Core {
namespace {

using Geometry::Vector3f;
using testing::ElementsAre;

TEST(Array, EditsLikeAVector) {
    Array<int> array{1, 2, 3};
    // The argument refers into the array itself, so it must outlast a reallocation. The steps give
    // 1 2 3 1, then 1 9 9 2 3 1, then 1 9 9 1.
    array.push_back(array[0]);
    array.insert(array.begin() + 1, 2, 9);
    array.erase(array.begin() + 3, array.begin() + 5);
    array.resize(6, 7);
    const int tail[] = {4, 5};
    array.insert(array.end(), std::begin(tail), std::end(tail));
    EXPECT_THAT(array, ElementsAre(1, 9, 9, 1, 7, 7, 4, 5));
    EXPECT_THROW(array.resize(static_cast<size_t>(-1)), std::bad_alloc);
}

TEST(Array, FillsAndCopiesAcrossParallelPieces) {
    constexpr size_t Count = 700'001;
    Array<Vector3f> array(Count, {1, 2, 3});
    EXPECT_EQ(std::count(array.begin(), array.end(), Vector3f(1, 2, 3)), Count);

    // Each element becomes different, so a piece copied to the wrong place shows. A float holds
    // whole numbers this small exactly.
    for (size_t i = 0; i < Count; ++i) array[i].x() = static_cast<float>(i);
    EXPECT_TRUE(Array<Vector3f>(array) == array);
}

TEST(Shared, CopiesOnTheFirstWriteOnly) {
    Shared_ThreadSafe<Array<int>> first, second;
    first.Write() = {1, 2};
    second = first;
    EXPECT_EQ(second.Read().data(), first.Read().data());

    int* const written = second.Write().data();
    written[0] = 5;
    EXPECT_EQ(second.Lock()->data(), written);
    EXPECT_THAT(first.Read(), ElementsAre(1, 2));
    EXPECT_THAT(second.Read(), ElementsAre(5, 2));
}

TEST(Shared, ResetEmptiesOneHolderAndReleasesItsStorage) {
    Shared_ThreadSafe<Array<int>> first;
    first.Write() = {1, 2};
    Shared_ThreadSafe second = first;
    second.Reset();
    EXPECT_TRUE(second.Read().empty());
    EXPECT_THAT(first.Read(), ElementsAre(1, 2));

    // With the last holder gone even the capacity is zero.
    first.Reset();
    EXPECT_EQ(first.Read().capacity(), 0u);
}

}  // namespace
}  // namespace Quorvel::Core
