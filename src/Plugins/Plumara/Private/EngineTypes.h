#pragma once

// The engine's types that this layer uses without qualification.

#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandChannelType.h"

namespace Quorvel::Plugins::Plumara {

using Geometry::Box3f;
using Geometry::IPolygonMeshSA;
using Geometry::MeshSurfacePosition;
using Geometry::Vector3f;
using Geometry::Xform3f;
using Quorvel::Plumara::GuideDependency;
using Quorvel::Plumara::IHair;
using Quorvel::Plumara::StrandChannelName;
using Quorvel::Plumara::StrandChannelType;
using Quorvel::Plumara::StrandId;
using Quorvel::Plumara::StrandTopology;

}  // namespace Quorvel::Plugins::Plumara
