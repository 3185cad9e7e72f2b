#pragma once

#include <cstdint>
#include <vector>

namespace Quorvel::Plugins::Plumara {

class IHair__deprecated;

/// What editing tools and generators see of guides: root and vertex data, which are the hair's per-strand and
/// per-vertex channels, and each strand's states as flags by strand index.
///
/// Other plug-ins call through the virtual table: never reorder it.
class IGuides {
public:
    virtual IHair__deprecated* AsHair() const = 0;
    /// Deletes the strands whose flag is set.
    virtual void DeleteStrands__deprecated(const std::vector<bool>& selection) = 0;

    virtual unsigned GetVertexDataCount() const = 0;
    /// A count of 0 is refused with an error in the log.
    virtual void SetVertexDataCount(unsigned count, bool keep = true) = 0;
    /// Deletes nothing and logs an error; see `IHair::DeleteStrandChannels`.
    virtual void DeleteVertexChannels(const std::vector<bool>& selection) = 0;
    /// 0 when there is no such value.
    virtual float GetVertexData(unsigned channelIndex, unsigned vertexIndex) const = 0;
    /// Always throws.
    virtual const float* GetVertexData__deprecated(unsigned channelIndex) const = 0;
    virtual void SetVertexData(unsigned channelIndex, unsigned vertexIndex, float value) = 0;
    virtual float GetVertexData(unsigned channelIndex, unsigned strandIndex, unsigned pointIndex) const = 0;
    virtual void SetVertexData(unsigned channelIndex, unsigned strandIndex, unsigned pointIndex, float value) = 0;
    /// A name is cut to 15 characters.
    virtual void SetVertexChanName(unsigned channelIndex, const wchar_t* name) = 0;
    /// The text lasts until the thread's next call.
    virtual const wchar_t* GetVertexChanName(unsigned channelIndex) const = 0;

    /// A count of 0 is refused with an error in the log.
    virtual void SetRootDataCount(unsigned count, bool keep = true) = 0;
    virtual unsigned GetRootDataCount() const = 0;
    /// Deletes the channels whose flag is set.
    virtual void DeleteRootChannels(const std::vector<bool>& selection) = 0;
    virtual void SetRootChannelName(unsigned channelIndex, const wchar_t* name) = 0;
    /// The text lasts until the thread's next call.
    virtual const wchar_t* GetRootChannelName(unsigned channelIndex) const = 0;
    /// 0 when there is no such value.
    virtual float GetRootData(unsigned channelIndex, unsigned strandIndex) const = 0;
    virtual void SetRootData(unsigned channelIndex, unsigned strandIndex, float value) = 0;
    /// Always throws.
    virtual const float* GetRootData__deprecated() const = 0;
    virtual void NotifyRootDataUpdated() = 0;

    // The getters of states refill a buffer of the guides, so one thread at a time may call them.

    virtual const std::vector<bool>& GetStrandSelection() const = 0;
    virtual void SetStrandSelection(const std::vector<bool>& selection) = 0;
    /// Root channel 0.
    virtual float GetStrandSelectionWeight(unsigned strandIndex) const = 0;
    virtual void SetStrandSelectionWeight(unsigned strandIndex, float weight) = 0;
    virtual const std::vector<bool>& GetStrandVisibility() const = 0;
    virtual void SetStrandVisibility(const std::vector<bool>& visibility) = 0;
    virtual const std::vector<bool>& GetStrandSelectability() const = 0;
    virtual void SetStrandSelectability(const std::vector<bool>& selectability) = 0;

    /// Fills a vertex channel.
    virtual void SetAllVertexData(unsigned channelIndex, float value) = 0;
    /// A hash of all root data. It is cached, and sees only the changes that are made through this interface.
    virtual std::uint64_t GetPerStrandDataHash() const = 0;

protected:
    ~IGuides() = default;
};

/// The current version of the guides' interface.
class IGuides2 : public IGuides {
protected:
    ~IGuides2() = default;
};

}  // namespace Quorvel::Plugins::Plumara
