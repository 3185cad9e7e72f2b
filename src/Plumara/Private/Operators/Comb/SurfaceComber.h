#pragma once

#include <algorithm>
#include <map>

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Operators/Comb/SinkField.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

class ICurves;

/// The axis along which a sink is the mirror image of another. The numbers are stored in scenes.
enum class SinkMirrorType : int { None, X, Y, Z };

/// Lays strands down along a field that a few *sinks* on the mesh define.
///
/// A sink's direction is kept in the frame of its triangle, or in object space while the sinks are detached. A mirrored
/// sink follows its source. An index that names no sink throws, unless said otherwise.
class SurfaceComber : public Core::ParameterContainer {
public:
    enum Parameter {
        AffectWholeStrand,
        Chaos,
        RandomSeed,
        SlopeCurve,
        StrandGroup,
        ApplyToShape,
        ApplyToDirection,
        SinkOrientationType,
        /// For each sink its type and its triangle.
        IntegerSinkData,
        /// For each sink its position, its direction and its barycentric coordinate.
        Vector3SinkData,
        StrandGroupPattern,
        MinimumBendValue,
        MaximumBendValue,
        UseVectorOrientationMap,
    };

    /// Whether an orientation map or channel replaces the sinks' direction or adds to it.
    enum class OrientationType { Absolute, Relative };

    enum UpdateSinkType { Plain = 1, Mirrored = 2, All = Plain | Mirrored };

    static constexpr const char* OperatorName = "SurfaceComb";
    static constexpr const char* AffectWholeStrandParameterName = "affectWholeStrand";
    static constexpr const char* ChaosParameterName = "chaos";
    static constexpr const char* SlopeCurveParameterName = "slopeCurve";
    static constexpr const char* ApplyToShapeParameterName = "applyToShape";
    static constexpr const char* ApplyToDirectionParameterName = "applyToDirection";
    static constexpr const char* SinkOrientationTypeParameterName = "sinkOrientationType";
    static constexpr const char* IntegerSinkDataParameterName = "integerSinkData";
    static constexpr const char* Vector3SinkDataParameterName = "vector3SinkData";
    static constexpr const char* MinimumBendValueParameterName = "minimumBendValue";
    static constexpr const char* MaximumBendValueParameterName = "maximumBendValue";
    static constexpr const char* UseVectorOrientationMapParameterName = "useVectorOrientationMap";

    static constexpr float DefaultChaosValue = 0.1f;
    /// In half turns from the root's axis.
    static constexpr float MinimumBendValueDefaultValue = 0;
    static constexpr float MaximumBendValueDefaultValue = 0.5f;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// 0, 1 or 2.
    static int GetMirrorAxisIndex(SinkMirrorType type);

    SurfaceComber() : ParameterContainer(GetOperatorDefinition()) {}

    /// Combs the hair and leaves it in strand space. `changed` tells whether the field had to be computed anew.
    /// Without a mesh, or without roots on its triangles, nothing is done and nothing is told.
    void Apply(bool& changed);

    // What `Apply` works on. All that is given by pointer is borrowed; maps are read at the first texture channel.

    void SetHair(IHair* hair) { hair_ = hair; }
    void SetMeshAccesshandle(const IPolygonMeshSA* mesh) { mesh_ = mesh; }

    /// How far strands lie down along their length: for all sinks, and for those that have a ramp of their own.
    void SetSlopeDiagram(const RampFunction* ramp) { slopeDiagram_ = ramp; }
    void SetPerSinkSlopeDiagrams(std::map<unsigned, const RampFunction*> ramps) {
        perSinkSlopeDiagrams_ = std::move(ramps);
    }

    void SetSlopeMap(const TextureMapWithPerStrandValues& map) { slopeMap_ = map; }
    void SetChaosMap(const TextureMapWithPerStrandValues& map) { chaosMap_ = map; }
    void SetOrientMap(const TextureMapWithPerStrandValues& map) { orientMap_ = map; }
    void SetSlopeChannel(StrandChannel channel) { slopeChannel_ = channel; }
    void SetChaosChannel(StrandChannel channel) { chaosChannel_ = channel; }
    void SetOrientChannel(StrandChannel channel) { orientChannel_ = channel; }

