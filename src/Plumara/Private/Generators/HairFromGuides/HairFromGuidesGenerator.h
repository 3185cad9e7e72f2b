#pragma once

#include "Plumara/Private/Generators/Roots/RootGenerator.h"
#include "Plumara/Private/Hair/StrandIdMap.h"

#include <memory>
#include <string>

namespace Quorvel::Plumara {

class IHair;

/// A hand-drawn parting in object space: strands follow no guide on its other side.
struct PartingLine {
    Vector3f start;
    Vector3f end;
    /// Of the plane that it stands in.
    Vector3f normal;
    /// How near to the line a crossing of that plane counts.
    float threshold = 0;
};

/// Makes the render hair: scatters roots, binds each to a few guides, and grows strands that blend those guides.
///
/// Each evaluation calls `SetTarget`, `SetDistributionMesh`, then `GenRoots` or `GetHairDataFromCache` unless the roots
/// are still good, and last `UpdateState`.
class HairFromGuidesGenerator : public RootGenerator {
public:
    /// Those up to `GuideProximityDistance` describe the operator to groom templates; the generator reads the members
    /// that mirror them.
    enum Parameter {
        Distribution,
        ViewCount,
        RenderCount,
        GuideAreaType,
        GuideAreaBarycentricTriangulationType,
        GuideAreaCircleThroughNearest,
        GuideAreaCircleRadius,
        InterpolationType,
        OldInterpolationType,
        OldInterpolationGuideCount,
        TopologyBasedOrientation,
        UseGuideProximity,
        GuideProximityDistance,
        UseGuideFaces,
        GuideFacesIterationCount,
        InterpolateGuidesInUvSpace,
        GeneratePerStrandData,
        GeneratePerVertexData,
        DisplacementMapMinimumValue,
        TextureGenerationMethodParameter,
        GenerateRotations,
    };

    /// Which guides a strand follows.
    enum class GuideArea : std::int32_t {
        NClosestGuides,
        /// Those at the corners of the triangle that it stands on.
        Barycentric,
        /// All whose circle it stands in. A strand outside every circle is dropped.
        Circle,
    };

    /// Where the triangles of `GuideArea::Barycentric` come from.
    enum class Triangulation : std::int32_t { DistributionMesh, NearestNeighbourTriangulation, ManualTriangulation };

    enum class Interpolation : std::int32_t {
        /// Turns each guide to the strand's own normal first.
        Polar = 0,
        /// Blends the points in object space.
        Affine = 1,
        /// Blends each segment in the frame of the one before it.
        Segment = 2,
        /// Blends the points in strand space, and records how each strand is turned against its guide.
        Direct = 10,
    };

    enum class OldInterpolationMethod : std::int32_t { Polar, Affine, Barycentric, Segment, Unused };

    enum class TextureGenerationMethod : std::int32_t {
        None,
        InheritFromBase,
        /// Each strand runs up a cell of its own in the unit square.
        FlatMap,
    };

    static constexpr const char* OperatorName = "HairFromGuides";
    static constexpr const char* DistributionParameterName = "distribution";
    static constexpr const char* ViewCountParameterName = "viewCount";
    static constexpr const char* RenderCountParameterName = "renderCount";
    static constexpr const char* GuideAreaTypeParameterName = "guideArea";
    static constexpr const char* GuideAreaBarycentricTriangulationTypeParameterName =
        "guideAreaBarycentricTriangulationType";
    static constexpr const char* GuideAreaCircleThroughNearestParameterName = "guideAreaCircleThroughNearest";
    static constexpr const char* GuideAreaCircleRadiusParameterName = "guideAreaCircleRadius";
    static constexpr const char* InterpolationTypeParameterName = "interpolation2";
    static constexpr const char* OldInterpolationTypeParameterName = "interpolation";
    static constexpr const char* OldInterpolationGuideCountParameterName = "interpolationGuideCount";
    static constexpr const char* TopologyBasedOrientationParameterName = "topologyBasedOrientation";
    static constexpr const char* UseGuideProximityParameterName = "useGuideProximity";
    static constexpr const char* GuideProximityDistanceParameterName = "guideProximityDistance";
    static constexpr const char* UseGuideFacesParameterName = "useGuideFaces";
    static constexpr const char* GuideFacesIterationCountParameterName = "guideFacesIterationCount";
    static constexpr const char* InterpolateGuidesInUvSpaceParameterName = "interpolateGuidesInUvSpace";
    static constexpr const char* GeneratePerStrandDataParameterName = "generatePerStrandData";
    static constexpr const char* GeneratePerVertexDataParameterName = "generatePerVertexData";
    static constexpr const char* DisplacementMapMinimumValueParameterName = "displacementMapMinimumValue";
    static constexpr const char* TextureGenerationMethodParameterName = "textureGenerationMethod";
    static constexpr const char* GenerateRotationsParameterName = "generateRotations";

