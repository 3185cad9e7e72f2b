#pragma once

#include <memory>

#include "Platform/Host/Values/BaseLink.h"
#include "Platform/Host/Values/Matrix.h"

namespace Quorvel::Plugins {

struct TriangleMesh;

/// The plug-in's own clone of a polygon object, the mesh parsed from it, and a link to the object that it stands for.
/// Copies share all three.
class PolygonObjectWrapper {
public:
    /// Holds an empty polygon object. `transform` moves the vertices of each mesh that this wrapper makes.
    explicit PolygonObjectWrapper(const Matrix& transform = {});

    // The transform is not copied.
    PolygonObjectWrapper(const PolygonObjectWrapper& other) { Set(other); }
    PolygonObjectWrapper& operator=(const PolygonObjectWrapper& other);
    void Set(const PolygonObjectWrapper& other);

    /// Clones a polygon object that lies in world space, and parses it in the space of `source`.
    /// Without a polygon object the mesh is empty; without a source the link stays as it is. Throws, and keeps
    /// everything as it was, when a point of the mesh is not finite.
    void Make(const PolygonObject* polygon, const BaseObject* source);

    /// Makes the object and the mesh empty ones, for a mesh to be built into. When nothing else holds them they are
    /// kept, with the memory of their arrays and the object's UVW tags, so that a mesh of the same size is written
    /// again without allocating: a mesh of many strands takes hundreds of megabytes.
    void Empty();
    /// Parses the clone into a new mesh.
    void MakeMesh();

    /// Lets go of everything; the mesh is then an empty one.
    void Reset();

    /// Null after `Reset`.
    PolygonObject* GetPolygon() const { return polygon_.get(); }

    /// Never null.
    TriangleMesh* GetTriangleMesh() const { return mesh_.get(); }

    /// Whether the mesh has no vertices, which counts as having no mesh.
    bool IsEmpty() const;

    const BaseLink& GetSourceLink() const { return source_; }
    const Matrix& GetTransform() const { return transform_; }

    /// The object whose space the mesh lies in: the source when that lives in `doc` (null: anywhere), else the clone.
    BaseObject* GetSpaceObject(const BaseDocument* doc) const;

    /// That object's world matrix; the identity when there is none.
    Matrix GetMatrix(const BaseDocument* doc) const;

private:
    std::shared_ptr<PolygonObject> polygon_;
    BaseLink source_;
    std::shared_ptr<TriangleMesh> mesh_;
    Matrix transform_;
};

}  // namespace Quorvel::Plugins
