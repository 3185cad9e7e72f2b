/*
 * Lets the host allocate, copy, store, load and describe recorded guide edits. Saving writes the
 * delta into a BaseContainer and then puts that container into the file; loading goes the opposite
 * way. A load that fails marks the value as damaged and returns false. Two counts of the delta can
 * be read as sub-parameters, and registration wraps the class in GuardedDataType.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaDataType.h"

#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesDeltaData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/BaseContainerValueReader.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/BaseContainerValueWriter.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

// The pointer must not be null and must lead to GuidesDeltaData, as neither is checked here.
// Callers test for null first.
const GuidesDelta& DeltaOf(const CustomDataType* data) {
    return static_cast<const GuidesDeltaData*>(data)->GetDelta();
}

}  // namespace

std::unique_ptr<CustomDataType> GuidesDeltaDataType::AllocData() const {
    return std::make_unique<GuidesDeltaData>();
}

bool GuidesDeltaDataType::CopyData(const CustomDataType* source, CustomDataType* destination, AliasTrans*) const {
    // A null source leaves the destination as it is and still counts as success.
    if (source) *static_cast<GuidesDeltaData*>(destination) = *static_cast<const GuidesDeltaData*>(source);
    return true;
}

bool GuidesDeltaDataType::WriteData(const CustomDataType* data, HyperFile* file) const {
    if (!data) return false;
    BaseContainer values;
    BaseContainerValueWriter writer(values);
    DeltaOf(data).Save(writer, GuidesDelta::Changes::All);
    if (file->WriteContainer(values)) return true;
    PlPrintf("GuidesDeltaDataType::WriteData ERROR");
    return false;
}

bool GuidesDeltaDataType::ReadData(CustomDataType* data, HyperFile* file, int) const {
    if (!data) return false;
    BaseContainer values;
    if (!file->ReadContainer(values)) {
        PlPrintf("GuidesDeltaDataType::ReadData ERROR");
        // Nothing has reached the delta at this point, so the value keeps its former edits and is
        // marked as damaged.
        SettleFailedRead(data);
        return false;
    }
    BaseContainerValueReader reader(values);
    auto& value = static_cast<GuidesDeltaData&>(*data);
    // Removes the mark that an earlier read into the same value may have left, so that a
    // successful load ends unmarked.
    value.SetDamaged(false);
    if (value.GetDelta().Load(reader)) return true;
    SettleFailedRead(data);
    return false;
}

void GuidesDeltaDataType::SettleFailedRead(CustomDataType* data) const {
    static_cast<GuidesDeltaData&>(*data).SetDamaged(true);
}

bool GuidesDeltaDataType::GetParameter(const CustomDataType* data, const DescID& id, GeData& value,
                                       DESCFLAGS_GET& flags) const {
    // Looks at just the first level of the id. The null test comes before DeltaOf, which would
    // dereference the pointer.
    if (const int subId = id[0].id; data && (subId == StrandCount || subId == VertexCount)) {
        const GuidesDelta& delta = DeltaOf(data);
        value = static_cast<int>(subId == StrandCount ? delta.GetOutputGuideCount() : delta.GetOutputVertexCount());
        // Tells the host that the value has been filled in. The base class is called in either
        // case, and its answer is the one returned.
        flags |= DESCFLAGS_GET::PARAM_GET;
    }
    return CustomDataTypeClass::GetParameter(data, id, value, flags);
}

bool GuidesDeltaDataType::_GetDescription(const CustomDataType* data, Description& description,
                                          DESCFLAGS_DESC& flags) const {
    BaseContainer separator = GetCustomDataTypeDefault(DTYPE_SEPARATOR);
    separator.SetBool(DESC_SEPARATORLINE, true);
    BaseContainer count = GetCustomDataTypeDefault(DTYPE_LONG);
    count.SetString(DESC_NAME, "Strand Count");
    count.SetString(DESC_SHORT_NAME, "Strand Count");
    // The separator comes first, then the strand count. If either cannot be added, the method
    // returns before LOADED is set. The vertex count gets no row here, but GetParameter answers
    // for it.
    if (!description.SetParameter(DescLevel(0, DTYPE_SEPARATOR), separator, DESCID_ROOT) ||
        !description.SetParameter(DescLevel(StrandCount, DTYPE_LONG, GetId()), count, DESCID_ROOT)) {
        return false;
    }
    flags |= DESCFLAGS_DESC::LOADED;
    return CustomDataTypeClass::_GetDescription(data, description, flags);
}

bool RegisterGuidesDeltaDataType() {
    RegisterDescription(PluginId::GuidesDeltaDataType, "DGuidesDeltaDataType");
    return RegisterCustomDataTypePlugin(GeLoadString(StringId::GuidesDeltaDataType), StrandDataTypeFlags,
                                        std::make_unique<GuardedDataType<GuidesDeltaDataType>>(), 0);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
