#pragma once

#include <vector>

#include "Plugins/Plumara/Private/HairCluster.h"
#include "Plugins/Plumara/Private/HostMapWithPerStrandValues.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

namespace Quorvel::Core {
class OperatorDefinition;
}

namespace Quorvel::Plugins::Plumara {

/// A host's map, and the hair's texture channel at which it is sampled.
struct HostTextureMapParameter {
    HostMapWithPerStrandValues map;
    int channelIndex = 0;
};

/// Gathers hair into clumps without guides: draws some of the hair's own strands as cluster centres, gives every
/// other strand the centre nearest to its tip (or to its texture coordinate) within the cluster's distance, and pulls
/// it towards that by the cluster's profile.
///
/// Centres are drawn once and kept until the strand count changes or they are cleared; the strands' clusters are
/// found once and kept until they are invalidated, so a new threshold or map takes effect only after that.
class HairClusterer {
public:
    static constexpr const char* OperatorName = "HairCluster";
    static constexpr const char* ClusterCountParameterName = "clusterCount";
    static constexpr const char* ClusterCurveParameterName = "clusterCurve";
    static constexpr const char* DistanceThresholdParameterName = "distanceThreshold";
    static constexpr const char* UseUvParameterName = "useUv";
    static constexpr float DistanceThresholdDefaultValue = HairCluster::DefaultDistanceThreshold;

    /// The indices of the integer parameters that `SetValue` takes.
    enum IntParameter { ClusterCount = 0, RandomSeed = 1, StrandGroup = 5 };

    static constexpr int NoCluster = -1;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// Sets one of `IntParameter`; any other index records an assertion and changes nothing.
    void SetValue(int index, int value);
    void SetUseUV(bool use) { useUv_ = use; }
    void SetClusterMap(const HostTextureMapParameter& map) { clusterMap_ = map; }
    void SetThresholdMap(const HostTextureMapParameter& map) { thresholdMap_ = map; }
    /// A strand's amount, read at its root; none by default.
    void SetAmountChannel(const Quorvel::Plumara::StrandChannel& channel) { amountChannel_ = channel; }

    bool AreClustersValid() const { return !clusters_.empty(); }
    void InvalidateClusters() { clusters_.clear(); }
    void InvalidateClusterStrandIndices() { cachedStrandClusterIndices_.clear(); }
    void ClearClusters();

    /// The strand at each cluster's centre, in the order drawn.
    void SetClusters(std::vector<int> clusters) { clusters_ = std::move(clusters); }
    const std::vector<int>& GetClusters() const { return clusters_; }
    /// Each strand's index among the clusters, or `NoCluster`.
    void SetCachedStrandClusterIndices(std::vector<int> indices) { cachedStrandClusterIndices_ = std::move(indices); }
    const std::vector<int>& GetCachedStrandClusterIndex() const { return cachedStrandClusterIndices_; }
    int GetClusterCount() const { return clusterCount_; }

    /// Draws the centres anew: as many distinct strands as the cluster count, which is lowered to the strand count.
    void GenerateClusters(const IHair& hair);
    /// Gives each strand its nearest centre, or `NoCluster` beyond the distance of the cluster in use.
    void UpdateStrandClusterIndices(const IHair& hair);

    /// Clusters the hair by the profile of `cluster`. The mesh, which may be null, gives the centres their frames.
    void Apply(IHair& hair, const HairCluster& cluster, const IPolygonMeshSA* distributionMesh);

private:
    /// Pulls every strand of a cluster, but for its centre, towards the centre.
    void ApplyClustering(const IPolygonMeshSA* distributionMesh) const;
    /// A cluster's centre strand, or -1 for a cluster or strand that is not there.
    int GetCenter(int strand) const;

    IHair* hair_ = nullptr;
    const HairCluster* cluster_ = nullptr;
    int clusterCount_ = 500;
    int randomSeed_ = 1;
    int strandGroup_ = 0;
    bool useUv_ = false;
    HostTextureMapParameter clusterMap_;
    Quorvel::Plumara::StrandChannel amountChannel_;
    HostTextureMapParameter thresholdMap_;
    std::vector<int> clusters_;
    std::vector<int> cachedStrandClusterIndices_;
    int cachedRootCount_ = -1;
    Quorvel::Plumara::StrandGroupApplicationTester tester_;
};

}  // namespace Quorvel::Plugins::Plumara
