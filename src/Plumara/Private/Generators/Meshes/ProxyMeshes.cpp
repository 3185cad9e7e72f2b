// A copy of a mesh on every strand.

#include <cfloat>

#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

// Puts a copy of one proxy mesh on each strand of the layout and joins the copies into a single
// result mesh. Each run builds a `ProxyPlacer`, which reads every proxy once into a `Proxy` and
// lays out the strands. `Allocate` must come first, because it picks each strand's proxy and the
// first vertex and face of its copy, and all later steps write at those offsets. Faces, material
// ids, mapping and vertices follow in that order, then the optional callback. Vertices are placed
// by one transform each, either the same for a whole copy or following the strand's frames.
constexpr int TriangleCornerCount = 3;

/// The scale of a proxy whose strand has no rendering properties.
constexpr float DefaultProxyThickness = 2;
/// A proxy is never thinner, so that its mesh keeps faces with an area and a normal.
constexpr float ThinnestProxy = 1e-5f;

/// What is read from a proxy mesh once, for all its copies.
struct Proxy {
    // The lists are sized by the mesh's counts before they are filled. Faces may differ in corner
    // count, so each has its own list. The mesh itself is only referenced and must outlive this
    // object.
    explicit Proxy(const IPolygonMeshSA& mesh)
        : mesh(mesh), vertices(mesh.GetVertexCount()), faces(mesh.GetPolygonCount()) {
        mesh.GetVertices(0, mesh.GetVertexCount(), vertices.data());
        for (int face = 0; face < std::ssize(faces); ++face) {
            faces[face].resize(mesh.GetPolygonVertexCount(face));
            mesh.GetPolygonVertexIndices(face, 0, static_cast<int>(faces[face].size()), faces[face].data());
        }
        // A mesh without vertices is not asked for its bounds. `bottom` and `length` stay 0, and
        // the code that divides by `length` tests for that.
        if (vertices.empty()) return;
        const Box3f bounds = mesh.GetBoundingBox();
        bottom = bounds.pmin().z();
        length = bounds.depth();
    }

    int GetFaceCount() const { return static_cast<int>(faces.size()); }

    /// The coordinates of a texture channel, or of the first when there is no such channel.
    int ChooseChannel(int wanted) const { return mesh.HasTextureChannel(wanted) ? wanted : 0; }

    const IPolygonMeshSA& mesh;
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> faces;
    /// Its extent along Z.
    float bottom = 0, length = 0;
};

/// Lays the slice of a proxy at height z into the plane of a frame of the strand.
Xform3f GetSliceTransform(const Xform3f& frame, float z, float scale) {
    // The translation by -z acts first and flattens the slice to height 0, as the frame's own
    // position already stands for the height along the strand. With scale 2, the vertex (1, 0, 3)
    // becomes (2, 0, 0) before the frame is applied. Only X and Y are scaled.
    return frame * Xform3f(scale, 0, 0, 0, scale, 0, 0, 0, 1, 0, 0, -z);
}

}  // namespace

// Serves one run: the counts and offsets start at 0 and are never reset, so `Place` is to be
// called once for each object.
class MeshFromHairGenerator::ProxyPlacer {
public:
    // Laying out the strands here also updates the hair's frames, before any later step reads the
    // root transforms.
    ProxyPlacer(MeshFromHairGenerator& generator, IPolygonMeshSA& result, const IPolygonMeshSA* mesh,
                const HiddenStrands* hidden)
        : settings_(generator),
          hair_(*generator.hair_),
          choices_(MakeRandomContext(OperatorType::MeshFromStrands, ProxyChoiceStream,
                                     static_cast<int>(generator.randomSeed_))),
          result_(result),
          mesh_(mesh),
          hidden_(hidden),
          layout_(generator.PreComputeGeometryInformation(mesh, hidden)),
          proxyIndices_(hair_.GetStrandCount()),
          firstFaces_(proxyIndices_),
          firstVertices_(proxyIndices_) {
        // Keeps the order of `proxyMeshes_`, so an index in `proxyIndices_` fits both lists. Each
        // pointer is dereferenced, so none may be null.
        for (const IPolygonMeshSA* proxy : generator.proxyMeshes_) proxies_.emplace_back(*proxy);
    }

