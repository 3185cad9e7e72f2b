#pragma once

#include <vector>

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins {

class TriangleMeshAccess;

/// Replaces an object's points, polygons and UVW tags by those of a built mesh, and adds its material selections.
/// A face keeps its first four corners.
void WriteBuiltMesh(const TriangleMeshAccess& mesh, PolygonObject& object);

/// The material id of each polygon, read back from the selection tags that `WriteBuiltMesh` names after the ids, and
/// 0 for a polygon in none of them; empty when the object has no such tag. Where selections overlap, the later wins.
std::vector<int> ReadMaterialSelections(const PolygonObject& object);

}  // namespace Quorvel::Plugins
