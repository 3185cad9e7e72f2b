// The texture coordinates of tubes and ribbons.

#include "NativeTools/ParallelFor.h"
#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "Plumara/Private/Strands/StrandTextureAtlas.h"

#include <algorithm>
#include <unordered_map>

namespace Quorvel::Plumara {

/// Works out one mapping channel.
class MeshFromHairGenerator::ChannelMapper {
public:
    using Strand = StrandMeshLayout::Strand;

    // Maps the generator's own hair. It dereferences `hair_`, so `Set` has to come first, and the
    // channel needs an entry in each mapping list, which `Initialize` provides. The mapper keeps
    // references to the generator, hair, groups and layout, so it must not outlive them.
    ChannelMapper(const MeshFromHairGenerator& generator, const StrandMeshLayout& layout, int channel)
        : ChannelMapper(generator, *generator.hair_, generator.strandGroupTester_, layout, channel) {}

    /// For the strands of another hair than the generator's, in their own groups.
    ChannelMapper(const MeshFromHairGenerator& generator, const HairBaseSA& hair,
                  const StrandGroupApplicationTester& groups, const StrandMeshLayout& layout, int channel)
        : generator_(generator),
          hair_(hair),
          groups_(groups),
          layout_(layout),
          channel_(channel),
          method_(generator.mappingMethods_[channel]),
          isNormalized_(generator.mappingNormalized_[channel]),
          halfWidth_(generator.mappingWidths_[channel] / 2),
          ringSize_(generator.GetCrossSectionVertexCount()),
          widths_(hair_.ReadWidths()),
          unit_(GetUnit()) {}

    // Two routes lead to the result: an atlas is packed for all strands at once, while other
    // methods fill each strand's range by itself through `MapStrand`. `GetIndices` later names
    // entries of this array, so both rely on the same `unit_`.
    Core::Array<Vector3f> ComputeCoordinates() const {
        const bool isAtlas = method_ == PerMeshVertex && isNormalized_ && generator_.mappingAtlas_[channel_];
        // `MapVertices` writes each ring of each strand in the layout, so nothing needs
        // initialising first. Other units may leave entries untouched, for instance those of
        // strands that the layout leaves out, and these must not hold garbage.
        const bool isEveryOneWritten = unit_ == Unit::Vertex && !isAtlas;
        auto coordinates = isEveryOneWritten ? Core::Array<Vector3f>::Uninitialized(GetCoordinateCount())
                                             : Core::Array<Vector3f>(GetCoordinateCount());
        if (coordinates.empty()) return coordinates;
        if (isAtlas) {
            MapToAtlas(coordinates);
            return coordinates;
        }
        const std::vector<Vector3f> roots =
            hair_.GetStrandTextureCoordinates(generator_.mappingSourceChannels_[channel_]);
        const Span<const Strand> strands = layout_.GetStrands();
        // `roots` goes by the strand's index in the hair, whereas the place in `coordinates` goes
        // by its place in the layout. The two differ as soon as the layout skips a strand.
        const auto map = [&](int slot) {
            MapStrand(strands[slot], roots[strands[slot].index],
                      Span(coordinates).subspan(GetFirstCoordinate(strands[slot])));
        };
        // The strands can run in parallel because each writes only from its own first coordinate
        // on. With `Unit::Nothing` they all start at 0, but then `MapStrand` writes nothing.
        ParallelForEach(0, strands.size(), map, generator_.isParallel_);
        return coordinates;
    }

    /// The coordinates of the corners of a quad that ends at `point`.
    Geometry::Vector4i GetIndices(const Strand& strand, int point, const Geometry::Vector4i& vertices) const {
        // The first two corners lie at `point` and the last two at the point before, so `point` is
        // at least 1. With a first coordinate of 10 and point 3, `Unit::Point` gives 13, 13, 12,
        // 12. `Unit::Side` gives all quads of a strand the same pair: 8, 9, 9, 8 for a first
        // coordinate of 8.
        const int first = GetFirstCoordinate(strand);
        switch (unit_) {
            case Unit::Vertex: return vertices;
            case Unit::Point: return {first + point, first + point, first + point - 1, first + point - 1};
            case Unit::Side: return {first, first + 1, first + 1, first};
            default: return Geometry::Vector4i::Filled(first);
        }
    }

private:
    /// What each coordinate belongs to.
    enum class Unit { Vertex, Point, Side, Strand, Nothing };