    void Place() {
        Allocate();
        WriteFaces();
        WriteMaterials();
        // Ends the run when a proxy's mapping can't be copied. By then the result has its faces
        // and material ids, but no vertex positions have been written and the callback is not
        // called.
        if (!WriteMappingChannels()) return;
        WriteVertices();
        if (settings_.proxyInstanceCallback_) Report();
    }

private:
    using Strand = StrandMeshLayout::Strand;

    // Valid only once `Allocate` has chosen the strand's proxy; until then the index is 0.
    const Proxy& GetProxy(const Strand& strand) const { return proxies_[proxyIndices_[strand.index]]; }

    /// A strand's number in one stream, drawn at its id rather than at its place, so that it keeps its proxy whichever
    /// other strands are placed with it, as a viewport's share of a render's strands is. Where ids are places, it is
    /// the number that a table of the stream holds at the strand's place.
    float DrawChoice(StrandId id) const {
        // A new generator for each call starts from the same context, so the number depends on the
        // seed and the id, not on how many strands were drawn before.
        UniformRandomGenerator random(choices_);
        random.SkipToWord(id);
        return random.GetNextFloatValue();
    }

    int ChooseProxy(int strand, StrandId id) const {
        const auto count = static_cast<float>(proxies_.size());
        const StrandChannel channel = settings_.proxyIndexChannel_;
        const auto* coordinates =
            GetTextureCoordinates(settings_.textureCoordinatesCache_, settings_.proxyIndexMapChannel_);
        // Stays in force when no channel is set and the map is missing or has no texture
        // coordinates to be sampled at.
        float choice = DrawChoice(id) * count;
        if (channel.IsSet()) {
            // Reads the channel at the strand's first point. A value of 1 picks the first proxy.
            choice = hair_.GetPointData(channel.type, channel.index, strand, 0, mesh_) - 1;
        } else if (settings_.proxyIndexMap_ && coordinates) {
            // Scaled by the last index, not the count, so the last proxy needs a map value of 1.
            // With three proxies, 0.5 gives 1 and 0.99 still gives 1.
            choice = settings_.proxyIndexMap_->Evaluate(Span(*coordinates)[strand]) * (count - 1);
        }
        // Brings any number into range, then cuts off its fraction. With three proxies, a channel
        // value of 2.7 gives 1.7 and so index 1, 9 gives 8 and is held at 2, and 0 gives -1 and so
        // index 0. A NaN fails the comparison and gives 0 as well.
        return choice > 0 ? static_cast<int>(std::min(choice, count - 1)) : 0;
    }

    // Running totals become the offsets: if two strands get proxies of 8 and 4 vertices, their
    // copies start at vertices 0 and 8 and the result has 12.
    void Allocate() {
        const StrandKeys ids(hair_);
        for (const Strand& strand : layout_.GetStrands()) {
            // Has to precede the calls of `GetProxy` below, which look up this index.
            proxyIndices_[strand.index] = ChooseProxy(strand.index, ids[strand.index]);
            firstVertices_[strand.index] = vertexCount_;
            firstFaces_[strand.index] = faceCount_;
            vertexCount_ = GetMeshElementCount(vertexCount_ + std::ssize(GetProxy(strand).vertices));
            faceCount_ = GetMeshElementCount(faceCount_ + std::ssize(GetProxy(strand).faces));
        }
        result_.SetVertexCount(vertexCount_);
        if (settings_.setProxyFaceCount_) result_.SetPolygonCount(faceCount_, TriangleCornerCount);
    }

