/*
 * Gathers a hair's strands into clumps in three stages that run from `Apply`: drawing centre
 * strands, giving each strand its nearest centre, and pulling the strands towards their centres.
 * The first two stages leave their results in `clusters_` and `cachedStrandClusterIndices_`, and
 * later calls skip a stage whose list is not empty. The index list refers to positions in the
 * centre list, so the two must belong together. `Apply` also stores the hair and the profile that
 * the private methods read, so those methods depend on it having run.
 */
#include "Plugins/Plumara/Private/HairClusterer.h"

#include "Core/OperatorDefinition.h"
#include "Geometry/Native/NearestNeighbourFinder.h"
#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Constants.h"
#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plugins::Plumara {

using Quorvel::Plumara::HairBaseSA;
using Quorvel::Plumara::OperatorType;

namespace {

// A strand past the end of the span, as with an empty one, gets the identity, which makes its
// strand space the same as object space.
Xform3f GetTransformOrIdentity(Span<const Xform3f> transforms, int strand) {
    return strand < transforms.size() ? transforms[strand] : Xform3f::Identity();
}

/// Where each strand is matched to the centres: its texture coordinate, or its tip in object space.
std::vector<Vector3f> GetMatchingPositions(const IHair& hair, bool useUv) {
    const int strandCount = hair.GetStrandCount();
    if (useUv) return hair.GetStrandTextureCoordinates(0);
    std::vector<Vector3f> tips(strandCount);
    hair.ReadStrandToObjectTransforms();  // Converting points reads them; build them before the loop.
    ParallelForEach(0, strandCount, [&](int strand) {
        const int count = hair.GetStrandPointCount(strand);
        if (count > 0) hair.GetStrandPoints(strand, count - 1, 1, &tips[strand], IHair::Object);
    });
    return tips;
}

// Samples the map once for each strand at the chosen texture channel, so that the loops can then
// read it by strand index. A parameter without a map is left alone.
void InitializeAtChannel(HostTextureMapParameter& parameter, const IHair& hair) {
    if (parameter.map.HasMap()) parameter.map.Initialize(hair.GetStrandTextureCoordinates(parameter.channelIndex));
}

}  // namespace

const Core::OperatorDefinition& HairClusterer::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    using Units = Core::ParameterUnits;
    namespace Constants = Quorvel::Plumara::Constants;
    // The order here fixes the indices of `IntParameter`: the curve, the threshold and the texture
    // coordinate switch take 2, 3 and 4, which is why the strand group is 5. Inserting a parameter
    // before the end means changing that enum.
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::HairCluster,
        {{ClusterCountParameterName, Type::Int, 500},
         {Constants::RandomSeedParameterName, Type::Int, 1, Units::Seed},
         {ClusterCurveParameterName, Type::FloatArray},
         // Over the texture coordinates when it clusters by them.
         Core::ParameterDefinition(DistanceThresholdParameterName, Type::Float, DistanceThresholdDefaultValue,
                                   Units::Distance)
             .MeasuredWhile(UseUvParameterName, false),
         {UseUvParameterName, Type::Bool, false},
         {Constants::StrandGroupParameterName, Type::Int, 0}});
    return definition;
}

// Neither a new count nor a new seed clears the centres, so both wait for the next draw. The
// strand group is read on each `Apply`.
void HairClusterer::SetValue(int index, int value) {
    switch (index) {
        case ClusterCount: clusterCount_ = value; break;
        case RandomSeed: randomSeed_ = value; break;
        case StrandGroup: strandGroup_ = value; break;
        default: QV_FAIL(""); break;
    }
}

void HairClusterer::ClearClusters() {
    QV_LOG_VERBOSE("HairClusterer::ClearClusters");
    clusters_.clear();
    cachedStrandClusterIndices_.clear();
}

void HairClusterer::GenerateClusters(const IHair& hair) {
    const int strandCount = hair.GetStrandCount();
    QV_LOG_VERBOSE("HairClusterer::GenerateClusters cachedRootCount_:{}", strandCount);
    if (strandCount == 0) return;
    // Drawing distinct strands below ends only because there are at least as many strands as
    // centres. With 3 strands and a count of 500 this gives 3, and every strand becomes a centre.
    clusterCount_ = std::min(clusterCount_, strandCount);

    ClearClusters();
    if (clusterCount_ <= 0) return;
    UniformRandomGenerator generator(MakeRandomContext(OperatorType::HairCluster, 0, randomSeed_));
    const UniformIntDistribution draw(generator, strandCount);
    std::vector<bool> taken(strandCount);
    clusters_.resize(clusterCount_);
    for (int& center : clusters_) {
        // Draws again while the strand is already a centre, so that no two clusters share one.
        do center = draw.GetNextValue();
        while (taken[center]);
        taken[center] = true;
    }
}

