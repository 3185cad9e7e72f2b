#pragma once

#include "Core/Array.h"
#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Hair/StrandId.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/RandomRealArray.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

#include <functional>

namespace Quorvel::Plumara {

/// Places roots on a distribution mesh: the base of the generators that grow strands on a surface.
///
/// Its owner writes the settings directly. Each face has a random stream of its own and roots come out in face order,
/// so the result does not depend on the threads, and a root keeps its id when others are turned down.
class RootGenerator : public Core::ParameterContainer {
public:
    enum RootGenerationMethod : std::int32_t {
        /// On a regular grid in texture space.
        Uniform = 0,
        /// At random, by the faces' area in texture space.
        RandomUV = 1,
        RandomArea = 2,
        /// At random, the same number on every face.
        RandomFace = 3,
        Vertex = 4,
        /// Plants nothing.
        CopyInput = 5,
        FaceCenter = 6,
        /// Evenly spaced, by thinning random candidates.
        Even = 7,
    };

    struct Root {
        StrandId id;
        MeshSurfacePosition position;
        /// What `CanPlantRoot` made of it: as a rule the density there.
        float value;
    };
    using Roots = Core::Array<Root>;

    struct GenRandomStats {
        /// Written by `RandomArea` only.
        double totalArea = 0;
        int generatedRootCount = 0;
    };

    RootGenerator(const Core::OperatorDefinition& definition, ProjectId projectId, AlgorithmId algorithmId);
    RootGenerator(OperatorType type, const Core::OperatorDefinition& definition);

    /// Whether a candidate becomes a root, given a random number of [0, 1]. Always writes the value, and may be called
    /// from many threads at once.
    virtual bool CanPlantRoot(const Vector3f& textureCoordinate, const MeshSurfacePosition& position, float& value,
                              float random) const;
    virtual bool GenRoots() { return false; }
    /// The mesh is not owned and may be null.
    virtual void SetDistributionMesh(const IPolygonMeshSA* mesh) { distributionMesh_ = mesh; }

    /// Refuses a seed below 1.
    void SetRandomSeed(int value);
    /// Draws the numbers of `GetRandomReal`: one a vertex, a polygon or a requested root, as the method needs.
    void ResetRandomGenerator(std::uint16_t subId);
    float GetRandomReal(int index) const { return randomValues_.GetNumber(index, 0, true); }

    /// False, with a warning, for a total area that is too small to spread roots over or not a number, or, in texture
    /// space, too large. In the scene, too small goes by the triangles' size: `sizeSquared` sums the square of the
    /// longest edge of each triangle in the area.
    static bool IsAreaValid(double area, bool isInTextureSpace, double sizeSquared);
    /// Whether the mesh's selection lets roots grow on a polygon.
    bool CanPlantOnFace(int polygon, bool noFacesSelected) const;

    // The methods. Each appends to `roots`.

    void GenRootsUniform(Roots& roots) const;
    /// The three random methods; false when the mesh does not allow the one that is set. `stats` may be null.
    bool GenRootsRandom(Roots& roots, GenRandomStats* stats) const;
    /// How many candidates each triangle takes in the random methods, those that `GenRootsRandom` draws, whether the
    /// triangle is planted or not; false when the mesh does not allow the method that is set.
    bool GetRandomCounts(std::vector<int>& counts, GenRandomStats& stats) const;
    /// A `maxCount` other than -1 keeps a well-spread part of the roots. Leaves `rootCount_` quadrupled.
    void GenRootsEven(Roots& roots, int maxCount);
    void GenRootsVertex(Roots& roots) const;
    void GenRootsFaceCenter(Roots& roots) const;

    RootGenerationMethod rootGenerationMethod_ = RandomUV;
    bool useMaterialId_ = false;
    std::uint16_t materialId_ = 0;
    /// Plants only on the selected polygons, if the mesh has any.
    bool useFaceSelection_ = true;
    bool useFaceSubset_ = false;
    /// A bit for each triangle.
    std::vector<bool> faceSubset_;
    int rootCount_ = 300;
    std::uint16_t mappingChannel_ = 0;
    /// The largest shift of a barycentric weight in the `Uniform` method.
    float uniformJitter_ = 0;
    /// Numbers the roots from 0 instead of by their faces.
    bool sequentialRootIds_ = false;
    /// Gives a triangle's candidates past its first 10,000 ids of blocks beyond those of all the mesh's triangles, so
    /// that no two roots share an id and a root's id does not hang on what else is planted. Without it they take the
    /// ids of the next triangle's first candidates, and the strand store hashes the later of two, as guides always
    /// have: the edits that a scene keeps name its guides by those ids.
    bool uniqueRootIds_ = false;
    bool useNgonSurfaceDependency_ = false;
    /// The probability that a candidate is planted.
    TextureMapWithPerStrandValues densityMap_;
    /// A vertex-colour set scales that probability.
    StrandChannel densityChannel_;

protected:
    /// Runs a method, with `evenCount` as the limit of `Even`. False when a random method fails.
    bool PlantRoots(RootGenerationMethod method, Roots& roots, int evenCount);
    /// False when the method works in a texture channel that the mesh lacks.
    bool HasRequiredTextureChannel() const;

    bool HasDensity() const { return densityMap_.HasMap() || densityChannel_.type == StrandChannelType::VertexColor; }
    /// The value scaled by the density map and the vertex colours at a candidate.
    float ApplyDensity(float value, const Vector3f& textureCoordinate, const MeshSurfacePosition& position) const;

    RandomGeneratorContext GetRandomContext(std::uint16_t subId) const;

    int randomSeed_ = 1;
    const IPolygonMeshSA* distributionMesh_ = nullptr;

private:
    class FacePlanter;
    /// The weight by which each triangle takes part of the roots, whether it counts towards the total (the filters
    /// leave faces out), and that total.
    struct FaceShares {
        Core::Array<double> weights;
        Core::Array<bool> inTotal;
        double total = 0;
    };

    bool IsPolygonEligible(int polygon, bool noFacesSelected) const;
    /// For each triangle, whether its polygon passes the material and selection filters.
    Core::Array<bool> FilterTriangles() const;
    bool IsInFaceSubset(int triangle) const;

    /// Calls `plant` for every eligible triangle, with the stream restarted for it. The roots carry the ids of their
    /// candidates, or their numbers with `sequentialRootIds_`. `offered`, where given, takes how many candidates each
    /// triangle offered.
    void PlantOnFaces(Roots& roots, std::uint16_t subId, const std::function<void(FacePlanter&)>& plant,
                      std::vector<int>* offered = nullptr) const;
    /// Gives the roots from `first` on, which carry the ids of their candidates, ids of their own with
    /// `uniqueRootIds_`, from the candidates that each triangle offered.
    void NameRoots(Roots& roots, size_t first, const std::vector<int>& offered) const;
    /// `GenRootsRandom`, but the roots carry the ids of their candidates; `offered` takes how many each triangle
    /// offered.
    bool PlantRandomCandidates(Roots& roots, GenRandomStats& stats, std::vector<int>& offered) const;
    void GenerateUniformRootsFromTextureCoordinates(FacePlanter& face, float step) const;
    void RandomRootsFromUV(FacePlanter& face, int count, bool hasTextureCoordinates) const;
    /// What each triangle is due of the roots: its weight over the total; false when the method cannot share them out.
    /// `order` is the order in which the shares are handed out.
    bool GetFaceShares(FaceShares& shares, const std::vector<int>& order, GenRandomStats& stats) const;

    RandomRealArray randomValues_;
    ProjectId projectId_;
    AlgorithmId algorithmId_;
};

}  // namespace Quorvel::Plumara
