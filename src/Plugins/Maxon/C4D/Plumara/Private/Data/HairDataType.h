#pragma once

#include "Platform/Host/Values/CustomDataTypeClass.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The host's flags for the data types that carry strands and their edits from node to node.
inline constexpr int StrandDataTypeFlags = 0x20000085;

/// Tells the host how to handle `HairData`. Two values are equal when their hairs have the same stamp.
class HairDataType : public CustomDataTypeClass {
public:
    /// The parts of a value that scripts can read.
    enum SubId : int {
        StrandCount = 1001,
        VertexCount = 1002,
        Vertices = 1003,
        StrandPoints = 1004,
        StrandIds = 1005,
    };

    int GetId() const override { return PluginId::HairDataType; }
    const char* GetResourceSym() const override { return "HAIRDATA"; }
    std::unique_ptr<CustomDataType> AllocData() const override;
    bool CopyData(const CustomDataType* source, CustomDataType* destination, AliasTrans* trans) const override;
    int Compare(const CustomDataType* a, const CustomDataType* b) const override;
    bool WriteData(const CustomDataType* data, HyperFile* file) const override;
    bool ReadData(CustomDataType* data, HyperFile* file, int level) const override;
    bool GetParameter(const CustomDataType* data, const DescID& id, GeData& value, DESCFLAGS_GET& flags) const override;
    /// Leaves a value that did not read whole, by an answer or a throw, as an empty hair: a hair that did not load
    /// whole need not fit together.
    void SettleFailedRead(CustomDataType* data) const;

protected:
    /// What the console calls the class.
    virtual const char* GetClassName() const { return "HairDataType"; }
};

/// The same for `GuidesData`.
class GuidesDataType : public HairDataType {
public:
    int GetId() const override { return PluginId::GuidesDataType; }
    const char* GetResourceSym() const override { return "GUIDESDATA"; }
    std::unique_ptr<CustomDataType> AllocData() const override;

private:
    const char* GetClassName() const override { return "GuidesDataType"; }
};

bool RegisterHairDataType();
bool RegisterGuidesDataType();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
