/*
 * Checks that Span views an array without owning it and refuses bad bounds, and that
 * BufferParameter either views or owns its elements. A failed check is both recorded, where
 * AssertionCounter can read it, and thrown as std::out_of_range with the same text.
 */
#include <gmock/gmock.h>

#include "NativeTools/BufferParameter.h"
#include "NativeTools/Span.h"
#include "Support/Foundation/AssertionCounter.h"

namespace Quorvel {
namespace {

using testing::ElementsAre;

static_assert(std::is_trivially_copyable_v<Span<int>>);
static_assert(std::is_convertible_v<Span<int>, Span<const int>> && !std::is_convertible_v<Span<const int>, Span<int>>);
static_assert(!std::is_convertible_v<const std::vector<int>&, Span<int>>);

TEST(Span, ViewsAndWritesTheArray) {
    std::vector<int> values{1, 2, 3, 4};
    const Span view(values);
    // The view itself is const but its elements are not, so the write reaches the vector.
    view[3] = 9;
    EXPECT_THAT(view.subspan(1, 2), ElementsAre(2, 3));
    EXPECT_THAT(Span<const int>(view).last(1), ElementsAre(9));
    EXPECT_TRUE(view.subspan(4).empty());
    EXPECT_TRUE(Span<int>(nullptr, 0).empty());
}

TEST(Span, FailedChecksAreRecordedAndThrown) {
    int values[3] = {};
    const Span view(values);
    // A fresh counter for each action keeps an earlier failure from passing for this one.
    const auto expectFailure = [](auto action, const char* text) {
        const Testing::AssertionCounter failures;
        EXPECT_THAT(action, testing::ThrowsMessage<std::out_of_range>(testing::StrEq(text)));
        EXPECT_EQ(failures.LastExpression(), text);
    };
    const char* badSize = "data == nullptr ? size() == 0 : size() >= 0";
    expectFailure([] { Span<int>(nullptr, 3); }, badSize);
    expectFailure([&] { Span<int>(values, -1); }, badSize);
    // Cut to 32 bits this size would be 0 and pass as an empty span.
    expectFailure([&] { Span<int>(values, std::size_t{1} << 32); }, badSize);
    expectFailure([&] { Span<int>(values + 1, values); }, "distance >= 0");
    for (const int index : {-1, 3}) expectFailure([&] { view[index]; }, "0 <= index && index < size()");
    EXPECT_THROW(view.subspan(2, 2), std::out_of_range);
    EXPECT_THROW(view.last(4), std::out_of_range);
}

TEST(BufferParameter, HandsOverWhatItOwnsAndCopiesWhatItViews) {
    std::vector<int> values{1, 2};
    const int* storage = values.data();
    BufferParameter<int> viewing{Span(values)};
    EXPECT_EQ(viewing.data(), storage);
    EXPECT_EQ(viewing.TakeVector(), values);

    BufferParameter<int> owning(std::move(values));
    const BufferParameter<int> copy = owning;
    // The vector handed over is gone after this line, so the copy can still read 1 and 2 below
    // only from elements of its own.
    EXPECT_EQ(owning.TakeVector().data(), storage);
    EXPECT_TRUE(owning.empty());
    EXPECT_THAT(copy.GetSpan(), ElementsAre(1, 2));
}

}  // namespace
}  // namespace Quorvel
