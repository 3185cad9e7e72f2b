#pragma once

#include <map>

#include "Core/ParameterContainer.h"
#include "Geometry/Native/Interpolation.h"
#include "Plumara/Private/Operators/Clump/Circularizer.h"
#include "Plumara/Private/Operators/Clump/ClumpParameters.h"
#include "Plumara/Private/Operators/Clump/ClumpPositions.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

class HairBaseSA;

/// Gathers strands into clumps.
///
/// Clumps are made once, by a command. That records the place of each clump's *centre*, and the *roots* of the hair
/// with the clump that each belongs to. `Apply` then works on any *target* hair, however dense: each strand joins the
/// clump of the nearest recorded root and is pulled towards the strand that stands at the centre. A clump with a
/// *pattern*, a small hair, has one *stem* for each strand of that, and its strands gather around the stems instead.
///
/// A list of strands may be null, for all. A mesh may be null unless it is said to be needed.
class Clumper : public ClumpParameters, public Core::ParameterContainer {
public:
    static constexpr int NoClump = -1;
    static constexpr int NoStem = -1;

    using KnotsVector = std::vector<Geometry::ControlPoint>;

    /// The settings of a clump that has its own. An empty curve stands for the operator's ramp.
    struct PerClumpParameters {
        float amount = 0;
        float twist = 0;
        KnotsVector amountCurveKnots;
        KnotsVector twistCurveKnots;
        std::vector<int> patternIndices;

        friend bool operator==(const PerClumpParameters&, const PerClumpParameters&) = default;
    };

    struct StrandClumpAssociation {
        int clumpIndex = NoClump;
        /// Among the stems of the clump.
        int stemIndex = NoStem;
    };

    /// Another clump that draws a strand, and the share of the strand's clumped shape that it gives.
    struct ClumpBlend {
        StrandClumpAssociation association;
        float weight = 0;
    };

    /// What `Apply` has worked out about one target hair. The caller keeps it, and empties it when the clumps change.
    struct TargetHairContext {
        /// For each strand.
        std::vector<StrandClumpAssociation> targetHairClumpIndices_;
        /// The strand at each clump's centre, and at each stem.
        std::vector<int> clumpHairIndices_;
        std::vector<int> stemHairIndices_;
        std::uint64_t topologyHash_ = 0;
        /// The other clumps of a strand whose guides nearly tie, from `blendStarts_[strand]` to that of the next
        /// strand; both are empty when no strand has any.
        std::vector<int> blendStarts_;
        std::vector<ClumpBlend> blends_;

        Span<const ClumpBlend> GetBlends(int strand) const {
            if (blendStarts_.empty()) return {};
            return Span(blends_).subspan(blendStarts_[strand], blendStarts_[strand + 1] - blendStarts_[strand]);
        }
    };

    Clumper() : ParameterContainer(GetOperatorDefinition()) {}

    /// Clumps the hair in place and leaves it in object space. Clumps that were made from guides or external strands
    /// take the shapes of `guides`, if given, as placed by `guidesToHair`, if given.
    void Apply(IHair& hair, const IHair* guides, const Xform3f* guidesToHair, TargetHairContext& context,
               const IPolygonMeshSA* mesh);

    // Making clumps, for which the mesh is needed. The new ones replace those of the listed strands.

    void GenerateRandomClumps(const IHair& hair, int count, int seed, const std::vector<int>* strands,
                              const IPolygonMeshSA* mesh);
    void GenerateClumpsFromStrandGroups(const IHair& hair, const std::vector<int>* strands, const IPolygonMeshSA* mesh);

    /// One for each guide that is the first of some strand.
    void GenerateClumpsFromGuides(const IHair& hair, const IHair& guides, const std::vector<int>* strands,
                                  const IPolygonMeshSA* mesh);

    /// One for each external strand that is the nearest of some strand.
    void GenerateClumpsFromExternalStrands(const IHair& hair, const IHair& external, const std::vector<int>* strands,
                                           const IPolygonMeshSA* mesh);

    /// Adds a centre at a strand's root and returns the new clump.
    int AddClumpCenterFromObjectCoordinate(const IHair& hair, int strand);

    /// The same at the strand nearest to a point, or to the middle of all; `NoClump` when none is given.
    int AddClumpCenterFromObjectCoordinate(const IHair& hair, Span<const int> strands, const Vector3f& point);
    int AddClumpCenterFromStrandSet(const IHair& hair, Span<const int> strands);

    /// Gives each root from `firstRoot` on the nearest clump of its region, among `clumps` if they are given.
    void UpdateGuideClumpClosestClumpIndices(const IHair& hair, int firstRoot, const IPolygonMeshSA* mesh,
                                             const std::vector<int>* clumps = nullptr);

