#pragma once

#include <string>
#include <vector>

#include "Core/OperatorDefinition.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

/// Replaces strands by tufts of copies that spread around them. Maps are read at the first texture channel, and count
/// as 1 on a hair that has none.
class Multiplier {
public:
    /// A sideways distance that runs from one value at the root to another at the tip.
    struct Offset {
        float root = 0;
        float tip = 0;
        /// Borrowed, and may be null.
        const RampFunction* curve = nullptr;
        TextureMapWithPerStrandValues map{};
        StrandChannel channel = {};
    };

    static constexpr const char* OperatorName = "Multiplier";
    static constexpr const char* ProbabilityParameterName = "probability";
    static constexpr const char* CopiesParameterName = "copies";
    static constexpr const char* CopiesViewPercentParameterName = "copiesViewPercent";
    static constexpr const char* SpreadCurveParameterName = "spreadCurve";
    static constexpr const char* SpreadRootParameterName = "spreadRoot";
    static constexpr const char* SpreadTipParameterName = "spreadTip";
    static constexpr const char* FluffCurveParameterName = "fluffCurve";
    static constexpr const char* FluffRootParameterName = "fluffRoot";
    static constexpr const char* FluffTipParameterName = "fluffTip";
    static constexpr const char* ShiftCurveParameterName = "shiftCurve";
    static constexpr const char* ShiftRootParameterName = "shiftRoot";
    static constexpr const char* ShiftTipParameterName = "shiftTip";
    static constexpr const char* TwistParameterName = "twist";
    static constexpr const char* TwistCurveParameterName = "twistCurve";
    static constexpr const char* PreserveStrandLengthsParameterName = "preserveStrandLengths";
    static constexpr const char* PreserveOriginalStrandParameterName = "preserveOriginalStrand";
    static constexpr const char* TargetStrandGroupParameterName = "resultStrandGroup";
    static constexpr const char* GroundGenStrandsParameterName = "groundGenStrands";

    static constexpr float ProbabilityDefaultValue = 1;
    static constexpr float SpreadRootDefaultValue = 0;
    static constexpr float SpreadTipDefaultValue = 3;
    static constexpr float FluffRootDefaultValue = 0;
    static constexpr float FluffTipDefaultValue = 3;
    static constexpr float ShiftRootDefaultValue = 0;
    static constexpr float ShiftTipDefaultValue = 0;
    static constexpr float TwistDefaultValue = 0;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    /// Writes the output, which must be another hair than the input. The mesh may be null.
    void Apply(const IHair* input, IHair* output, const IPolygonMeshSA* mesh) const;
    /// How many strands `Apply` puts in the place of each input strand: its copies follow one another in the output,
    /// in the order of the input strands. A strand's count depends on the strand alone.
    std::vector<int> CountCopies(const IHair& input, const IPolygonMeshSA* mesh) const;

    std::string strandGroupPattern;
    int randomSeed = 1;

    /// The chance that a strand is multiplied.
    float probability = 1;
    TextureMapWithPerStrandValues probabilityMap;
    StrandChannel probabilityChannel;

    /// How many strands take its place; none removes it.
    int copies = 3;
    TextureMapWithPerStrandValues copiesMap;
    StrandChannel copiesChannel;

    /// The width of the tuft along the X and the Y axis of the strand's frames, and how far it is moved along X.
    Offset spread{0, 3};
    Offset fluff{0, 3};
    Offset shift;

    /// Half turns from root to tip, in a random sense for each copy.
    float twist = 0;
    const RampFunction* twistCurve = nullptr;

    bool preserveStrandLengths = false;
    /// Leaves each strand's first copy in its place.
    bool preserveOriginalStrand = false;
    /// The group of every copy but the first.
    int resultStrandGroup = 0;
    /// Attaches copies whose roots have moved to the mesh.
    bool groundGeneratedStrands = false;

private:
    struct Tuft;
    class CopyShaper;

    std::vector<Tuft> PlanTufts(const IHair& input, const IPolygonMeshSA* mesh) const;
    void LabelCopies(const IHair& input, Span<const Tuft> tufts, IHair& output) const;

    /// Tells whether a root moved.
    bool ShapeCopies(const IHair& input, Span<const Tuft> tufts, IHair& output, const IPolygonMeshSA* mesh) const;
};

}  // namespace Quorvel::Plumara