    // The unit fixes the array's size, each strand's offset and the indices of the faces, so a new
    // method has to be placed here first. `PerStrandEdges` and `StrandRootEncoding` take the
    // default branch.
    Unit GetUnit() const {
        switch (method_) {
            case PerMeshVertex: return Unit::Vertex;
            case PerStrandPoint: return Unit::Point;
            case PerStrandRoot: return Unit::Strand;
            case HairChannel: break;
            default: return Unit::Side;
        }
        // A channel that the hair lacks is no error: its faces all share one coordinate that keeps
        // its initial value.
        if (channel_ >= hair_.GetTextureCoordinateChannelCount()) return Unit::Nothing;
        const IHair::StrandDataType type = hair_.GetTextureCoordinateDataType(channel_);
        // Only data per strand or per vertex can be mapped; another type throws while the mapper
        // is being constructed, before anything is written.
        if (type != IHair::PerStrand && type != IHair::PerVertex) QV_THROW(Logic, "", "Assert failed");
        return type == IHair::PerVertex ? Unit::Point : Unit::Strand;
    }

    // The root encoding reserves a whole ring per strand, though `EncodeRoot` fills just the first
    // two slots. With a ring of 4, the strand in slot 3 starts at 12 and writes 12 and 13, while
    // 14 and 15 keep their initial value.
    int GetSlotsPerStrand() const { return method_ == StrandRootEncoding ? ringSize_ : 2; }

    // Sides and strands are counted over the whole hair rather than the layout, so the array may
    // be longer than what the strands of the layout write.
    int GetCoordinateCount() const {
        switch (unit_) {
            case Unit::Vertex: return layout_.GetPointCount() * ringSize_;
            case Unit::Point: return layout_.GetPointCount();
            case Unit::Side: return GetMeshElementCount(hair_.GetStrandCount(), GetSlotsPerStrand());
            case Unit::Strand: return hair_.GetStrandCount();
            // Every face names coordinate 0, so there has to be one.
            default: return 1;
        }
    }

    // Must step through the array just as `GetCoordinateCount` sizes it. With a ring of 3, a
    // strand whose first point is 5 starts at vertex coordinate 15.
    int GetFirstCoordinate(const Strand& strand) const {
        switch (unit_) {
            case Unit::Vertex: return strand.firstPoint * ringSize_;
            case Unit::Point: return strand.firstPoint;
            case Unit::Side: return strand.slot * GetSlotsPerStrand();
            case Unit::Strand: return strand.slot;
            default: return 0;
        }
    }

    /// Writes a strand's coordinates from the start of `out`.
    void MapStrand(const Strand& strand, const Vector3f& root, Span<Vector3f> out) const {
        switch (method_) {
            case PerMeshVertex: return MapVertices(strand, root, out);
            case PerStrandPoint:
                for (int point = 0; point < strand.pointCount; ++point)
                    out[point] = isNormalized_ ? Vector3f(0, GetPointPosition(point, strand.pointCount), 0) : root;
                return;
            // The edges lie half the mapping width to either side of the root: a width of 0.2
            // around a root at 0.5 gives 0.4 and 0.6. Normalized, they are simply 0 and 1.
            case PerStrandEdges:
                out[0] = isNormalized_ ? Vector3f(0, 0, 0) : root - Vector3f(halfWidth_, 0, 0);
                out[1] = isNormalized_ ? Vector3f(1, 0, 0) : root + Vector3f(halfWidth_, 0, 0);
                return;
            case PerStrandRoot: out[0] = isNormalized_ ? Vector3f() : root; return;
            case StrandRootEncoding: return EncodeRoot(strand, out);
            case HairChannel:
                // Neither test holds for `Unit::Nothing`, which leaves the single shared
                // coordinate as it is.
                if (unit_ == Unit::Strand) out[0] = root;
                if (unit_ == Unit::Point)
                    hair_.GetTextureCoordinates(channel_, strand.firstHairVertex, strand.pointCount, out.data(),
                                                IHair::PerVertex);
                return;
        }
    }