    // Sinks

    int GetSinkCount() const;

    /// Adds an outward sink at the origin, or the image of a sink that is none itself. Returns its index.
    int AddSink();
    int AddMirroredSink(SinkMirrorType type, int sourceIndex);

    /// Deletes a sink and its images. An index that names none only records an assertion.
    void DeleteSink(int sinkIndex);

    SinkType GetSinkType(int index) const { return static_cast<SinkType>(GetInteger(index, TypeField)); }

    /// Also sets that of its images; throws for an image.
    void SetSinkType(int index, SinkType type);

    Vector3f GetSinkPosition(int index) const { return GetVector(index, PositionField); }
    void SetSinkPosition(int index, const Vector3f& position) { EditVector(index, PositionField) = position; }
    void GetSinkCoordinate(int index, int& face, Vector3f& barycentric) const;
    void SetSinkCoordinate(int index, int face, const Vector3f& barycentric);
    Vector3f GetSinkDirection(int index) const { return GetVector(index, DirectionField); }
    void SetSinkDirection(int index, const Vector3f& direction) { EditVector(index, DirectionField) = direction; }

    /// A direction turned by the frame that was last found on its triangle, or back; zero when there is none.
    Vector3f GetSinkDirectionInObjectCoordinates(int index, bool inverse) const;
    Vector3f GetSinkDirectionInObjectCoordinates(const Vector3f& direction, int face, bool inverse) const;

    /// What scales the strands near a sink; 1 for a sink that has no entry.
    float GetSinkLength(int index) const {
        return index >= 0 && index < std::ssize(sinkLengths_) ? sinkLengths_[index] : 1;
    }
    void SetSinkLength(int index, float length);
    const std::vector<float>& GetSinkLengths() const { return sinkLengths_; }
    void SetSinkLengths(std::vector<float> lengths);

    /// Kept for the host's tool; combing does not read them.
    const std::vector<Vector3f>& GetSinkDirectionsArray() const { return worldSinkDirections_; }
    void SetSinkDirectionsArray(std::vector<Vector3f> directions) { worldSinkDirections_ = std::move(directions); }
    void SetWorldSinkDirection(int index, const Vector3f& direction);

    // Mirrored sinks. The first three throw for a plain one.

    SinkMirrorType GetSinkMirrorType(int index) const;
    void SetSinkMirrorType(int index, SinkMirrorType value);
    int GetMirroredSinkSourceIndex(int index) const;
    bool IsMirroredSink(int index) const;

    /// -1, and `None`, for a sink without an image.
    int FindFirstMirrorSinkIndex(int sourceIndex) const;
    SinkMirrorType GetFirstMirrorSinkTypeOrNone(int sourceIndex) const;

    const std::vector<SinkMirrorType>& GetSinkMirrorTypesArray() const { return mirrorTypes_; }
    const std::vector<int>& GetSinkMirrorSourceIndicesArray() const { return mirrorSources_; }
    void SetSinkMirrorArrays(std::vector<SinkMirrorType> types, std::vector<int> sources);

    /// Places the images anew if any sink has changed. `context` is for the mesh's search, and may be null.
    void ValidateMirroredSinks(void* context = nullptr);

    // Sinks and the mesh

    /// While sinks are detached they do not comb.
    void SetDetach(bool detach);

    /// Turns the directions into object space, so that the mesh can be changed; then finds each sink a place on it
    /// again.
    void DetachSinks();
    void ReattachSinks();

    /// Finds the positions and frames of those sinks, and of the curved ones, on the mesh as it is now.
    void UpdateSinkObjectSpacePositions(UpdateSinkType which);

    /// Gives the lists that are kept beside the parameters an entry for each sink.
    void ValidateInternalArrays();

    void InvalidateVertexSinkDirections() { field_.directions.clear(); }

    // The field at the mesh's vertices, whole, which the host may keep between operators. A field whose arrays do not
    // fit the mesh, or that associates a vertex with a triangle outside it, is stale: the next `Apply` computes it.

