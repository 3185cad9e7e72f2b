/*
 * Translates between the id sets that the host class keeps and the flags by strand index that the
 * guide interface speaks. The id sets are what counts: the getters rebuild their flag vectors from
 * them on every call, and the setters turn flags back into ids. Selection lists the strands that
 * are set, while the hidden and frozen sets list the exceptions, so their flags default to true.
 * The class also keeps a hash of the per-strand data, which writers must reset.
 */
#pragma once

#include "NativeTools/HashCombine.h"
#include "Plugins/Plumara/Private/CommonHair.h"
#include "Plugins/Plumara/Private/HairChunks.h"
#include "Plugins/Plumara/Private/IGuides.h"

namespace Quorvel::Plugins::Plumara {

/// Makes guides of a host's hair class: shows its sets of selected, hidden and frozen ids as flags by strand index.
template <class HairT>
class GuidesBase : public HairT, public IGuides2 {
public:
    IHair__deprecated* AsHair() const override { return const_cast<GuidesBase*>(this); }
    IGuides2* AsGuides() const override { return const_cast<GuidesBase*>(this); }

    // The reference is to a member that the next call refills, so a caller that needs the earlier
    // flags must copy them.
    const std::vector<bool>& GetStrandSelection() const override {
        return Refill(selection_, this->selectedStrandIds_.Read(), false);
    }
    // With strand ids 10, 11 and 12 and only 11 hidden, the flags are true, false, true.
    const std::vector<bool>& GetStrandVisibility() const override {
        return Refill(visibility_, this->hiddenStrandIds_.Read(), true);
    }
    const std::vector<bool>& GetStrandSelectability() const override {
        return Refill(selectability_, this->frozenStrandIds_.Read(), true);
    }

    void SetStrandSelection(const std::vector<bool>& selection) override { HairT::SetStrandSelection(selection); }
    void SetStrandVisibility(const std::vector<bool>& visibility) override {
        this->SetHiddenStrandIdSet(GetIdsOfClearFlags(visibility));
    }
    void SetStrandSelectability(const std::vector<bool>& selectability) override {
        this->SetFrozenStrandIdSet(GetIdsOfClearFlags(selectability));
    }

    /// Gives every strand a flag of `defaultValue`, and those of the ids the opposite. Unknown ids are passed over.
    void SynchronizeWithStrandIds(const StrandId* ids, int count, std::vector<bool>& flags, bool defaultValue) const {
        flags.assign(flags.size(), defaultValue);
        const int strandCount = this->GetStrandCount();
        if (strandCount == 0) return;
        ResizeToStrandCount(flags, defaultValue);

        // Without strand ids the values count as indices already, so this copy is used as it
        // stands; otherwise the lookup overwrites it.
        std::vector<int> strands(ids, ids + count);
        if (this->HasStrandIds()) this->GetStrandIndices(ids, count, strands.data());
        for (const int strand : strands) {
            if (strand >= 0 && strand < strandCount) flags[strand] = !defaultValue;
        }
    }

    /// Flags that are added get `value`.
    void ResizeToStrandCount(std::vector<bool>& flags, bool value) const {
        flags.resize(this->GetStrandCount__deprecated(), value);
    }

    void SetStrandCount__deprecated(int count, bool keep = true) override {
        // The base goes first, because the resizing below reads the new strand count from it. New
        // strands start out unselected, visible and selectable.
        HairT::SetStrandCount__deprecated(count, keep);
        // Passing the current count again lets an override refit its root data to the new number
        // of strands.
        if (GetRootDataCount() > 0) SetRootDataCount(GetRootDataCount(), keep);
        ResizeToStrandCount(selection_, false);
        ResizeToStrandCount(visibility_, true);
        ResizeToStrandCount(selectability_, true);
    }

    // A derived class changes the data and then calls these.
    void SetRootDataCount(unsigned, bool = true) override { InvalidatePerStrandDataHash(); }
    void SetRootData(unsigned, unsigned, float) override { InvalidatePerStrandDataHash(); }

    void InvalidatePerStrandDataHash() const { perStrandDataHash_ = 0; }

    // The result is kept until InvalidatePerStrandDataHash, so a change to the data without that
    // call would go on returning the old hash. Without channels it stays 0 and is worked out anew
    // each time, over an empty inner loop.
    std::uint64_t GetPerStrandDataHash() const override {
        if (perStrandDataHash_ != 0) return perStrandDataHash_;
        const int channelCount = this->GetStrandChannelCount(IHair::PerStrand);
        for (int strand = 0, strandCount = this->GetStrandCount(); strand < strandCount; ++strand) {
            for (int channel = 0; channel < channelCount; ++channel) {
                HashCombine(perStrandDataHash_, this->GetStrandChannelData(channel, strand));
            }
        }
        return perStrandDataHash_;
    }

    bool LoadChunk(IInputChunk& chunk, int version) override {
        switch (chunk.Id()) {
            case HairChunk::LegacySelectionBits: return LoadFlags(chunk, &IGuides::SetStrandSelection);
            case HairChunk::LegacyVisibilityBits: return LoadFlags(chunk, &IGuides::SetStrandVisibility);
            case HairChunk::LegacySelectabilityBits: return LoadFlags(chunk, &IGuides::SetStrandSelectability);
            default: return HairT::LoadChunk(chunk, version);
        }
    }

private:
    const std::vector<bool>& Refill(std::vector<bool>& flags, Span<const StrandId> ids, bool defaultValue) const {
        SynchronizeWithStrandIds(ids.data(), ids.size(), flags, defaultValue);
        return flags;
    }

    std::vector<StrandId> GetIdsOfClearFlags(const std::vector<bool>& flags) const {
        std::vector<StrandId> ids;
        // The false asks for the strands whose flag is clear, which are the hidden or frozen ones.
        this->GetStrandIdsOfSelection(flags, ids, false);
        return ids;
    }

    bool LoadFlags(IInputChunk& chunk, void (IGuides::*store)(const std::vector<bool>&)) {
        std::vector<bool> flags;
        // A failed read returns before the store, so the present flags are kept. The store goes
        // through the virtual setter and so ends up in the id sets.
        if (!Read(chunk, flags)) return false;
        (this->*store)(flags);
        return true;
    }

    /// 0 until it is computed.
    mutable std::uint64_t perStrandDataHash_ = 0;
    mutable std::vector<bool> selection_, visibility_, selectability_;
};

}  // namespace Quorvel::Plugins::Plumara
