#pragma once

#include <memory>
#include <vector>

#include "NativeTools/Span.h"
#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Ruvo {

/// A collision mesh of the solver library. Copies share it.
class PolygonMeshHandle {
public:
    /// A new, empty mesh.
    PolygonMeshHandle();

    /// Refers to a mesh without owning it. Throws `std::runtime_error` for null.
    explicit PolygonMeshHandle(Ruvo_PolygonMesh* mesh);

    Ruvo_PolygonMesh* Get() const { return handle_.get(); }

    /// Another number of vertices than before discards the triangles.
    void SetVertices(Span<const Ruvo_Vector3> vertices);

    /// Takes three indices a triangle, and ignores any left over.
    void SetTriangles(Span<const int> indices);

    int GetVertexCount() const;
    int GetFaceCount() const;
    std::vector<Ruvo_Vector3> GetVertices() const;
    std::vector<int> GetTriangles() const;

private:
    std::shared_ptr<Ruvo_PolygonMesh> handle_;
};

}  // namespace Quorvel::Ruvo