void HairClusterer::UpdateStrandClusterIndices(const IHair& hair) {
    const int strandCount = hair.GetStrandCount();
    if (strandCount == 0) return;
    QV_PROFILE_FUNCTION();
    InitializeAtChannel(thresholdMap_, hair);
    const std::vector<Vector3f> positions = GetMatchingPositions(hair, useUv_);

    // Centres that name no strand, as a stale list may, take part in no search.
    std::vector<int> searched;
    // Runs parallel to `searched`, which leads from a position in the search back to the cluster.
    // With 10 strands and centres 7, -1 and 3, the search holds two points, and a hit on its
    // second point means cluster 2.
    std::vector<Vector3f> centers;
    for (int cluster = 0; cluster < int(clusters_.size()); ++cluster) {
        const int center = clusters_[cluster];
        if (center < 0 || center >= strandCount) continue;
        searched.push_back(cluster);
        centers.push_back(positions[center]);
    }
    cachedStrandClusterIndices_.assign(strandCount, NoCluster);
    if (centers.empty()) return;

    const Geometry::NearestNeighbourFinderCommon<3> finder(centers.data(), unsigned(centers.size()));
    // Before the first `Apply` there is no profile in use, and the default distance stands in.
    // When matching by texture coordinate, the threshold is a distance between those coordinates.
    const float threshold = cluster_ ? cluster_->distanceThreshold_ : DistanceThresholdDefaultValue;
    ParallelForEach(0, strandCount, [&](int strand) {
        float distanceSquared = 0;
        // Centres as near as each other go by their order, so that the hair at any size clusters alike.
        const std::size_t nearest = finder.FindClosestSettlingTies(positions[strand], &distanceSquared);
        // The map scales the distance for each strand. The finder returns squared distances, so
        // the limit is squared for the comparison.
        const float limit = threshold * thresholdMap_.map.GetValue(unsigned(strand), 0, 1);
        if (distanceSquared <= limit * limit) cachedStrandClusterIndices_[strand] = searched[nearest];
    });
}

int HairClusterer::GetCenter(int strand) const {
    if (strand >= int(cachedStrandClusterIndices_.size())) return -1;
    const int cluster = cachedStrandClusterIndices_[strand];
    // `NoCluster` is negative and ends here. The upper bound matters because the centres can be
    // replaced or cleared without the strands' indices.
    if (cluster < 0 || cluster >= int(clusters_.size())) return -1;
    const int center = clusters_[cluster];
    return center >= 0 && center < hair_->GetStrandCount() ? center : -1;
}

void HairClusterer::Apply(IHair& hair, const HairCluster& cluster, const IPolygonMeshSA* distributionMesh) {
    const int strandCount = hair.GetStrandCount();
    if (strandCount == 0) return;
    QV_PROFILE_FUNCTION();
    // The initial -1 lets centres that were set before the first call survive it. Clearing the
    // centres is enough here, because the new draw below clears the strands' indices as well.
    if (cachedRootCount_ != -1 && cachedRootCount_ != strandCount) InvalidateClusters();
    cachedRootCount_ = strandCount;
    hair_ = &hair;
    cluster_ = &cluster;

    InitializeAtChannel(clusterMap_, hair);
    if (clusters_.empty()) GenerateClusters(hair);
    if (cachedStrandClusterIndices_.empty()) UpdateStrandClusterIndices(hair);

    // The cast is to a reference, so a hair of another kind throws `std::bad_cast`.
    const auto& base = dynamic_cast<const HairBaseSA&>(hair);
    std::vector<Vector3f> scratch;
    // Brings the centres' frames up to date before `ApplyClustering` reads them. Only the centres
    // need frames, as the other strands are moved by their points alone.
    for (const int center : clusters_)
        if (center >= 0 && center < strandCount)
            base.UpdateVertexToObjectTransformsForStrand(center, scratch, distributionMesh);
    tester_.Set(hair);
    tester_.SetAllowedGroupIndex(strandGroup_);

    ApplyClustering(distributionMesh);
    clusterMap_.map.Cleanup();
    thresholdMap_.map.Cleanup();
}

void HairClusterer::ApplyClustering(const IPolygonMeshSA* distributionMesh) const {
    const auto& base = dynamic_cast<const HairBaseSA&>(*hair_);
    const Span<const Xform3f> strandToObject = hair_->ReadStrandToObjectTransforms();
    const Span<const Xform3f> frames = base.ReadVertexToObjectTransforms();
    const Quorvel::Plumara::StrandLayout layout = hair_->GetStrandLayout();

    const auto clusterStrand = [&](int strand, Span<Vector3f> points) {
        const int center = GetCenter(strand);
        if (center < 0 || center == strand) return;
        // A centre with no frames gives an empty span, which `Cluster` turns down without touching
        // the points.
        const Span<const Xform3f> centerFrames = Quorvel::Plumara::SliceOrEmpty(frames, layout[center]);
        const float amount = amountChannel_.IsSet() ? base.GetPointData(amountChannel_.type, amountChannel_.index,
                                                                        strand, 0, distributionMesh)
                                                    : 1;
        cluster_->Cluster(centerFrames, GetTransformOrIdentity(strandToObject, center), points,
                          GetTransformOrIdentity(strandToObject, strand), strand, &clusterMap_.map, amount);
    };
    // The points are edited in strand space, which is the space `Cluster` expects them in together
    // with the strand's transform.
    EditStrands(*hair_, tester_, IHair::Strand, clusterStrand);
}

}  // namespace Quorvel::Plugins::Plumara
