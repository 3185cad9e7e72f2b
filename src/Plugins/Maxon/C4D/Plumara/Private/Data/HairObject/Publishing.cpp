// What a hair object hands to other plug-ins. HairInterface.h is their side of it.

#include <string_view>

#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace Public = Plugins::Plumara;

// The public header has its own constant for the object type, by which other plug-ins know a hair
// object; the build stops here if the two ids part.
static_assert(Public::HairObjectType == PluginId::HairObject);

namespace {

/// The version of "outputHair" that stands for the deprecated interface.
constexpr unsigned DeprecatedHairVersion = 0x100101;

/// Hands out an interface that lives as long as `owner`.
template <class Interface>
OwnedPointer<void> Publish(std::shared_ptr<void> owner, Interface* interface) {
    // The aliasing constructor shares the count of `owner` but points to the interface. The
    // receiver gets a bare void pointer, so it must be made from exactly the interface type that
    // the version stands for: with several base classes, the address of the object and that of its
    // interface can differ.
    return ToOwnerPtr(std::shared_ptr<void>(std::move(owner), interface));
}

OwnedPointer<void> PublishHair(const std::shared_ptr<Hair>& hair, unsigned version) {
    if (version == Public::InterfaceVersion<IHair>::Value) return Publish<IHair>(hair, hair.get());
    if (version == DeprecatedHairVersion) return Publish<IHair2__deprecated>(hair, hair.get());
    return nullptr;
}

// The mesh is its own owner here, so what is handed out keeps the mesh alive and not the hair.
OwnedPointer<void> PublishMesh(const std::shared_ptr<Hair>& hair, unsigned version) {
    if (version != Public::InterfaceVersion<Geometry::IPolygonMeshSA>::Value || !hair->HasDistributionMesh())
        return nullptr;
    const std::shared_ptr<Geometry::IPolygonMeshSA> mesh = hair->GetDistributionMeshSA();
    return Publish(mesh, mesh.get());
}

}  // namespace

// False means that the request was not answered: it has no place for a result, or its key is
// neither of the two known here.
bool HairObject::AnswerRequest(const RetrievePrivateData* request) {
    if (!request->result) return false;
    if (request->key == Public::GetRequestKey(Public::InterfaceProviderRequest))
        *request->result = GeData::FromVoid(static_cast<IInterfaceProvider*>(this));
    else if (request->key == Public::GetRequestKey(Public::NewHairRequest))
        *request->result = !interfaceHairDataValid_;
    else
        return false;
    return true;
}

// The strands plug goes before the hair plug when the operator has both. The value is placed in
// `holder`, which must outlive the pointer.
HairData* HairObject::GetOutputHairData(GeData& holder) const {
    const PlOperator* last = PlOperator::FromObject(GetBaseLinkLink(Get()->GetDocument(), &stack_.GetRoles().output));
    if (!last) return nullptr;
    if (last->HasPlug(PlugId::OutputStrands)) return last->GetStrandsData(PlugId::OutputStrands, holder);
    return last->GetHairData(PlugId::OutputHair, holder);
}

// The object's own failures go before those of its operators, and of these the first enabled one
// in child order is named, as in "Curl failed: no guides". An empty text means that nothing
// failed.
std::string HairObject::GetComputeFailure() const {
    if (!executeFailure_.empty()) return executeFailure_;
    if (!cacheFailure_.empty()) return cacheFailure_;
    for (BaseObject& child : GetObject()->Children()) {
        const PlModifier* modifier = PlModifier::FromObject(&child);
        if (modifier && PlOperator::IsEnabled(&child) && !modifier->GetComputeFailure().empty())
            return child.GetName().Utf8() + " failed: " + modifier->GetComputeFailure();
    }
    return {};
}

// Fetches the output once and keeps it while the flag is set. If there is no output the flag stays
// false, so the next call tries again and NewHairRequest goes on answering true. A failure is
// asked for first each time, so that hair kept from before is not given out after one.
HairData* HairObject::GetInterfaceHairData() {
    if (!GetComputeFailure().empty()) return nullptr;
    if (!interfaceHairDataValid_) {
        // A new value, so that the hair that was handed out before stays as it is.
        interfaceHairData_ = {};
        interfaceHairDataValid_ = GetOutputHairData(interfaceHairData_) != nullptr;
    }
    return interfaceHairData_.GetCustom<HairData>();
}

// A null name counts as an empty one. The name is checked before the hair is fetched, so an
// unknown name leaves the answer to NewHairRequest as it was.
OwnedPointer<void> HairObject::GetInterface(const char* name, unsigned version) {
    const std::string_view wanted = name ? name : "";
    const bool wantsHair = wanted == Public::OutputHairInterfaceName;
    if (!wantsHair && wanted != Public::DistributionMeshInterfaceName) return nullptr;

    const HairData* data = GetInterfaceHairData();
    if (!data) return nullptr;
    return wantsHair ? PublishHair(data->GetSharedHair(), version) : PublishMesh(data->GetSharedHair(), version);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
