#pragma once

#include "Platform/Host/Nodes/VariableTag.h"
#include "Platform/Host/Tags/BaseSelect.h"

/// A named set of its object's polygons: `Tpolygonselection`.
class SelectionTag : public VariableTag {
public:
    /// Never null. Changing it counts as no change until the tag or its object is sent `MSG_UPDATE`.
    BaseSelect* GetBaseSelect() { return &selection_; }
    const BaseSelect* GetBaseSelect() const { return &selection_; }

    Domain GetDomain() const override { return Domain::Polygons; }
    int GetDataCount() const override { return selection_.GetSize(); }
    void Resize(int count) override { selection_.Resize(count); }
    void Gather(std::span<const int> sources) override;

protected:
    void CopyContents(BaseList2D& destination) const override;
    bool WriteContents(HyperFile& file) const override { return selection_.Write(file); }
    bool ReadContents(HyperFile& file) override { return selection_.Read(file); }

private:
    BaseSelect selection_;
};