    // Deleting clumps. Later clumps move down, with their own settings.

    /// All of them when the span is empty.
    void DeleteClumps(Span<const int> clumps);

    /// Forgets the roots of the strands and the clumps that are left without any. With `keepUnclumped` the strands
    /// are recorded again, as belonging to no clump.
    void DeleteClumpsOnHair(const IHair& hair, const std::vector<int>* strands, const IPolygonMeshSA* mesh,
                            bool keepUnclumped);

    /// Forgets all centres and roots. The clumps' own settings stay, for the next that are made.
    void Clear();

    int GetClumpCount() const { return static_cast<int>(clumpSurfacePositions_.size()); }
    bool IsEmpty() const { return clumpSurfacePositions_.empty() && rootSurfacePositions_.empty(); }
    bool IsClumpUsed(int clump) const;
    Span<const int> GetRootClumpIndices() const { return rootClosestClumpIndices_; }

    /// A clump's own settings, or null. With `create`, a clump that has none gets a copy of the operator's.
    const PerClumpParameters* GetClumpParameters(int clump) const;
    PerClumpParameters* GetClumpParameters(int clump, bool create);

    /// Lets a clump follow the operator's settings again; false when it already did.
    bool ResetClumpSettings(int clump);

    /// The curve whose knot counts that parameter stores. Throws for any other parameter.
    static KnotsVector& GetKnotsVector(Parameter knotCounts, PerClumpParameters& settings);
    static const KnotsVector& GetKnotsVector(Parameter knotCounts, const PerClumpParameters& settings);

    /// Writes the clump data into its parameters, for saving.
    void SetParametersFromClumpData();

    /// Reads the clump data from its parameters, as far as they agree, and empties the bulky ones.
    void SetClumpDataFromParameters();

    /// Borrows the patterns, of which any may be null. `changed` tells whether their strand counts are new.
    void SetClumpPatterns(Span<const IHair* const> patterns, bool& changed);

    /// Drops the stems and their cross-sections.
    void InvalidateTargetHairRootClumpIndices();
    void InvalidateStemSurfaceDependencies();
    void InvalidateRoundClumps() { roundClumps_.clear(); }
    void InvalidateVolumeFillingClumps() { volumeFillingClumps_.clear(); }

    /// Finds each strand's clump, unless the context has them.
    void ValidateTargetHairRootClumpIndices(const IHair& hair, TargetHairContext& context, const IPolygonMeshSA* mesh);

    /// Finds the strand at each centre, unless the context has them. False when they cannot be found.
    bool ValidateClumpHairIndices(const IHair& hair, TargetHairContext& context, const IPolygonMeshSA* mesh) const;

    /// The largest box of that width over height, or of the shape of `shape`, in the middle of `bounds`.
    static Geometry::Box2f FitBoundsInside(const Geometry::Box2f& bounds, float aspect);
    static Geometry::Box2f FitBoundsInside(const Geometry::Box2f& bounds, const Geometry::Box2f& shape);

    /// The frames of a stem: those of the centre, each offset across the clump as the pattern's strand is there.
    static std::vector<Xform3f> GetStemPerVertexTransforms(Span<const Xform3f> centerFrames,
                                                           Span<const Xform3f> patternFrames,
                                                           const Xform3f& patternTransform);

    // What scales the pull and the twist. Maps are read at the first texture channel. Ramps are borrowed and may be
    // null, but without its ramp there is no twist.
    TextureMapWithPerStrandValues amountMap_, twistMap_;
    StrandChannel amountChannel_, twistChannel_;
    const RampFunction* amountRamp_ = nullptr;
    const RampFunction* twistRamp_ = nullptr;
    const RampFunction* clumpSizeRamp_ = nullptr;

    /// Strands that differ in these are of different regions, and keep to clumps of their own.
    TextureMapWithPerStrandValues regionMap_;
    StrandChannel regionChannel_;

private:
    struct Frames;
    struct Regions;
    class StrandClumper;
    class TargetMatcher;

    /// In "clumpCenterGuideIds", for a clump that was not made from a guide.
    static constexpr int NoGuide = -1;

    Clumping::MatchingSpace GetMatchingSpace() const;
    bool IsSameRegion(const Vector3f& a, const Vector3f& b) const;
    bool IsClump(int clump) const { return clump >= 0 && clump < GetClumpCount(); }

    void SetParametersFromCurveKnots(Parameter knotCounts);
    void SetCurveKnotsFromParameters(Parameter knotCounts);
    void SetPerClumpSettingsFromParameters();

    /// Clears what a new generation replaces. False, with a warning, when there can be none.
    bool PrepareForClumping(const IHair& hair, const std::vector<int>* strands, const IPolygonMeshSA* mesh);
    void ClearPreviousClumpsForHair(const IHair& hair, const std::vector<int>* strands, const IPolygonMeshSA* mesh);