    void WriteFaces() {
        std::vector<int> corners;
        for (const Strand& strand : layout_.GetStrands()) {
            const Proxy& proxy = GetProxy(strand);
            // Copies the faces as the proxy has them; the loop below then points their corners at
            // this strand's own vertices.
            result_.CopyFacesFromMesh(proxy.mesh, firstFaces_[strand.index]);
            for (int face = 0; face < proxy.GetFaceCount(); ++face) {
                corners = proxy.faces[face];
                // A corner at vertex 2 of the proxy becomes 10 where the copy's vertices start at
                // 8. `corners` is a copy, so the proxy's indices stay unshifted for the next
                // strand.
                for (int& vertex : corners) vertex += firstVertices_[strand.index];
                result_.SetPolygonVertexIndices(firstFaces_[strand.index] + face, 0, static_cast<int>(corners.size()),
                                                corners.data());
            }
        }
    }

    void WriteMaterials() {
        // Drops the ids of an earlier run, so that the list describes this result alone.
        settings_.faceMaterialIds_.clear();
        const StrandKeys ids(hair_);
        UniformRandomGenerator random(MakeRandomContext(OperatorType::MeshFromStrands, ProxyMaterialStream, 1));
        for (const Strand& strand : layout_.GetStrands()) {
            // For a strand that no source gives an id: faces written to the mesh take the index of
            // their proxy, so that different proxies can be told apart by material, while the
            // separate list gets the default id.
            const int fallback = settings_.writeFaceMaterialIds_ ? proxyIndices_[strand.index] : DefaultMaterialId;
            const auto material = settings_.GetFaceMaterialId(strand.index, ids[strand.index], random, mesh_);
            settings_.SetFaceMaterialIds(result_, firstFaces_[strand.index], GetProxy(strand).GetFaceCount(),
                                         material.value_or(fallback));
        }
    }

    bool WriteMappingChannels() {
        const std::vector<bool>& isByRoot = settings_.mappingNormalized_;
        // With neither option in use, the result's texture channels are left untouched. Once one
        // channel is normalized, all of them are written, and the others point to a single
        // coordinate unless the proxies' own are kept.
        if (!settings_.keepProxyMappingCoordinates_ && std::ranges::count(isByRoot, true) == 0) return true;
        result_.SetTextureChannelCount(settings_.mappingChannelCount_);
        for (int channel = 0; channel < settings_.mappingChannelCount_; ++channel) {
            std::vector<Vector3f> coordinates;
            if (isByRoot[channel]) {
                coordinates = hair_.GetStrandTextureCoordinates(settings_.mappingSourceChannels_[0]);
                // The hair's coordinates are indexed by strand, so the strand's place in the whole
                // hair serves as the index, even when other strands are left out.
                for (const Strand& strand : layout_.GetStrands()) MapToOneCoordinate(strand, channel, strand.index);
            } else if (settings_.keepProxyMappingCoordinates_) {
                for (const Strand& strand : layout_.GetStrands())
                    if (!CopyProxyMapping(strand, channel, coordinates)) return false;
            } else {
                for (const Strand& strand : layout_.GetStrands()) MapToOneCoordinate(strand, channel, 0);
            }
            // Faces may already point to index 0, so a channel for which nothing was gathered
            // still gets one coordinate.
            if (coordinates.empty()) coordinates.emplace_back();
            result_.SetTextureCoordinateCount(channel, static_cast<int>(coordinates.size()));
            result_.SetTextureCoordinates(channel, 0, static_cast<int>(coordinates.size()), coordinates.data());
        }
        return true;
    }

    // Points every corner of the strand's faces to the same coordinate, so the whole copy takes
    // its colour from one spot of a texture.
    void MapToOneCoordinate(const Strand& strand, int channel, int index) {
        const Proxy& proxy = GetProxy(strand);
        std::vector<int> indices;
        for (int face = 0; face < proxy.GetFaceCount(); ++face) {
            // A host takes the corners of a face only all at once.
            indices.assign(proxy.faces[face].size(), index);
            result_.SetPolygonTextureVertexIndices(channel, firstFaces_[strand.index] + face, 0,
                                                   static_cast<int>(indices.size()), indices.data());
        }
    }

