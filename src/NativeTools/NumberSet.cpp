/*
 * Parses a comma-separated expression into ranges and tests numbers against them. SetExpression
 * turns each piece into a Range and stores it only if it parsed, so Contains never throws for a
 * stored one. IsInsideSet stops at the first range that contains the number; with no ranges,
 * nothing is inside.
 */
#include "NativeTools/NumberSet.h"

#include <algorithm>
#include <cstdint>

#include "NativeTools/StringTools.h"

namespace Quorvel {

template <class T>
NumberSet<T>::Range::Range(const char* text) {
    std::string_view rest = text != nullptr ? text : "";
    excluded_ = rest.starts_with('^');
    if (excluded_) rest.remove_prefix(1);

    std::vector<std::string> pieces;
    Split(rest, ':', pieces);
    if (pieces.size() == 1) {
        T number = 0;
        valid_ = StringToInt(pieces[0], number);
        // A lone number sets both bounds unless a sign ends it: "7" gives 7 to 7, while "5-"
        // leaves the lower bound open.
        if (!pieces[0].ends_with('-')) first_ = number;
        if (!pieces[0].ends_with('+')) last_ = number;
    } else if (pieces.size() == 2 || pieces.size() == 3) {
        valid_ = StringToInt(pieces[0], first_) && StringToInt(pieces[1], last_) &&
                 (pieces.size() == 2 || (StringToInt(pieces[2], step_) && step_ != 0));
    } else {
        valid_ = false;
    }
}

template <class T>
bool NumberSet<T>::Range::Contains(T value) const {
    if (!valid_) QV_THROW(Logic, "range.IsValid()");
    // Steps count from the first bound, so "1:9:2" holds 1, 3, 5, 7 and 9. Subtracting in 64 bits
    // keeps far-apart ints from overflowing.
    const bool isMember = (first_ == Unset || first_ <= value) && (last_ == Unset || value <= last_) &&
                          (step_ == Unset || (std::int64_t{value} - first_) % step_ == 0);
    return isMember != excluded_;
}

template <class T>
bool NumberSet<T>::SetExpression(const char* text) {
    ranges_.clear();
    std::vector<std::string> pieces;
    for (const std::string& piece : Split(text != nullptr ? text : "", ',', pieces)) {
        const Range range(piece.c_str());
        if (!range.IsValid()) return false;
        ranges_.push_back(range);
    }
    return true;
}

template <class T>
bool NumberSet<T>::IsInsideSet(T value) const {
    return std::ranges::any_of(ranges_, [value](const Range& range) { return range.Contains(value); });
}

template class NumberSet<int>;

}  // namespace Quorvel
