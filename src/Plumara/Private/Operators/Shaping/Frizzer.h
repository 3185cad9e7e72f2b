#pragma once

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

/// Roughens strands with noise along their length. A random share of them, the outliers, gets an amount of its own.
class Frizzer : public Core::ParameterContainer {
public:
    enum Parameter {
        Amount,
        AmountCurve,
        Scale,
        OutlierPercent,
        OutlierAmount,
        RandomSeed,
        StrandGroup,
        StrandGroupPattern,
        IsLengthDependent,
        AddOutlierChannel,
    };

    enum Version {
        /// Bends each strand as a chain of small rotations.
        RotationChain = 1,
        /// Moves each point within its own frame.
        Displacement = 2,
        /// The same, less on shorter strands.
        LengthScaledDisplacement = 3,
    };

    static constexpr const char* OperatorName = "Frizz";
    static constexpr const char* AmountParameterName = "amount";
    static constexpr const char* AmountCurveParameterName = "amountCurve";
    static constexpr const char* ScaleParameterName = "scale";
    static constexpr const char* OutlierPercentParameterName = "outlierPercent";
    static constexpr const char* OutlierAmountParameterName = "outlierAmount";
    static constexpr const char* IsLengthDependentParameterName = "isLengthDependent";
    static constexpr const char* AddOutlierChannelParameterName = "addOutlierChannel";

    static constexpr float AmountDefaultValue = 20;
    static constexpr float ScaleDefaultValue = 1;
    static constexpr float OutlierPercentDefaultValue = 0.1f;
    static constexpr float OutlierAmountDefaultValue = 5;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// Borrows the hair and the ramp, which may be null.
    Frizzer(IHair& hair, const RampFunction* amountCurve);

    void SetFrizzMap(const TextureMapParameter& map) { frizzMap_ = map; }
    void SetFrizzChannel(StrandChannel channel) { frizzChannel_ = channel; }

    /// Strands with the same value in this channel frizz alike.
    void SetGroupChannel(StrandChannel channel) { groupChannel_ = channel; }
    void SetVersion(int version) { version_ = version; }

    /// Frizzes the hair in place and leaves it in strand space. Roots that move are attached to the mesh again, if
    /// there is one.
    void Compute(const IPolygonMeshSA* mesh);

private:
    struct Pass;

    void ComputeV1(const Pass& pass);

    /// Marks the outliers with 1 unless the list is empty, and tells whether a root moved.
    bool ComputeV2(const Pass& pass, Span<float> outliers);

    IHair& hair_;
    const RampFunction* amountCurve_;
    TextureMapParameter frizzMap_;
    StrandChannel frizzChannel_;
    StrandChannel groupChannel_;
    int version_ = LengthScaledDisplacement;
};

}  // namespace Quorvel::Plumara
