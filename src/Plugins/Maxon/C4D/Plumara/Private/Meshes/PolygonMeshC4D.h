#pragma once

#include "Plugins/PolygonMeshSA.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// This host's normals are those of the vertices, so the generic adapter serves as it is.
using PolygonMeshC4D = PolygonMeshSA;

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
