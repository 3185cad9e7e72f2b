#pragma once

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins {

class TriangleMeshAccess;

/// Replaces an object's points, polygons and UVW tags by those of a built mesh, and adds its material selections.
/// A face keeps its first four corners.
void WriteBuiltMesh(const TriangleMeshAccess& mesh, PolygonObject& object);

}  // namespace Quorvel::Plugins
