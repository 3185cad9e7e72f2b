#pragma once

#include <vector>

#include "Plugins/Plumara/Private/EngineTypes.h"
#include "Plugins/Plumara/Private/HostMapWithPerStrandValues.h"
#include "Plugins/Plumara/Private/StrandChannel.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/RandomRealArray.h"
#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

namespace Quorvel::Core {
class OperatorDefinition;
}

namespace Quorvel::Plugins::Plumara {

/// Pulls every strand of a hair towards the guide it follows first, so that hair gathers around its guides. It can
/// also twist the strands about the guide, and in wisp mode hold them at a distance from it instead.
///
/// The owner fills the public members and calls `Apply`. Maps are read at the hair's first texture channel; the
/// channels are read on the guides, at the guide point that each hair point matches.
class GuideClusterer {
public:
    static constexpr const char* OperatorName = "GuideCluster";
    static constexpr const char* ClusterAmountParameterName = "clusterAmount";
    static constexpr const char* TwistAmountParameterName = "twistAmount";
    static constexpr const char* WispAmountParameterName = "wispAmount";
    static constexpr const char* WispOffsetParameterName = "wispOffset";
    static constexpr const char* IsUsingWispsParameterName = "isUsingWisps";
    static constexpr const char* ClusterCurveParameterName = "clusterCurve";
    static constexpr const char* TwistCurveParameterName = "twistCurve";

    static constexpr float DefaultClusterAmountValue = 1.0f;
    static constexpr float DefaultTwistAmountValue = 0.0f;
    static constexpr float DefaultWispAmountValue = 10.0f;
    static constexpr float DefaultWispOffsetValue = 0.1f;
    static constexpr bool DefaultIsUsingWispsValue = false;

    /// The index of the strand group among the definition's parameters.
    static constexpr int StrandGroupParameterIndex = 7;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// Stores the strand group; every other index is passed over.
    void SetValue(int index, int value);

    /// Clusters every strand of `hair_` in the strand group around `guideHair_`. False, with nothing changed, for a
    /// hair without guide dependencies (with a warning), or without hair or guides (with an assertion). The mesh may
    /// be null.
    bool Apply(const IPolygonMeshSA* distributionMesh);

    /// The guides; borrowed. Guides of this layer also give their channels.
    const IHair* guideHair_ = nullptr;
    /// The hair that is changed; borrowed.
    IHair* hair_ = nullptr;

    HostMapWithPerStrandValues clusterMap_, wispMap_, twistMap_;
    /// Borrowed; null for none. A curve's value c makes the factor 1 - c.
    const Quorvel::Plumara::RampFunction* clusterCurve_ = nullptr;
    const Quorvel::Plumara::RampFunction* twistCurve_ = nullptr;
    StrandChannel clusterChannel_, twistChannel_, wispChannel_;

    float clusterAmount_ = DefaultClusterAmountValue;
    float twistAmount_ = DefaultTwistAmountValue;
    bool isUsingWisps_ = DefaultIsUsingWispsValue;
    /// These two enter only as their product.
    float wispAmount_ = DefaultWispAmountValue;
    float wispOffset_ = DefaultWispOffsetValue;
    /// 0 for all groups.
    int strandGroup_ = 0;

private:
    struct Pass;

    void PrepareMaps();
    /// Reads what the loop over strands needs of the guides and the hair.
    Pass ReadPass() const;
    /// Moves one strand, in its own space, towards its guide.
    void ClusterStrand(const Pass& pass, int strand, int guideIndex, Span<Vector3f> points) const;
    void CleanupMaps();

    Quorvel::Plumara::RandomRealArray random_;
    std::vector<Vector3f> textureCoordinates_;
    bool isTwistActive_ = false;
    Quorvel::Plumara::StrandGroupApplicationTester tester_;
};

}  // namespace Quorvel::Plugins::Plumara