    static constexpr float DefaultGuideAreaCircleRadiusValue = 5;
    static constexpr float GuideProximityDistanceDefaultValue = 50;
    static constexpr float DisplacementMapMinimumValueDefaultValue = 0;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    HairFromGuidesGenerator();
    ~HairFromGuidesGenerator() override;

    /// All three are borrowed. `roots` keeps a strand without points for each root from one evaluation to the next.
    /// The owner chooses which components the output has.
    void SetTarget(const IHair& guides, IHair& outputHair, IHair& roots);
    void SetDistributionMesh(const IPolygonMeshSA* mesh) override;

    /// Sets the guide area and the interpolation type. Throws `std::logic_error` for `Unused`.
    void SetOldInterpolationMethod(OldInterpolationMethod method);

    bool UseVariableGuideDependencies() const { return guideArea >= GuideArea::Circle; }
    int RequiredGuideCount() const { return UseVariableGuideDependencies() ? 2 : guideCount_; }
    /// What the caller's stack lacks where the guides are too few, such as "no mesh is linked to ...": it ends the
    /// error that `UpdateState` gives then. Empty, the error says what is missing alone.
    void SetFewGuidesAdvice(std::string advice) { fewGuidesAdvice_ = std::move(advice); }

    /// A root is kept where its random number, raised by this, is within the density, so that none is kept where the
    /// density is exactly 0.
    static constexpr float DensityMargin = 1e-5f;

    bool CanPlantRoot(const Vector3f& textureCoordinate, const MeshSurfacePosition& position, float& value,
                      float random) const override;

    /// Plants roots, or keeps those that there are, and binds them to guides. Without a mesh, or without the texture
    /// coordinates that the method needs, it changes nothing and answers true.
    bool GenRoots(bool keepRoots);
    using RootGenerator::GenRoots;
    /// Binds roots planted earlier by `PlantAllRoots`, on the same faces, in place of planting new ones: a mesh whose
    /// points have moved since then keeps its roots.
    bool GenRoots(const Roots& planted);
    /// The roots that `GenRoots` plants at the full count, whatever share the settings ask for; none is bound.
    Roots PlantAllRoots();
    /// The roots that `GenRoots` plants at a share of the count, as the settings ask for it; none is bound.
    Roots PlantShareOfRoots(float fraction);
    /// The roots of the planting that the roots container holds bound, those that binding dropped too; null where it
    /// holds roots of another source.
    const Roots* GetBoundPlanting() const { return HoldsBoundPlanting() ? &plantedRoots_ : nullptr; }

    /// Appends the roots of a method. False only when a random one fails.
    bool GenerateRoots(RootGenerationMethod method, Roots& roots);

    /// Chooses the guides of the stored roots anew and drops the roots that find none. False when none are left.
    bool GenerateHairGuideDependencies();

    /// Rebuilds the output from the roots and the guides.
    void UpdateState();

    // The roots cache. A root's guides run from its offset to the next; without offsets each has three. Without ids
    // the roots are numbered and the guides named by index.

    /// Replaces the roots by about `count` of the given ones (-1: all), the same on every call. Arrays that do not fit
    /// together give no roots and an error.
    void GetHairDataFromCache(const std::vector<int>& faces, const std::vector<Vector3f>& coordinates,
                              const std::vector<int>& guideOffsets, const std::vector<int>& guideIndices,
                              const std::vector<float>& guideWeights, const std::vector<int>& strandIds,
                              const IHair& guides, int count) const;
    /// False, with the roots unchanged, when the file is no sound roots cache.
    bool GetHairDataFromCacheFile(const std::wstring& path, const IHair& guides, float ratio) const;
    /// Throws when the file cannot be written.
    static bool SaveHairRootsToFile(const IHair& hair, const std::wstring& path);
    /// False when there was no file to remove.
    static bool ClearCacheFile(const std::wstring& path);

    /// The share of the roots to plant, for a lighter hair in the viewport.
    float plantFraction_ = 1;

