#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Core/Split.h"

namespace Quorvel::Core {
namespace {

using ::testing::ElementsAreArray;

// A list of a file keeps every piece, so that a blank at its end or a doubled one shows as an empty piece, which no
// number is; `Split` reads the values that are already known to be sound, and leaves out one at the end.
TEST(SplitList, KeepsAnEmptyPieceWhereverASeparatorStands) {
    const struct {
        std::wstring text;
        std::vector<std::wstring> list, split;
    } cases[] = {
        {L"", {}, {}},
        {L"1", {L"1"}, {L"1"}},
        {L"1 2", {L"1", L"2"}, {L"1", L"2"}},
        {L"1 2 ", {L"1", L"2", L""}, {L"1", L"2"}},
        {L"1  2", {L"1", L"", L"2"}, {L"1", L"", L"2"}},
        {L" 1", {L"", L"1"}, {L"", L"1"}},
        {L" ", {L"", L""}, {L""}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.text.begin(), test.text.end()) + "|");
        std::vector<std::wstring> list, split;
        SplitList(test.text, L' ', list);
        Split(test.text, L' ', split);
        EXPECT_THAT(list, ElementsAreArray(test.list));
        EXPECT_THAT(split, ElementsAreArray(test.split));
    }
    // Pieces are appended to those already there.
    std::vector<std::wstring> pieces{L"0"};
    SplitList(L"1 ", L' ', pieces);
    EXPECT_THAT(pieces, ElementsAreArray({L"0", L"1", L""}));
}

}  // namespace
}  // namespace Quorvel::Core
