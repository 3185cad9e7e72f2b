/*
 * Keeps the weaver's inputs and settings and decides what each change makes stale, leaving the
 * building of cells and counts to later calls. The input setters and OnParameterChanged store a
 * value, then lower a validity flag or empty a cache, and an empty cache is what makes the
 * Validate methods build again. Cells, links and traced paths are dropped together, and so are
 * edge counts and connected boundary edges. Per-face and per-edge settings live in maps beside
 * default entries addressed by -1; a pair of methods packs them into flat array parameters and
 * unpacks them.
 */
#include "Plumara/Private/Operators/Weave/Weaver.h"

#include "NativeTools/Log.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Weave/WeaverTypes.h"

namespace Quorvel::Plumara {

const Core::OperatorDefinition& Weaver::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    // Built once, on the first call. The rows stand in the order of the Parameter enum, whose ids
    // run from 0 to 14, so the value ids 15 and 16 do not collide with them.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::Weaver,
        {{CurveSampleCountParameterName, Type::Int, 50},
         {UvSpaceScaleParameterName, Type::Float, 1.0f},
         {PutIntoTargetSpaceParameterName, Type::Bool, true},
         {UsePatternSmoothingParameterName, Type::Bool, true},
         {ConnectNearbyBoundaryEdgesParameterName, Type::Bool, true},
         {BoundaryEdgesSampleCountParameterName, Type::Int, 10},
         {BoundaryEdgesDistanceThresholdParameterName, Type::Float, 1.0f, Units::Distance},
         {PerFaceDataFaceIndicesParameterName, Type::IntArray},
         {PerFaceDataBoundaryRotationsParameterName, Type::IntArray},
         {PerFaceDataPatternIndicesOffsetsParameterName, Type::IntArray},
         {PerFaceDataPatternIndicesParameterName, Type::IntArray},
         {PerEdgeDataVertexIndicesParameterName, Type::IntArray},
         {PerEdgeDataDivisionMethodsParameterName, Type::IntArray},
         {PerEdgeDataDivisionLengthsParameterName, Type::FloatArray, {}, Units::Distance},
         {PerEdgeDataDivisionCountsParameterName, Type::IntArray}});
    return definition;
}

Weaver::Weaver() : ParameterContainer(GetOperatorDefinition()), tracing_(std::make_unique<Tracing>()) {}

// Defined here because the header only declares Tracing, and the unique_ptr needs the complete
// type to delete it.
Weaver::~Weaver() = default;

void Weaver::SetValue(int id, const Geometry::PolygonMesh& mesh) {
    if (!QV_VERIFY_AS(id == TargetMeshValue, "")) return;
    targetMesh_ = mesh;
    flatMeshValid_ = resultsValid_ = false;
    // Cells store their corners as places on the flat mesh, which is laid out from the target, so
    // they cannot outlive it.
    InvalidatePatternInstances();
    // Counts can come from edge lengths measured on the target, and which boundary edges lie near
    // each other depends on its shape.
    InvalidatePerEdgePatternCounts();
}

void Weaver::SetValue(int id, const Xform3f& transform) {
    if (!QV_VERIFY_AS(id == TargetTransformValue, "")) return;
    targetTransform_ = transform;
    // Only the results are marked stale; the flat mesh, the cells and the edge counts are kept.
    resultsValid_ = false;
}

namespace {

/// The mesh of a mesh's texture coordinates, face by face; nothing for a mesh without faces.
void GetMeshFromTextureCoordinates(const Geometry::PolygonMesh& source, Geometry::PolygonMesh& result) {
    unsigned faceCount = 0, cornerCount = 0;
    const int *starts = nullptr, *vertices = nullptr, *textureIndices = nullptr;
    source.GetFaces(faceCount, starts, vertices, textureIndices, cornerCount);
    // Returns before `result` is touched, so it keeps what the caller passed in.
    if (faceCount == 0) return;
    std::vector<Vector3f> points;
    for (unsigned i = 0; i < source.GetTextureCoordinateCount(); ++i) {
        const Vector3f& uv = source.GetTextureCoordinates()[i];
        points.emplace_back(uv.x(), uv.y(), 0);
    }
    std::vector<int> counts;
    for (unsigned face = 0; face < faceCount; ++face)
        counts.push_back(static_cast<int>(source.GetFaceVertexCount(face)));
    // The texture indices serve twice, as the faces' vertices and as their texture indices. A
    // vertex with two texture coordinates thus becomes two points, and an edge along a texture
    // seam becomes two boundary edges, which ConnectBoundaryEdges can link again.
    result.Set(points.data(), static_cast<unsigned>(points.size()), counts.data(), faceCount, textureIndices,
               source.GetTextureCoordinates(), source.GetTextureCoordinateCount(), textureIndices);
}

}  // namespace