    /// Those of the strands whose roots are recorded: the ones in the operator's groups.
    std::vector<int> GetRecordedStrands(const IHair& hair, const std::vector<int>* strands) const;

    /// Records the roots, of no clump yet, and returns the index of the first.
    int AddRoots(const IHair& hair, Span<const int> strands);
    void SetCenterGuideId(int clump, int guideId);
    std::optional<Regions> FindRegions(const IHair& hair, Span<const int> clumps, Span<const Vector3f> centerPoints,
                                       int firstRoot, Span<const Vector3f> rootPoints,
                                       const IPolygonMeshSA* mesh) const;
    void RemoveUnusedClumps(std::vector<bool> isCandidate);

    /// Blends into `points`, the strand clumped to its own clump, its shapes clumped to the others that draw it.
    static void BlendClumps(const StrandClumper& clumper, int strand, Span<const ClumpBlend> blends,
                            Span<const Vector3f> unclumped, std::vector<Vector3f>& scratch, Span<Vector3f> points);

    /// Gives a clump, after the others, to each guide that draws one of the strands only as another of its guides, so
    /// that a strand whose guides nearly tie is drawn alike by both whichever it follows first. Returns how many.
    int AddBlendingGuideClumps(const IHair& hair, const IHair& guides, Span<const int> strands,
                               const IPolygonMeshSA* mesh);

    /// Finds the other clumps that draw each strand of the context.
    static void FindBlends(const TargetMatcher& matcher, Span<const Vector3f> roots, Span<const Vector3f> centers,
                           TargetHairContext& context);

    /// Finds the extent of the roots that each clump has.
    void MeasureClumps(const HairBaseSA& hair, Span<const Vector3f> roots, Span<const int> clumps,
                       const IPolygonMeshSA* mesh);

    /// The first of a clump's stems, and one past its last.
    std::pair<int, int> GetStemRange(int clump) const;
    const IHair* GetPattern(int clump) const;
    int ChoosePattern(int clump) const;

    /// Makes the stems and finds the strands at them and around them, as far as that is missing.
    bool ValidateStems(const HairBaseSA& hair, TargetHairContext& context, const IPolygonMeshSA* mesh);
    void ValidateStemSurfaceDependencies(const HairBaseSA& hair, const IPolygonMeshSA& mesh);

    Frames ComputeFrames(const HairBaseSA& hair, const IHair* guides, const Xform3f* guidesToHair,
                         const TargetHairContext& context, const IPolygonMeshSA* mesh) const;
    void AddStemFrames(const HairBaseSA& hair, int clump, const TargetHairContext& context, const IPolygonMeshSA* mesh,
                       Frames& frames) const;
    void ValidateRoundClumps(const IHair& hair, const TargetHairContext& context,
                             Span<const std::vector<Xform3f>> stemInverseFrames);
    void ValidateVolumeFillingClumps(Span<const std::vector<Xform3f>> stemInverseFrames);

    /// The stem that a strand follows, among those of all clumps, or `NoStem`.
    int GetStem(const StrandClumpAssociation& association) const;

    // One for each clump; the ids may be empty instead.
    std::vector<MeshSurfacePosition> clumpSurfacePositions_;
    std::vector<std::uint32_t> clumpCenterBaseStrandIds_;
    std::map<int, PerClumpParameters> perClumpParameters_;

    // One for each root.
    std::vector<MeshSurfacePosition> rootSurfacePositions_;
    std::vector<std::uint32_t> rootBaseStrandIds_;
    std::vector<int> rootClosestClumpIndices_;

    Span<const IHair* const> clumpPatterns_;
    std::vector<int> clumpPatternStrandCounts_;

    // Derived, for each clump: the extent of its roots around its centre, its pattern, and the end of its stems.
    std::vector<Geometry::Box2f> clumpBounds_;
    std::vector<int> clumpPatternIndexPerClump_;
    std::vector<int> stemEndOffsets_;

    // Derived, for each stem. It has a cell of the clump's cross-section at each of its points.
    std::vector<MeshSurfacePosition> stemSurfacePositions_;
    std::vector<Circularizer> roundClumps_;
    std::vector<std::vector<Circularizer>> volumeFillingClumps_;
};

/// The frames along each clump and stem, in object space. Those of a clump that cannot be shaped are empty.
struct Clumper::Frames {
    std::vector<std::vector<Xform3f>> centers;
    /// Where each stem is to go, and the inverse of where its strand is now.
    std::vector<std::vector<Xform3f>> stems, stemInverses;
    /// The origins of where each stem's strand is now.
    std::vector<std::vector<Vector3f>> stemOrigins;
};

}  // namespace Quorvel::Plumara