    // Packs data into coordinates instead of a position on a texture: first the point count and
    // the root's face index, then the barycentric coordinate on that face. Hair without surface
    // dependencies gets `NoRootFace`, so a reader can tell it from a real face.
    void EncodeRoot(const Strand& strand, Span<Vector3f> out) const {
        const Span<const MeshSurfacePosition> roots = hair_.ReadSurfaceDependencies();
        const MeshSurfacePosition root = roots.empty() ? MeshSurfacePosition{NoRootFace, {}} : roots[strand.index];
        out[0] = Vector3f(strand.pointCount, root.faceIndex, 0);
        out[1] = root.barycentricCoordinate;
    }

    // Normalized, the first component runs across the ring and the second along the strand.
    // Otherwise the strand's place on the source texture fills the first two, spread by half the
    // mapping width each way, and the position along the strand moves to the third. For a root at
    // 0.5 and a half width of 0.1, ring positions 0, 0.5 and 1 give 0.4, 0.5 and 0.6.
    void MapVertices(const Strand& strand, const Vector3f& root, Span<Vector3f> out) const {
        const float largestRadius = isNormalized_ ? GetLargestRadius(strand) : 1;
        for (int point = 0; point < strand.pointCount; ++point) {
            const float t = GetPointPosition(point, strand.pointCount);
            for (int k = 0; k < ringSize_; ++k) {
                out[point * ringSize_ + k] =
                    isNormalized_
                        ? Vector3f(GetAcross(strand, point, k, largestRadius), t, 0)
                        : Vector3f(root.x() + (2 * GetPointPosition(k, ringSize_) - 1) * halfWidth_, root.y(), t);
            }
        }
    }

    float GetRadius(const Strand& strand, int point) const {
        return (widths_.empty() ? HairBaseSA::DefaultWidth : widths_[strand.firstHairVertex + point]) / 2;
    }

    /// 1 for a strand without width.
    float GetLargestRadius(const Strand& strand) const {
        float largest = 0;
        for (int point = 0; point < strand.pointCount; ++point) largest = std::max(largest, GetRadius(strand, point));
        // `GetAcross` divides by this, so it must not be zero. A ribbon without width then has a
        // share of 0 at each point, which puts its coordinates at 0.5.
        return largest > 0 ? largest : 1;
    }

    /// From 0 to 1 around a ring. A ribbon covers less of that where it narrows, so that its texture is not squeezed.
    float GetAcross(const Strand& strand, int point, int k, float largestRadius) const {
        const float across = GetPointPosition(k, ringSize_);
        if (generator_.meshType_ != Ribbon) return across;
        const float share = GetRadius(strand, point) / largestRadius;
        // Shrinks the range about its middle. At half the largest radius the share is 0.5, so 0
        // and 1 become 0.25 and 0.75.
        return across * share + (1 - share) / 2;
    }

    /// The strand laid flat, at its true length.
    StrandTextureIsland MakeIsland(const Strand& strand) const {
        const std::vector<Vector3f> points = hair_.GetStrandPoints(strand.index, IHair::Object);
        const float largestRadius = GetLargestRadius(strand);
        StrandTextureIsland island;
        float length = 0;
        for (int point = 0; point < strand.pointCount; ++point) {
            if (point > 0) length += Distance(points[point], points[point - 1]);
            for (int k = 0; k < ringSize_; ++k) {
                island.points.emplace_back(GetAcross(strand, point, k, largestRadius) * largestRadius, length);
                // The same numbering as in `MapVertices`, so that the packed coordinates can be
                // written straight to the vertices they belong to.
                island.indices.push_back((strand.firstPoint + point) * ringSize_ + k);
            }
        }
        return island;
    }

    void MapToAtlas(Span<Vector3f> coordinates) const {
        // Falling back to packing this hair alone relies on `MapToAtlasOf` having written nothing
        // when it returns false.
        if (generator_.atlasHair_ && MapToAtlasOf(*generator_.atlasHair_, coordinates)) return;
        PackIslands(coordinates);
    }

    void PackIslands(Span<Vector3f> coordinates) const {
        StrandTextureIslands islands;
        const bool byGroup = generator_.mappingAtlasByGroup_[channel_];
        // The outer key decides which strands are kept together: those of one group, or each
        // strand on its own. The inner key is the strand's index either way.
        for (const Strand& strand : layout_.GetStrands())
            islands[byGroup ? groups_.GetStrandGroup(strand.index) : strand.index][strand.index] = MakeIsland(strand);
        for (const auto& [index, coordinate] : GenerateTextureAtlasVertices(islands, false))
            coordinates[index] = coordinate;
    }