void Weaver::SetReferenceMesh(const Geometry::PolygonMesh& mesh, bool asIs) {
    Geometry::PolygonMesh reference;
    if (asIs) {
        reference = mesh;
    } else {
        GetMeshFromTextureCoordinates(mesh, reference);
    }
    // The adjacency is tried on a local mesh first, so a refused mesh returns with the old
    // reference mesh, view and hash untouched. A mesh with the topology of the last accepted one
    // skips the trial.
    if (const std::uint32_t hash = reference.GetTopologyHash(); hash != referenceTopologyHash_) {
        Geometry::RenderDynamicPolygonMesh adjacency;
        if (!adjacency.SetBaseMesh(reference)) {
            QV_LOG_WARNING(
                "The weaver's reference mesh has corners without a vertex or edges with more than two faces");
            return;
        }
        referenceTopologyHash_ = hash;
    }
    referenceMesh_ = std::move(reference);
    // The view points at the mesh it was built over, which has just been replaced.
    referenceAdjacency_.SetBaseMesh(referenceMesh_);
    // Done even when the topology is the same, since the vertices may have moved and the cells are
    // laid out from their positions.
    InvalidatePatternInstances();
    InvalidatePerEdgePatternCounts();
    resultsValid_ = false;
    // Set only for an accepted mesh: GetReferenceScale reads it to decide whether positions are
    // divided by the scale.
    useReferenceMeshAsIs_ = asIs;
}

void Weaver::SetSourceCurves(const Geometry::PolylineMesh& curves) {
    sourceCurves_ = curves;
    resultsValid_ = false;
}

void Weaver::SetSourcePatterns(const std::vector<WeavePattern*>& patterns) {
    // Compares pointers only, so an edit inside a pattern goes unseen here; the hashes of the
    // boundary points catch it. A null pattern hashes as 0.
    if (patterns == sourcePatterns_) {
        std::vector<std::uint32_t> hashes;
        for (WeavePattern* pattern : patterns) hashes.push_back(pattern ? pattern->GetBoundaryPointsHash() : 0);
        if (hashes != boundaryPointsHashes_) {
            // The same patterns with their curve ends elsewhere: the instances stand, the paths through them not.
            ClearTracing();
            boundaryPointsHashes_ = std::move(hashes);
        }
        return;
    }
    sourcePatterns_ = patterns;
    InvalidatePatternInstances();
}

void Weaver::OnParameterChanged(int id) {
    switch (id) {
        case UvSpaceScale:
            flatMeshValid_ = resultsValid_ = false;
            // The cells of a reference mesh taken as it is lie where the scale puts them.
            InvalidatePatternInstances();
            InvalidatePerEdgePatternCounts();
            break;
        case CurveSampleCount:
        case PutIntoTargetSpace: resultsValid_ = false; break;
        case ConnectNearbyBoundaryEdges:
        case BoundaryEdgesSampleCount:
        case BoundaryEdgesDistanceThreshold:
            // Which boundary edges run together decides the counts along them and the links across them.
            InvalidatePatternInstances();
            InvalidatePerEdgePatternCounts();
            break;
        default:
            // Relies on the enum keeping the per-face and per-edge arrays in one unbroken run
            // between these two ids.
            if (id >= PerFaceDataFaceIndices && id <= PerEdgeDataDivisionCounts) perFaceDataInParameters_ = true;
            break;
    }
}

const Weaver::PerFaceData* Weaver::GetPerFaceData(int face) const {
    if (face == -1) return &defaultPerFaceData_;
    const auto found = perFaceData_.find(face);
    // Null tells the caller to fall back to the default data, as AssignPatterns does.
    return found == perFaceData_.end() ? nullptr : &found->second;
}

