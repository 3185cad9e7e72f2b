#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/OperatorDefinition.h"
#include "Plumara/Private/Hair/NewStrandIds.h"
#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"

namespace Quorvel::Plumara {

class StrandFactor;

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

    /// The strands of the whole hair that the input, a share of it, lacks; null for none. With it, or with more
    /// `wholeCopies` than `copies`, the copies are named as in the whole hair, beside the copies that it alone holds.
    std::shared_ptr<const AbsentStrands> absent;
    /// How many copies the whole hair gives a strand where the share gives `copies`; 0 for as many.
    int wholeCopies = 0;
    /// Where given, keeps the copies' ids from one evaluation to the next.
    NewStrandIdCache* copyIds = nullptr;
    /// With `absent`, the copies that the whole hair holds and the output lacks.
    mutable std::shared_ptr<const AbsentStrands> absentAfter;

    /// Which of the strands that a share lacks are multiplied: the draws depend on their ids, the seed and the
    /// chance, not on the number of copies, and are kept while those stay.
    struct AbsentDraws {
        std::shared_ptr<const AbsentStrands> absent;
        std::array<std::uint32_t, 3> key = {};
        std::vector<bool> isMultiplied;
    };
    /// Where given, keeps the draws from one evaluation to the next.
    AbsentDraws* absentDraws = nullptr;

    /// Whether a strand's number of copies depends on its id alone, so that a share can count those of the strands
    /// that it lacks: no group, channel or map but a uniform one chooses them.
    bool CountsCopiesOfAbsentStrands() const;

private:
    struct Tuft;
    class CopyShaper;

    int GetWholeCopies() const { return wholeCopies > 0 ? wholeCopies : copies; }
    std::vector<Tuft> PlanTufts(const IHair& input, const IPolygonMeshSA* mesh, int copyCount) const;
    /// Which of the strands that a share lacks the whole hair multiplies, from their ids.
    const std::vector<bool>& DrawAbsentStrands(Span<const AbsentStrand> lacked, const StrandFactor& chance,
                                               AbsentDraws& draws) const;
    /// The copies that the whole hair holds and the share lacks, in the whole hair's order: those of the strands
    /// that the share lacks, and the copies of its own strands past its count.
    /// `whole` holds what becomes of each strand of the share in the whole hair where it shows fewer copies; empty
    /// otherwise.
    std::vector<AbsentStrand> GetAbsentCopies(const IHair& input, Span<const Tuft> tufts, Span<const Tuft> whole,
                                              const StrandFactor& chance, const StrandFactor& share) const;
    void LabelCopies(const IHair& input, Span<const Tuft> tufts, Span<const int> sources, IHair& output,
                     const IPolygonMeshSA* mesh) const;
    /// Gives the copies the ids that they want, as the store does, or in a share as the whole hair names them.
    void NameCopies(const IHair& input, Span<const Tuft> tufts, Span<const int> sources, Span<const StrandId> wanted,
                    IHair& output, const IPolygonMeshSA* mesh) const;

    /// Tells whether a root moved.
    bool ShapeCopies(const IHair& input, Span<const Tuft> tufts, IHair& output, const IPolygonMeshSA* mesh) const;
};

}  // namespace Quorvel::Plumara