    /// Appends the proxy's coordinates and points the strand's faces at them.
    bool CopyProxyMapping(const Strand& strand, int channel, std::vector<Vector3f>& coordinates) {
        const Proxy& proxy = GetProxy(strand);
        const int source = proxy.ChooseChannel(settings_.mappingSourceChannels_[channel]);
        // Asks again because the fallback, channel 0, may be missing too.
        const int count = proxy.mesh.HasTextureChannel(source) ? proxy.mesh.GetTextureCoordinateCount(source) : 0;
        if (count == 0) {
            MapToOneCoordinate(strand, channel, 0);
            return true;
        }
        // The coordinate indices are read by triangle but written by face, so the two numberings
        // must agree. A quad would count as more than one triangle and shift those after it.
        if (!QV_VERIFY_AS(proxy.mesh.GetTriangleCount() == proxy.GetFaceCount(),
                          "proxyMesh->GetTriangleCount() == meshFaceCount"))
            return false;

        const int first = static_cast<int>(coordinates.size());
        // The sum is made in 64 bits, so it can't overflow before it is checked. The resize comes
        // before `data()` is taken, as it may move the buffer.
        coordinates.resize(GetMeshElementCount(std::int64_t{first} + count));
        proxy.mesh.GetTextureCoordinates(source, 0, count, coordinates.data() + first);
        for (int face = 0; face < proxy.GetFaceCount(); ++face) {
            Geometry::Vector3i indices = proxy.mesh.GetTriangleTextureCoordinateIndices(source, face);
            // With 30 coordinates gathered from earlier strands, the proxy's indices (0, 1, 2)
            // become (30, 31, 32).
            indices += first;
            result_.SetPolygonTextureVertexIndices(channel, firstFaces_[strand.index] + face, 0, TriangleCornerCount,
                                                   indices.data());
        }
        return true;
    }

    /// The thickness that the strand's rendering properties give at a position along it.
    float GetThickness(int strand, float t) const {
        if (!settings_.renderingProperties_) return DefaultProxyThickness;
        const IHairRenderingProperties2& properties = settings_.GetRenderingProperties(strand);
        if (!properties.IsUsed()) return DefaultProxyThickness;

        // Radius, curve and map are multiplied: 0.5 with a curve value of 0.4 and a map value of
        // 0.5 gives 0.1.
        float thickness = properties.GetGlobalStrandRadius();
        if (properties.GetRadiusCurve()) thickness *= properties.GetRadiusCurve()->Evaluate(t);
        const auto* thicknessTextureCoordinates = GetTextureCoordinates(
            settings_.textureCoordinatesCache_, static_cast<int>(properties.GetRadiusMapChannel()));
        if (properties.GetRadiusMap() && QV_VERIFY(thicknessTextureCoordinates != nullptr)) {
            const Vector3f& root = Span(*thicknessTextureCoordinates)[strand];
            thickness *= properties.GetRadiusMap()->Evaluate(Vector3f(root.x(), root.y(), t));
        }
        // Zero, negative and NaN results all fail the comparison and become the thinnest scale, as
        // at a tip where the curve falls to 0.
        return thickness > FLT_MIN ? thickness : ThinnestProxy;
    }

    Xform3f GetRootTransform(int strand) const {
        const Span<const Xform3f> transforms = hair_.ReadStrandToObjectTransforms();
        Xform3f root = Xform3f::Identity();
        // Without transforms, the copy keeps the identity.
        if (transforms.empty()) return root;
        root.setTranslation(transforms[strand].translation());
        return settings_.proxyAlignToStrand_ ? transforms[strand] : root;
    }