Weaver::PerFaceData* Weaver::GetPerFaceData(int face, bool create) {
    if (face == -1) return &defaultPerFaceData_;
    if (const auto found = perFaceData_.find(face); found != perFaceData_.end()) return &found->second;
    // A new entry starts from the struct's own initial values, not from a copy of the default
    // data. Map nodes do not move, so the pointer survives later insertions.
    return create ? &perFaceData_[face] : nullptr;
}

const Weaver::PerEdgeData* Weaver::GetPerEdgeData(std::pair<int, int> vertices) const {
    if (vertices.first == -1) return &defaultPerEdgeData_;
    // The order of the pair matters: {3, 7} and {7, 3} are different keys, which is why
    // ValidatePerEdgePatternCounts looks up both.
    const auto found = perEdgeData_.find(vertices);
    return found == perEdgeData_.end() ? nullptr : &found->second;
}

Weaver::PerEdgeData* Weaver::GetPerEdgeData(std::pair<int, int> vertices, bool create) {
    if (vertices.first == -1) return &defaultPerEdgeData_;
    if (const auto found = perEdgeData_.find(vertices); found != perEdgeData_.end()) return &found->second;
    // The method starts as Default, so a new entry changes nothing about the edge's count until a
    // method is set.
    return create ? &perEdgeData_.emplace(vertices, PerEdgeData{Default, 10, 1}).first->second : nullptr;
}

void Weaver::GetPerFacePatternOrientations(Span<int>& orientations) const {
    // Writes only faces that have their own data and leaves the other entries as they were. The
    // caller's span has to reach past the highest such face.
    for (const auto& [face, data] : perFaceData_) orientations[face] = data.boundaryRotation;
}

void Weaver::SetPerFacePatternOrientations(Span<const int> orientations) {
    // Every face in the span gets its own entry, and from then on no longer uses the default face
    // data, including its list of patterns.
    for (int face = 0; face < orientations.size(); ++face)
        GetPerFaceData(face, true)->boundaryRotation = orientations[face];
}

void Weaver::SetPerFaceDataToParameters() {
    std::vector<int> faces, rotations, offsets, patterns, vertices, methods, counts;
    std::vector<float> lengths;
    const auto addFace = [&](int face, const PerFaceData& data) {
        faces.push_back(face);
        rotations.push_back(data.boundaryRotation);
        // Taken before the indices are appended, so it marks where this face's run begins. With no
        // default indices, face 2 holding {4, 7} and face 5 holding {1}, the offsets are 0, 0, 2
        // and the patterns 4, 7, 1.
        offsets.push_back(static_cast<int>(patterns.size()));
        patterns.insert(patterns.end(), data.patternIndices.begin(), data.patternIndices.end());
    };
    const auto addEdge = [&](std::pair<int, int> pair, const PerEdgeData& data) {
        vertices.push_back(pair.first);
        vertices.push_back(pair.second);
        methods.push_back(data.divisionMethod);
        lengths.push_back(data.divisionLength);
        counts.push_back(data.divisionCount);
        QV_LOG_VERBOSE("{} {}, {}, {}, {}", pair.first, pair.second, data.divisionMethod, data.divisionCount,
                       data.divisionLength);
    };
    // The defaults go into the same arrays under -1, which the getters map back to the default
    // entries on reading.
    addFace(-1, defaultPerFaceData_);
    for (const auto& [face, data] : perFaceData_) addFace(face, data);
    addEdge({-1, -1}, defaultPerEdgeData_);
    for (const auto& [pair, data] : perEdgeData_) addEdge(pair, data);

    SetParameterValue(PerFaceDataFaceIndices, Span<const int>(faces));
    SetParameterValue(PerFaceDataBoundaryRotations, Span<const int>(rotations));
    SetParameterValue(PerFaceDataPatternIndicesOffsets, Span<const int>(offsets));
    SetParameterValue(PerFaceDataPatternIndices, Span<const int>(patterns));
    SetParameterValue(PerEdgeDataVertexIndices, Span<const int>(vertices));
    SetParameterValue(PerEdgeDataDivisionMethods, Span<const int>(methods));
    SetParameterValue(PerEdgeDataDivisionLengths, Span<const float>(lengths));
    SetParameterValue(PerEdgeDataDivisionCounts, Span<const int>(counts));
    // Lowered last, so that a change notice raised by the writes above cannot leave it set.
    perFaceDataInParameters_ = false;
}

