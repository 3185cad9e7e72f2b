#pragma once

#include <memory>
#include <vector>

#include "Plugins/HostTriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonMeshC4D.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"
#include "Plumara/Private/Operators/Collision/PolygonMeshWithTransform.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::PolygonMeshWithTransform;

/// Makes `polygon` the surface of an object as it is now, deformed or generated, with at least one UVW tag: its points
/// in the object's own space, and its matrix the object's world matrix. Of a polygon object that has a selection tag of
/// the given index, only the selected polygons are kept.
bool MakePolygon(BaseDocument* doc, BaseObject* object, PolygonObject* polygon, int selectionIndex = -1);

/// Gives a freshly joined polygon object the UVW tags of its source, after those that came with a cache.
void MakeUvwTags(const BaseObject* source, PolygonObject* polygon, bool fromCache);

/// Gives an object the UVW tags of a mesh: one of the same name takes the data, and a missing one comes first. The mesh
/// keeps its own.
void ShareUvwTags(const BaseObject& mesh, BaseObject& object);

/// What another hair object's operators grow on, meet or copy of an object: its evaluated state, but for a hair object
/// that shows a mesh of its viewport's share, the mesh of a render's strands that it keeps beside that one. The two are
/// made in one compute, so that the evaluated state's dirty counts tell the changes of both.
const BaseObject& GetLinkedState(const BaseObject& object);

/// Open meshes of several objects, with one entry each in every list. The last list points into the others.
struct LinkedMeshes {
    std::vector<std::unique_ptr<PolygonObjectWrapper>> wrappers;
    std::vector<std::unique_ptr<HostTriangleMeshAccess>> accesses;
    std::vector<std::unique_ptr<PolygonMeshC4D>> meshes;
    std::vector<PolygonMeshWithTransform> meshesWithTransform;
};

/// Appends the surface of each object of an in/exclude list, placed by `transform` times its world matrix. The two are
/// multiplied in double, so that a distance from the origin that both undo is not rounded into the placement.
/// A `flagMask` other than 0 leaves out the entries that have none of its flags.
void GetLinkedMeshesWithTransform(const GeListNode* node, int listId, LinkedMeshes& result, const Matrix& transform,
                                  BaseDocument* doc, int flagMask = 0);

inline void AddMeshWithTransform(std::vector<PolygonMeshWithTransform>& list, const Geometry::IPolygonMeshSA* mesh,
                                 const Geometry::Xform3f& transform) {
    list.push_back({mesh, transform});
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
