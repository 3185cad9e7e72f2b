/*
 * Filters strands by group: a pattern sets either the pass-all flag or a set of numbers, and the
 * group read from the hair is tested against that choice.
 */
#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

#include "NativeTools/Log.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Plumara {

StrandGroupApplicationTester::StrandGroupApplicationTester(const IHair& hair, const char* pattern) : hair_(&hair) {
    SetAllowedGroupSet(pattern);
}

StrandGroupApplicationTester::StrandGroupApplicationTester(const IHair& hair, const std::wstring& pattern)
    : StrandGroupApplicationTester(hair, ToUtf8(pattern).c_str()) {}

void StrandGroupApplicationTester::SetAllowedGroupSet(const char* pattern) {
    allowsAll_ = !pattern || !*pattern;
    // A faulty pattern leaves `allowsAll_` false, so it does not widen the choice to all groups.
    if (!allowsAll_ && !allowedGroups_.SetExpression(pattern))
        QV_LOG_WARNING("\"{}\" is not a valid expression", pattern);
}

void StrandGroupApplicationTester::SetAllowedGroupIndex(int group) {
    // Group 7 becomes the pattern "7"; the temporary string lives until the call returns.
    SetAllowedGroupSet(group == 0 || group == -1 ? "" : std::to_string(group).c_str());
}

int StrandGroupApplicationTester::GetStrandGroup(int strandIndex) const {
    int group = 0;
    // A missing hair or a failed read counts as group 0.
    return hair_ && hair_->GetStrandGroups(strandIndex, 1, &group) ? group : 0;
}

void StrandGroupApplicationTester::GetApplicableStrandIndices(std::vector<int>& strandIndices) const {
    const int strandCount = hair_ ? hair_->GetStrandCount() : 0;
    strandIndices.reserve(strandCount);
    for (int strand = 0; strand < strandCount; ++strand)
        if (IsOperatorApplicableToStrand(strand)) strandIndices.push_back(strand);
}

}  // namespace Quorvel::Plumara