void Weaver::GetPerFaceDataFromParameters() {
    // Only the maps are emptied; the default entries keep their values unless the arrays hold an
    // entry for -1.
    perFaceData_.clear();
    perEdgeData_.clear();
    const std::vector<int>& faces = GetArray<int>(PerFaceDataFaceIndices);
    const std::vector<int>& rotations = GetArray<int>(PerFaceDataBoundaryRotations);
    const std::vector<int>& offsets = GetArray<int>(PerFaceDataPatternIndicesOffsets);
    const std::vector<int>& patterns = GetArray<int>(PerFaceDataPatternIndices);
    // Arrays of unequal length are read up to the shortest.
    const size_t faceCount = std::min({faces.size(), rotations.size(), offsets.size()});
    for (size_t i = 0; i < faceCount; ++i) {
        // A run ends where the next begins, and the last at the end of the indices: offsets 0, 0,
        // 2 over three indices give 0 to 0, 0 to 2 and 2 to 3.
        const int begin = offsets[i], end = i + 1 < offsets.size() ? offsets[i + 1] : static_cast<int>(patterns.size());
        // Stored offsets come from outside: a range past the indices, or running backwards, is skipped.
        if (!QV_VERIFY(begin >= 0 && begin <= end && end <= std::ssize(patterns))) continue;
        // -1 is let through for the default data; lower numbers name no face.
        if (faces[i] < -1) continue;
        PerFaceData& data = *GetPerFaceData(faces[i], true);
        data.boundaryRotation = rotations[i];
        data.patternIndices.assign(patterns.begin() + begin, patterns.begin() + end);
    }
    const std::vector<int>& vertices = GetArray<int>(PerEdgeDataVertexIndices);
    const std::vector<int>& methods = GetArray<int>(PerEdgeDataDivisionMethods);
    const std::vector<float>& lengths = GetArray<float>(PerEdgeDataDivisionLengths);
    const std::vector<int>& counts = GetArray<int>(PerEdgeDataDivisionCounts);
    // Vertices come in pairs, so entry i needs 2i and 2i + 1; an odd one at the end is ignored.
    for (size_t i = 0; 2 * i + 1 < vertices.size() && i < methods.size() && i < lengths.size() && i < counts.size();
         ++i) {
        const std::pair<int, int> pair(vertices[2 * i], vertices[2 * i + 1]);
        PerEdgeData& data = *GetPerEdgeData(pair, true);
        data = {methods[i], lengths[i], counts[i]};
        QV_LOG_VERBOSE("GetData, {} {}, {}, {}, {}", pair.first, pair.second, data.divisionMethod, data.divisionLength,
                       data.divisionCount);
    }
    QV_LOG_VERBOSE("edgeVertexIndices: {}, EdgeData: {}, FaceData: {}", vertices.size(), perEdgeData_.size(),
                   perFaceData_.size());
    // Emptied only after everything has been read, since the names above may refer to the stored
    // arrays themselves.
    for (const int id :
         {PerFaceDataFaceIndices, PerFaceDataBoundaryRotations, PerFaceDataPatternIndicesOffsets,
          PerFaceDataPatternIndices, PerEdgeDataVertexIndices, PerEdgeDataDivisionMethods, PerEdgeDataDivisionCounts})
        SetParameterValue(id, Span<const int>());
    SetParameterValue(PerEdgeDataDivisionLengths, Span<const float>());
    perFaceDataInParameters_ = false;
}

void Weaver::InvalidatePatternInstances() {
    // The links and the per-edge lists hold raw pointers into this vector, so they have to go with
    // it. The edge counts are separate and stay.
    patternInstances_.clear();
    facePatternInstanceOffsets_.clear();
    faceOrientations_.clear();
    edgePatternInstances_.clear();
    ClearTracing();
}

void Weaver::InvalidatePerEdgePatternCounts() {
    // Both go together, because counts along connected edges are derived from the connections.
    perEdgePatternCounts_.clear();
    connectedBoundaryEdges_.clear();
}

void Weaver::ClearTracing() {
    *tracing_ = {};
    // An entry here names a path and a place in it, which mean nothing once the paths are gone;
    // (-1, -1) entries are set up anew by tracing.
    for (PatternInstance& instance : patternInstances_) instance.processedCurves.clear();
}

}  // namespace Quorvel::Plumara