    // Which guides a strand follows
    GuideArea guideArea = GuideArea::Circle;
    Triangulation guideAreaBarycentricTriangulationType = Triangulation::DistributionMesh;
    /// Each guide's circle reaches to the nearest other guide.
    bool guideAreaCircleThroughNearest = true;
    float guideAreaCircleRadius = DefaultGuideAreaCircleRadiusValue;
    /// 1 to 3; `Circle` takes no notice of it.
    int guideCount_ = 3;
    std::string fewGuidesAdvice_;
    /// Drops strands that are far from their guides. `Circle` always does.
    bool useGuideProximity = false;
    float guideProximityDistance = GuideProximityDistanceDefaultValue;
    /// The mesh's channel for choosing guides in texture space, and for the parting map.
    int guideTextureChannel_ = 0;

    // Which guides may be mixed with a strand's main one
    bool checkGuideSimilarity_ = true;
    float minimumGuideDirectionCosine_ = 0.7f;
    float maximumGuideTipDistance_ = 999;
    StrandChannel guideGroupChannel_;
    std::vector<PartingLine> partingLines_;
    TextureMapWithPerStrandValues partingMap_;

    // How they are blended
    Interpolation interpolationType = Interpolation::Affine;
    /// A per-strand channel of the guides that scales their weights.
    StrandChannel guideWeightChannel_;
    /// For `Affine` and `Polar`.
    bool keepGuideSegmentLengths_ = false;

private:
    class GuideBinder;
    class StrandGrower;
    struct MeshAdjacency;

    /// Fills the roots container with those of the roots that find guides. `polygonRoots` may be empty.
    bool BindRoots(Span<const MeshSurfacePosition> positions, Span<const SurfacePosition> polygonRoots,
                   Span<const StrandId> ids);
    /// Limits planting to the faces around the guides; false when the mesh's faces cannot be linked.
    bool SelectGuideFaces();

    /// Plants the roots of the present settings on the present mesh; false only when a random method fails.
    bool PlantRootsOnMesh(Roots& roots);
    /// Lays out the flat map for all roots, whatever share of them is planted.
    void InitializeRootTextureCoordinates();
    /// The flat map's cells, from the roots at the full count.
    void LayOutRootTextureCells(Roots roots);
    /// Binds freshly planted roots to guides, and keeps them for binding anew. The count is the one planting was
    /// asked for, before Even multiplied it.
    bool BindPlantedRoots(const Roots& roots, int askedRootCount);
    /// Why planting gave no root where the artist asked for some: a density or faces that leave no place for one.
    /// Empty where no root was asked for, as where the share of the count comes to less than one root, or where the
    /// owner says what its selection lacks.
    std::string SayWhyNothingIsPlanted(int askedRootCount) const;
    /// Whether the roots container holds what binding `plantedRoots_` left in it, and not roots of another source.
    bool HoldsBoundPlanting() const;
    void GenerateTextureCoordinates(IHair* hair, TextureGenerationMethod method) const;
    void GenerateFlatMap(IHair& hair) const;

    /// False, with an error where there is something to say, when no hair can be grown from the guides.
    bool CheckGuides() const;
    /// The roots that become strands: all, unless a channel of the guides thins them.
    Core::Array<int> ThinRoots(const StrandGrower& grower);
    /// Sizes the output and sets its topology; false when it would have no points.
    bool LayOutStrands(const StrandGrower& grower, Span<const int> sourceRoots) const;
    void CopyRoots(Span<const int> sourceRoots) const;
    void UpdateTransforms(Span<const int> sourceRoots) const;
    void CopyChannelLayout() const;

    const IHair* guides_ = nullptr;
    IHair* outputHair_ = nullptr;
    IHair* roots_ = nullptr;

    std::unique_ptr<MeshAdjacency> distributionRenderMesh_;
    /// The face subset is this generator's own work and not its owner's.
    bool isFaceSubsetOfGuides_ = false;

    /// The roots of the last planting, those that binding dropped too. Binding anew starts from them, so that a root
    /// left out under other settings or guides comes back where the present ones reach it, as in a fresh planting.
    Roots plantedRoots_;
    /// The ids of the roots that binding them kept, in order.
    Core::Array<StrandId> keptPlantedIds_;

    /// The flat map: the cell of each root id, in rows of `rootTextureColumnCount_`.
    StrandIdMap rootTextureCells_;
    int rootTextureColumnCount_ = 1;
    int rootTextureRowCount_ = 1;
};

}  // namespace Quorvel::Plumara