    const std::vector<Vector3f>& GetCachedVertexSinkDirections() const { return field_.directions; }
    void SetCachedVertexSinkDirections(std::vector<Vector3f> directions) { field_.directions = std::move(directions); }
    const std::vector<int>& GetCachedVertexFaceAssociations() const { return field_.faceAssociations; }
    void SetCachedVertexFaceAssociations(std::vector<int> faces) { field_.faceAssociations = std::move(faces); }

    // Curved sinks. The next `Apply` samples the curves, which lie in world space, once.

    void SetSinkCurves(Span<const ICurves* const> curves);
    void SetSinkCurvesSampleCount(unsigned count);
    void SetMeshXfrom(const Xform3f& meshToWorld);
    void InvalidateCurvedSinks();

    /// The curved sinks, each array whole: positions and directions in object space, the directions in the frames of
    /// their triangles. Setting one computes the field again; sinks past the end of the shortest array are left out.
    const std::vector<Vector3f>& GetCurvedSinkPositionsArray() const { return curvedSinks_.positions; }
    void SetCurvedSinkPositionsArray(std::vector<Vector3f> positions);
    const std::vector<Vector3f>& GetCurvedSinkDirectionsArray() const { return curvedSinks_.directions; }
    void SetCurvedSinkDirectionsArray(std::vector<Vector3f> directions);
    const std::vector<Vector3f>& GetCurvedSinkCoordinatesArray() const { return curvedSinks_.coordinates; }
    void SetCurvedSinkCoordinatesArray(std::vector<Vector3f> coordinates);
    const std::vector<int>& GetCurvedSinkAssociationsArray() const { return curvedSinks_.faceAssociations; }
    void SetCurvedSinkAssociationsArray(std::vector<int> faces);

protected:
    void OnParameterChanged(int id) override;

private:
    class StrandComber;

    enum IntegerField { TypeField, FaceField, IntegersPerSink };
    enum VectorField { PositionField, DirectionField, CoordinateField, VectorsPerSink };

    void RequireSink(int index) const { QV_REQUIRE_RANGE(index >= 0 && index < GetSinkCount()); }
    int GetInteger(int index, IntegerField field) const;
    const Vector3f& GetVector(int index, VectorField field) const;

    /// These mark the images and the field as stale.
    int& EditInteger(int index, IntegerField field);
    Vector3f& EditVector(int index, VectorField field);

    /// Finds and keeps the frame at a point of a triangle; null when the mesh has no such triangle.
    const Xform3f* UpdateFaceTransform(int face, const Vector3f& barycentric, const void* normalContext);
    std::vector<MeshSurfacePosition> FindOnMesh(const std::vector<Vector3f>& points, void* context = nullptr) const;

    void SampleSinkCurves();
    void ComputeField();

    IHair* hair_ = nullptr;
    const IPolygonMeshSA* mesh_ = nullptr;
    const RampFunction* slopeDiagram_ = nullptr;
    std::map<unsigned, const RampFunction*> perSinkSlopeDiagrams_;
    TextureMapWithPerStrandValues slopeMap_, chaosMap_, orientMap_;
    StrandChannel slopeChannel_, chaosChannel_, orientChannel_;

    std::vector<SinkMirrorType> mirrorTypes_;
    std::vector<int> mirrorSources_;
    std::vector<float> sinkLengths_;
    std::vector<Vector3f> worldSinkDirections_;
    bool areMirroredSinksValid_ = false;
    bool isDetached_ = false;

    /// By triangle: the frame of the last sink that was placed on it.
    std::map<int, Xform3f> faceTransforms_;
    SinkField field_;

    /// Directional sinks that were sampled along curves.
    struct CurvedSinks {
        std::vector<Vector3f> positions, directions, coordinates;
        std::vector<int> faceAssociations;

        /// The sinks that every array has an entry for.
        size_t GetCount() const {
            return std::min({positions.size(), directions.size(), coordinates.size(), faceAssociations.size()});
        }
        bool IsEmpty() const {
            return positions.empty() && directions.empty() && coordinates.empty() && faceAssociations.empty();
        }
    };

    std::vector<const ICurves*> sinkCurves_;
    unsigned curveSampleCount_ = 5;
    Xform3f meshToWorld_ = Xform3f::Identity();
    CurvedSinks curvedSinks_;
};

}  // namespace Quorvel::Plumara
