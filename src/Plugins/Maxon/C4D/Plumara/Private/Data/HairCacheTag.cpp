/*
 * Keeps the latest strands in the tag's container, with the position and name of their writer and
 * the time of the write. `SetStrands` stores and then stamps through `TouchCache`; `GetStrands`
 * checks a reader's position against that stamp. Guides have a writer record of their own, which
 * later writes of plain hair leave alone.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairCacheTag.h"

#include "Platform/Host/Nodes/BaseTag.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/NodeHairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/AutoIcon.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedTag.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

constexpr int NoWriter = -1;

}  // namespace

bool HairCacheTag::Init(GeListNode*) {
    Data().SetBool(Closed, false);
    // Passing true also sets the guides' writer to -1: unset, it would read as 0, and
    // `CheckGuides(0)` would hold before anyone wrote guides.
    return TouchCache({}, NoWriter, true);
}

bool HairCacheTag::GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                                const BaseContainer* settings) {
    const int parameter = GetDescriptionId(id);
    if (parameter >= Strands && parameter <= GuidesWriterName) return false;
    return TagData::GetDEnabling(node, id, value, flags, settings);
}

HairData* HairCacheTag::GetStrands(GeData& holder, int position) const {
    // After a write at 3, a reader at 3 gets null and one at 4 the strands; `AnyWriter` skips the
    // test.
    if (position >= 0 && !CheckCache(position)) return nullptr;
    // The value is made by the first write; until then its absence is no error.
    const BaseContainer* values = Data().GetContainerInstance(ID_USERDATA);
    return values && values->Contains(Strands) ? GetNodeHairData(Get(), Strands, holder) : nullptr;
}

bool HairCacheTag::SetStrands(const HairData* data, const String& name, int position) {
    // A failed store leaves the former writer on record.
    return SetNodeHairData(Get(), Strands, data) && TouchCache(name, position, data && data->HoldsGuides());
}

bool HairCacheTag::TouchCache(const String& name, int position, bool guides) {
    Data().SetInt32(WriterPosition, position);
    Data().SetString(WriterName, name);
    if (guides) {
        Data().SetInt32(GuidesWriterPosition, position);
        Data().SetString(GuidesWriterName, name);
    }
    if (GeData now; MakeDateTimeNow(now)) Data().SetData(WriteTime, std::move(now));
    return true;
}

// Sets the flag alone: `SetStrands` and `TouchCache` do not look at it, so heeding it is up to
// their callers.
void HairCacheTag::SetCacheClosed(bool closed) {
    SetNodeBool(Get(), Closed, closed);
}

bool RegisterHairCacheTag() {
    return RegisterTagPlugin(
        PluginId::HairCacheTag, GeLoadString(StringId::HairCacheTag),
        TAG_VISIBLE | PLUGINFLAG_HIDEPLUGINMENU | PLUGINFLAG_HIDE,
        [] { return std::make_unique<GuardedTag<HairCacheTag>>(); }, "THairCacheTag", AutoIcon("PlumaraLogo"));
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