    /// Appends the transform of each vertex of the strand's proxy.
    void AddTransforms(const Strand& strand, std::vector<Xform3f>& transforms) {
        const Proxy& proxy = GetProxy(strand);
        const Xform3f root = GetRootTransform(strand.index);
        // One transform for all vertices makes a rigid copy that keeps the proxy's shape and size.
        if (!settings_.proxyFollowStrand_ || strand.pointCount == 0)
            return void(transforms.insert(transforms.end(), proxy.vertices.size(), root));

        points_.resize(strand.pointCount);
        frames_.resize(strand.pointCount);
        // Points are read in the strand's own space, since `root` is applied on top of the frames
        // below.
        hair_.GetStrandPoints(strand.index, 0, strand.pointCount, points_.data(), IHair::Strand);
        hair_.ComputeVertexFrames(strand.index, points_, frames_, mesh_);

        const bool isUniform = settings_.isProxyUniformScale_, isScaled = isUniform || settings_.proxyScaleByWidth_;
        // Makes the cross-section grow with the length: a proxy of length 3 on a strand of length
        // 6 gives 2, which at a thickness of 0.5 makes the scale 1. Uniform scaling thus uses the
        // thickness even when `proxyScaleByWidth_` is off.
        const float stretch = isUniform && proxy.length > 0 ? hair_.GetStrandLength(strand.index) / proxy.length : 1;
        for (const Vector3f& vertex : proxy.vertices) {
            // Maps the proxy's extent to 0 to 1 along the strand: with a bottom of -1 and a length
            // of 4, a vertex at z = 1 gets 0.5. A flat proxy stays at the root.
            const float t = proxy.length > 0 ? (vertex.z() - proxy.bottom) / proxy.length : 0;
            const float scale = isScaled ? GetThickness(strand.index, t) * stretch : 1;
            transforms.push_back(
                root * GetSliceTransform(InterpolateLinear(frames_.data(), strand.pointCount, t), vertex.z(), scale));
        }
    }

    void WriteVertices() {
        std::vector<Vector3f> vertices;
        for (const Strand& strand : layout_.GetStrands()) {
            // Only the callback needs those of earlier strands, and they are four times the size of the vertices.
            if (!settings_.proxyInstanceCallback_) vertexTransforms_.clear();
            // 0 without a callback. With one, it equals the strand's first vertex, as both follow
            // the layout's order, and so the transforms match the vertices of the result.
            const size_t first = vertexTransforms_.size();
            AddTransforms(strand, vertexTransforms_);
            vertices = GetProxy(strand).vertices;
            for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = vertexTransforms_[first + i] * vertices[i];
            result_.SetVertices(firstVertices_[strand.index], static_cast<int>(vertices.size()), vertices.data());
        }
    }

    void Report() const {
        const StrandKeys keys(hair_);
        std::vector<StrandId> ids;
        // Covers strands that were left out too, because the index and offset lists are by strand
        // of the whole hair.
        for (int strand = 0; strand < hair_.GetStrandCount(); ++strand) ids.push_back(keys[strand]);
        // The spans refer to `ids` and to members of this object, so a callback that needs them
        // later must copy them.
        settings_.proxyInstanceCallback_({result_, settings_.proxyMeshes_, ids, hidden_, settings_.strandGroupTester_,
                                          proxyIndices_, firstFaces_, firstVertices_, vertexTransforms_});
    }

    MeshFromHairGenerator& settings_;
    const HairBaseSA& hair_;
    /// The stream of the random choices of proxies.
    const RandomGeneratorContext choices_;
    IPolygonMeshSA& result_;
    const IPolygonMeshSA* mesh_;
    const HiddenStrands* hidden_;
    StrandMeshLayout layout_;
    std::vector<Proxy> proxies_;
    // One entry for each strand of the hair. Strands outside the layout keep 0 in all three, which
    // is also a valid index and offset, so 0 doesn't show that a strand was left out. The last two
    // are initialized as copies of the first, which must stay declared before them.
    std::vector<int> proxyIndices_, firstFaces_, firstVertices_;
    int vertexCount_ = 0, faceCount_ = 0;
    std::vector<Xform3f> vertexTransforms_;
    std::vector<Vector3f> points_;
    std::vector<Xform3f> frames_;
};

void MeshFromHairGenerator::GenerateProxyMesh(IPolygonMeshSA& result, const IPolygonMeshSA* distributionMesh,
                                              const HiddenStrands* hidden) {
    QV_PROFILE_FUNCTION();
    // Leaves the result as it was. Without a proxy there would be nothing for index 0 to refer to.
    if (!CanGenerate() || proxyMeshes_.empty()) return;
    // Declared here because the chosen set may point into it and must last until `Place` returns.
    HiddenStrands ownHidden;
    ProxyPlacer(*this, result, distributionMesh, ChooseHiddenStrands(hidden, ownHidden)).Place();
}

}  // namespace Quorvel::Plumara
