#pragma once

#include <vector>

#include "NativeTools/NumberSet.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

class IStrandGroupApplicationTester {
public:
    /// The hair whose groups are read. It is borrowed.
    virtual void Set(const IHair& hair) = 0;

    /// Chooses groups by a pattern such as "1:3,7"; null or empty chooses all. A faulty pattern logs a warning and
    /// keeps the items before the fault.
    virtual void SetAllowedGroupSet(const char* pattern) = 0;

    virtual bool IsOperatorApplicableToStrand(int strandIndex) const = 0;

protected:
    ~IStrandGroupApplicationTester() = default;
};

/// Decides by their groups which strands an operator acts on. Once it is set up, any number of threads may ask.
class StrandGroupApplicationTester final : public IStrandGroupApplicationTester {
public:
    /// Lets no strand through until it has a hair and a choice of groups.
    StrandGroupApplicationTester() = default;

    /// With no pattern, every strand is let through.
    explicit StrandGroupApplicationTester(const IHair& hair, const char* pattern = nullptr);
    StrandGroupApplicationTester(const IHair& hair, const std::wstring& pattern);

    void Set(const IHair& hair) override { hair_ = &hair; }
    void SetAllowedGroupSet(const char* pattern) override;

    /// Chooses one group; 0 and -1 choose all.
    void SetAllowedGroupIndex(int group);

    /// 0 on a hair without groups.
    int GetStrandGroup(int strandIndex) const;

    bool IsOperatorApplicableToStrand(int strandIndex) const override {
        return allowsAll_ || AllowsGroup(GetStrandGroup(strandIndex));
    }

    /// Whether a strand of this group is let through, whatever hair it is in.
    bool AllowsGroup(int group) const { return allowsAll_ || allowedGroups_.IsInsideSet(group); }

    /// Appends the index of every strand that is let through, in ascending order.
    void GetApplicableStrandIndices(std::vector<int>& strandIndices) const;

private:
    NumberSet<int> allowedGroups_;
    bool allowsAll_ = false;
    const IHair* hair_ = nullptr;
};

}  // namespace Quorvel::Plumara
