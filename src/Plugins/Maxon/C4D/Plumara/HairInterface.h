#pragma once

// How another plug-in reads a hair object's results. All of it is inline: a user links nothing of Plumara.

#include <memory>
#include <string>

#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Plugins/Maxon/C4D/Plumara/IInterfaceProvider.h"

namespace Quorvel::Plugins::Plumara {

/// The host's type of a hair object.
inline constexpr int HairObjectType = 1050340;

// The requests that a hair object answers in `MSG_RETRIEVEPRIVATEDATA`.
inline constexpr char InterfaceProviderRequest[] = "IInterfaceProvider";
inline constexpr char NewHairRequest[] = "ContainsNewInterfaceHairData";

static_assert(sizeof(RetrievePrivateData) == 16);

/// What stands for a request in the message.
inline int GetRequestKey(const char* request) {
    return static_cast<int>(String(request).GetHashCode());
}

/// An interface, or else the reason why there is none. The interface outlives the object that it came from.
template <class Interface>
struct InterfaceResult {
    std::shared_ptr<Interface> value;
    std::string error;
};

/// An object's answer to a request; no value when it does not know it.
inline GeData SendRequest(BaseObject* object, const char* request) {
    GeData answer;
    RetrievePrivateData message{GetRequestKey(request), &answer};
    return object && object->Message(MSG_RETRIEVEPRIVATEDATA, &message) ? answer : GeData();
}

/// Null for anything but a hair object. The provider lives as long as the object.
inline IInterfaceProvider* GetInterfaceProvider(BaseObject* object) {
    return static_cast<IInterfaceProvider*>(SendRequest(object, InterfaceProviderRequest).GetVoid());
}

/// Whether a hair object has computed hair since one of its interfaces was last fetched.
inline bool ContainsNewInterfaceHairData(BaseObject* object) {
    return SendRequest(object, NewHairRequest).GetBool();
}

/// Fetches an interface of a hair object. `label` is what the error texts call it.
template <class Interface>
InterfaceResult<Interface> FetchInterface(BaseObject* object, const char* name, const std::string& label) {
    if (!object || !object->IsInstanceOf(HairObjectType)) return {nullptr, "Select a Plumara Hair Object"};
    IInterfaceProvider* provider = GetInterfaceProvider(object);
    if (!provider) return {nullptr, "Error retrieving " + label + " Interface"};
    if (auto value = provider->GetInterface<Interface>(name)) return {std::move(value), {}};
    return {nullptr, "No " + label + " found"};
}

/// The hair that the object's stack ends in.
inline InterfaceResult<Quorvel::Plumara::IHair> GetHairInterface(BaseObject* object) {
    return FetchInterface<Quorvel::Plumara::IHair>(object, OutputHairInterfaceName, "Hair");
}

/// The mesh that this hair grows on.
inline InterfaceResult<Geometry::IPolygonMeshSA> GetDistributionMeshInterface(BaseObject* object) {
    return FetchInterface<Geometry::IPolygonMeshSA>(object, DistributionMeshInterfaceName, "Distribution Mesh");
}

}  // namespace Quorvel::Plugins::Plumara
