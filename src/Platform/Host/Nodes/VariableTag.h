#pragma once

#include "Platform/Host/Nodes/BaseTag.h"
#include "Platform/Host/Values/HyperFile.h"

/// A tag that holds one element for each point or for each polygon of its object, and is resized with it.
class VariableTag : public BaseTag {
public:
    enum class Domain { Points, Polygons };

    /// A tag of `count` zero elements; null for a type that is not a variable tag.
    static std::unique_ptr<VariableTag> Alloc(int type, int count);

    bool IsInstanceOf(int id) const override { return id == Tvariable || BaseTag::IsInstanceOf(id); }

    virtual Domain GetDomain() const = 0;
    virtual int GetDataCount() const = 0;
    /// Keeps the leading elements; new ones are zero.
    virtual void Resize(int count) = 0;
    /// Makes element i a copy of the former element `sources[i]`, or zero where there was none.
    virtual void Gather(std::span<const int> sources) = 0;
};

/// A variable tag of plain records.
template <class Element, VariableTag::Domain ElementDomain>
class TypedVariableTag : public VariableTag {
public:
    std::span<const Element> GetDataAddressR() const { return elements_; }
    /// Writing counts as no change until the tag or its object is sent `MSG_UPDATE`.
    std::span<Element> GetDataAddressW() { return elements_; }

    Domain GetDomain() const override { return ElementDomain; }
    int GetDataCount() const override { return int(elements_.size()); }
    void Resize(int count) override { elements_.resize(count < 0 ? 0 : count); }

    void Gather(std::span<const int> sources) override {
        std::vector<Element> gathered(sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (sources[i] >= 0 && sources[i] < GetDataCount()) gathered[i] = elements_[sources[i]];
        elements_ = std::move(gathered);
    }

protected:
    void CopyContents(BaseList2D& destination) const override {
        static_cast<TypedVariableTag&>(destination).elements_ = elements_;
    }
    bool WriteContents(HyperFile& file) const override { return file.WriteArray(elements_); }
    bool ReadContents(HyperFile& file) override { return file.ReadArray(elements_); }

private:
    std::vector<Element> elements_;
};