    /// Packs the islands of every strand of another hair that a mesh of it would hold, and gives each strand here the
    /// coordinates of the strand of its id there. False, with nothing written, where a strand has none of its id
    /// there, or one of another number of points.
    bool MapToAtlasOf(const HairBaseSA& whole, Span<Vector3f> coordinates) const {
        // Pattern and hidden strands are chosen as for a mesh of the whole hair, so its atlas
        // comes out the same whichever part of the hair is being meshed here.
        const StrandGroupApplicationTester groups(whole, generator_.strandGroupPattern_.c_str());
        HiddenStrands hidden;
        if (generator_.excludeHiddenStrands_) whole.GetHiddenStrandIdSet(hidden);
        const StrandMeshLayout layout(whole, groups, hidden.empty() ? nullptr : &hidden);

        const StrandKeys wholeIds(whole), ids(hair_);
        std::unordered_map<StrandId, const Strand*> byId;
        // `emplace` keeps the first strand where an id occurs twice. The pointers refer to strands
        // held by `layout`, which has to live until the copying below is done.
        for (const Strand& strand : layout.GetStrands()) byId.emplace(wholeIds[strand.index], &strand);
        std::vector<const Strand*> sources;
        // All strands are matched before the first is copied, which is what lets a failure leave
        // `coordinates` untouched. Equal point counts matter because the coordinates are copied
        // ring by ring.
        for (const Strand& strand : layout_.GetStrands()) {
            const auto found = byId.find(ids[strand.index]);
            if (found == byId.end() || found->second->pointCount != strand.pointCount) return false;
            sources.push_back(found->second);
        }

        auto packed = Core::Array<Vector3f>(GetMeshElementCount(layout.GetPointCount(), ringSize_));
        // Calls `PackIslands` directly, since `ComputeCoordinates` would look at `atlasHair_`
        // again and end up back here.
        ChannelMapper(generator_, whole, groups, layout, channel_).PackIslands(Span(packed));
        const Span<const Strand> strands = layout_.GetStrands();
        for (int slot = 0; slot < strands.size(); ++slot) {
            const int count = strands[slot].pointCount * ringSize_;
            // Source and target differ only in their offset. With rings of 2, a strand of 4 points
            // that starts at point 10 there and at point 3 here copies 8 coordinates from 20 to 6.
            const Span<const Vector3f> from = Span(packed).subspan(sources[slot]->firstPoint * ringSize_, count);
            std::ranges::copy(from, coordinates.subspan(strands[slot].firstPoint * ringSize_, count).begin());
        }
        return true;
    }

    const MeshFromHairGenerator& generator_;
    const HairBaseSA& hair_;
    const StrandGroupApplicationTester& groups_;
    const StrandMeshLayout& layout_;
    int channel_;
    MappingCoordinatesMethod method_;
    bool isNormalized_;
    float halfWidth_;
    int ringSize_;
    // Empty when the hair has no widths, and `GetRadius` then uses the default width.
    Span<const float> widths_;
    // Has to stay declared after the members that `GetUnit` reads, since members are initialised
    // in the order of their declaration.
    Unit unit_;
};

Core::Array<Vector3f> MeshFromHairGenerator::ComputeMappingCoords(const StrandMeshLayout& layout, int channel) const {
    return ChannelMapper(*this, layout, channel).ComputeCoordinates();
}

// One mapper yields both the coordinates and the indices into them, so the two agree on the unit.
// The count is set before the coordinates are filled in, and the faces are linked last.
void MeshFromHairGenerator::WriteMappingChannel(IPolygonMeshSA& result, const StrandMeshLayout& layout,
                                                int channel) const {
    const ChannelMapper mapper(*this, layout, channel);
    const Core::Array<Vector3f> coordinates = mapper.ComputeCoordinates();
    result.SetTextureCoordinateCount(channel, static_cast<int>(coordinates.size()));
    result.SetTextureCoordinates(channel, 0, static_cast<int>(coordinates.size()), coordinates.data());
    ForEachQuad(layout,
                [&](const StrandMeshLayout::Strand& strand, int face, int point, const Geometry::Vector4i& vertices) {
                    const Geometry::Vector4i indices = mapper.GetIndices(strand, point, vertices);
                    result.SetPolygonTextureVertexIndices(channel, face, 0, Geometry::Vector4i::Size, indices.data());
                });
}

}  // namespace Quorvel::Plumara
