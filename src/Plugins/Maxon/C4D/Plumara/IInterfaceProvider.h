#pragma once

#include <memory>

#include "NativeTools/OwnerPtr.h"

namespace Quorvel::Geometry {
class IPolygonMeshSA;
}

namespace Quorvel::Plumara {
class IHair;
}

namespace Quorvel::Plugins::Plumara {

// The interfaces that a hair object provides.
inline constexpr char OutputHairInterfaceName[] = "outputHair";
inline constexpr char DistributionMeshInterfaceName[] = "distributionMesh";

/// The version under which an interface is asked for. It changes whenever the interface's virtual table does.
template <class Interface>
struct InterfaceVersion;

template <>
struct InterfaceVersion<Quorvel::Plumara::IHair> {
    static constexpr unsigned Value = 0x100103;
};

template <>
struct InterfaceVersion<Geometry::IPolygonMeshSA> {
    static constexpr unsigned Value = 0x100200;
};

/// Hands out interfaces by name to other plug-ins. They call through the virtual table: never reorder it.
class IInterfaceProvider {
public:
    virtual int Version() const { return 1; }

    /// The interface, kept alive by its owner; empty when the provider does not have it in that version.
    virtual OwnedPointer<void> GetInterface(const char* name, unsigned version) = 0;

    template <class Interface>
    std::shared_ptr<Interface> GetInterface(const char* name) {
        return std::static_pointer_cast<Interface>(GetInterface(name, InterfaceVersion<Interface>::Value).ToShared());
    }

protected:
    ~IInterfaceProvider() = default;
};

}  // namespace Quorvel::Plugins::Plumara
