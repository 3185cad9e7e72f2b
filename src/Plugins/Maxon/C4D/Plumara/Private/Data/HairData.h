#pragma once

#include "Platform/Host/Values/CustomDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// How other plug-ins reach the hair inside a parameter's value.
class IHairContainer {
public:
    virtual IHair2__deprecated* GetHair__deprecated() const = 0;
    virtual ~IHairContainer() = default;
    /// Becomes a whole copy of the hair, with its stamp. No array is copied until one of the two writes it.
    virtual void SetValue(const Hair& source) = 0;
};

/// A hair as the value of a parameter. The host copies it through `HairDataType`.
class HairData : public CustomDataType, public IHairContainer {
public:
    static constexpr int TypeId = PluginId::HairDataType;

    HairData() : HairData(std::make_shared<Hair>(), false) {}
    HairData(const HairData&) = delete;
    HairData& operator=(const HairData&) = delete;

    Hair& GetHair() { return *hair_; }
    const Hair& GetHair() const { return *hair_; }
    /// For keeping the hair beyond the life of the value; never null.
    const std::shared_ptr<Hair>& GetSharedHair() const { return hair_; }

    IHair2__deprecated* GetHair__deprecated() const override { return hair_.get(); }
    void SetValue(const Hair& source) override { hair_->CopyFrom__deprecated(source); }

    /// Whether the strands are guides. They may be even though the hair is no `Guides` object.
    bool HoldsGuides() const { return holdsGuides_; }
    void SetHoldsGuides(bool holds) { holdsGuides_ = holds; }

    /// Whether scene files store the strands. Otherwise the value comes back empty, to be computed again.
    bool IsKeptWithScene() const { return keepWithScene_; }
    void SetKeepWithScene(bool keep) { keepWithScene_ = keep; }

protected:
    HairData(std::shared_ptr<Hair> hair, bool holdsGuides) : hair_(std::move(hair)), holdsGuides_(holdsGuides) {}

private:
    std::shared_ptr<Hair> hair_;
    bool holdsGuides_;
    bool keepWithScene_ = false;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
