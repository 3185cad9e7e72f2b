/*
 * Copies, compares, saves and loads hair values for the host, and lets scripts read their counts
 * and arrays. The operations cast the host's generic value to `HairData` and work on the hair
 * inside; guides share this code under another id. `WriteData` saves the hair as chunks in a
 * container, from which `ReadData` loads it again.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairDataType.h"

#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Values/DescID.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/GuidesData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/ChunkInputStreamBaseContainer.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Streams/ChunkOutputStreamBaseContainer.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

// The cast is unchecked: the value must be a `HairData` and not null, hence the test in
// `GetParameter`.
const Hair& HairOf(const CustomDataType* data) {
    return static_cast<const HairData*>(data)->GetHair();
}

/// No value for an unknown part.
GeData GetPart(const Hair& hair, int subId) {
    switch (subId) {
        case HairDataType::StrandCount: return hair.GetStrandCount();
        case HairDataType::VertexCount: return hair.GetVertexCount();
        case HairDataType::Vertices: return GetVerticesAsGeData(hair);
        case HairDataType::StrandPoints: return GetStrandPointsAsGeData(hair);
        case HairDataType::StrandIds: return GetStrandIdsAsGeData(hair);
        default: return {};
    }
}

}  // namespace

std::unique_ptr<CustomDataType> HairDataType::AllocData() const {
    return std::make_unique<HairData>();
}

std::unique_ptr<CustomDataType> GuidesDataType::AllocData() const {
    return std::make_unique<GuidesData>();
}

bool HairDataType::CopyData(const CustomDataType* source, CustomDataType* destination, AliasTrans*) const {
    if (!source) return true;
    const auto& from = static_cast<const HairData&>(*source);
    auto& to = static_cast<HairData&>(*destination);
    to.SetValue(from.GetHair());
    to.SetKeepWithScene(from.IsKeptWithScene());
    // The guides type marks its copies as guides whatever the source says; the plain type passes
    // the source's mark on.
    to.SetHoldsGuides(from.HoldsGuides() || GetId() == GuidesData::TypeId);
    return true;
}

int HairDataType::Compare(const CustomDataType* a, const CustomDataType* b) const {
    // The unsigned difference wraps and is then read as signed: stamps 5 and 7 give -2, 1 and
    // 0xFFFFFFFF give 2. Two cleared hairs, both 0, are equal.
    return static_cast<std::int32_t>(HairOf(a).GetDirty() - HairOf(b).GetDirty());
}

bool HairDataType::WriteData(const CustomDataType* data, HyperFile* file) const {
    if (!data) return false;
    BaseContainer chunks;
    // A value that is not kept skips `Save` but still writes its empty container, because
    // `ReadData` reads one in any case.
    const bool isSaved = !static_cast<const HairData*>(data)->IsKeptWithScene() ||
                         HairOf(data).Save(*ChunkOutputStreamBaseContainer::Create(chunks));
    if (isSaved && file->WriteContainer(chunks)) return true;
    PlPrintf("%s::WriteData ERROR", GetClassName());
    return false;
}

bool HairDataType::ReadData(CustomDataType* data, HyperFile* file, int) const {
    if (!data) return false;
    auto& value = static_cast<HairData&>(*data);
    BaseContainer chunks;
    if (!file->ReadContainer(chunks) || !value.GetHair().Load(*ChunkInputStreamBaseContainer::Create(chunks, 0))) {
        PlPrintf("%s::ReadData ERROR", GetClassName());
        SettleFailedRead(data);
        return false;
    }
    // The mark is not in the file but follows from the strands: a value that loads with none is
    // not kept.
    value.SetKeepWithScene(value.GetHair().GetStrandCount() > 0);
    return true;
}

void HairDataType::SettleFailedRead(CustomDataType* data) const {
    // The host keeps the value.
    static_cast<HairData&>(*data).SetValue(Hair());
}

bool HairDataType::GetParameter(const CustomDataType* data, const DescID& id, GeData& value,
                                DESCFLAGS_GET& flags) const {
    // A strand count of 0 is still a value and gets answered; an unknown id or null data leaves
    // the answer to the base class.
    if (GeData part = data ? GetPart(HairOf(data), id[0].id) : GeData(); part.GetType() != DA_NIL) {
        value = std::move(part);
        flags |= DESCFLAGS_GET::PARAM_GET;
    }
    return CustomDataTypeClass::GetParameter(data, id, value, flags);
}

bool RegisterHairDataType() {
    return RegisterCustomDataTypePlugin(GeLoadString(StringId::HairDataType), StrandDataTypeFlags,
                                        std::make_unique<GuardedDataType<HairDataType>>(), 0);
}

bool RegisterGuidesDataType() {
    return RegisterCustomDataTypePlugin(GeLoadString(StringId::GuidesDataType), StrandDataTypeFlags,
                                        std::make_unique<GuardedDataType<GuidesDataType>>(), 0);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
