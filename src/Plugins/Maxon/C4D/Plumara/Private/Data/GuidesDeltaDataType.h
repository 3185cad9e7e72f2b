#pragma once

#include "Platform/Host/Values/CustomDataTypeClass.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Tells the host how to handle `GuidesDeltaData`. All values count as equal, so they have to be force-set.
class GuidesDeltaDataType : public CustomDataTypeClass {
public:
    /// The parts of a value that scripts can read: the counts of the edited guides.
    enum SubId : int {
        StrandCount = 1001,
        VertexCount = 1002,
    };

    int GetId() const override { return PluginId::GuidesDeltaDataType; }
    const char* GetResourceSym() const override { return "GUIDESDELTADATA"; }
    std::unique_ptr<CustomDataType> AllocData() const override;
    bool CopyData(const CustomDataType* source, CustomDataType* destination, AliasTrans* trans) const override;
    int Compare(const CustomDataType*, const CustomDataType*) const override { return 0; }
    bool WriteData(const CustomDataType* data, HyperFile* file) const override;
    bool ReadData(CustomDataType* data, HyperFile* file, int level) const override;
    bool GetParameter(const CustomDataType* data, const DescID& id, GeData& value, DESCFLAGS_GET& flags) const override;
    bool _GetDescription(const CustomDataType* data, Description& description, DESCFLAGS_DESC& flags) const override;
    /// Marks a value that did not read whole, by an answer or a throw, as damaged, so that its node says so. What
    /// could be read of it is kept, as the host keeps the value.
    void SettleFailedRead(CustomDataType* data) const;
};

bool RegisterGuidesDeltaDataType();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
