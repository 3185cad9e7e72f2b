#pragma once

#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Testing {

/// A groom in which one real modifier gets the strands that a test chooses.
class ModifierTest : public PluginTest {
protected:
    static constexpr int StrandCount = 12, PointCount = 9;

    /// Guides of length 10 on a square, with texture coordinates, the groups 0, 1, 2, 0..., and a per-strand channel
    /// "Half" that is 0 on every other strand and 1 on the rest.
    static TestHair MakeStrands(int strandCount = StrandCount);

    /// Two types of ordinary modifiers other than `modifierType`, for test operators to stand in for.
    static std::pair<int, int> GetSpareTypes(int modifierType = 0);

    /// Registers the real modifiers again that test operators have stood in for.
    void TearDown() override;

    /// Builds and evaluates the groom.
    void MakeGroom(int modifierType, const TestHair& strands = MakeStrands());
    /// The same, with a test operator before the modifier and one after it, which count their computes.
    void MakeGroomBetween(int modifierType, const TestHair& strands = MakeStrands());
    /// In a groom of `MakeGroomBetween`.
    int GetComputeCountBefore() const;
    int GetComputeCountAfter() const;

    std::shared_ptr<Plugin::Hair> GetOutput() const;
    /// In object space.
    StrandPoints GetOutputStrands() const { return GetAllStrands(*GetOutput()); }

    /// Evaluates, and tells whether the modifier has made a new output since the last call or since `MakeGroom`.
    bool HasComputed();

    /// Links a new shader to a map parameter, and evaluates.
    BaseShader* LinkShader(int id, int shaderType);

    /// Expects that the description has an entry for each value that a new modifier holds, and that those values
    /// are of the described types and within the described limits.
    void ExpectDescriptionToFitDefaults() const;

    PolygonObject* mesh_ = nullptr;
    Groom groom_;
    BaseObject* modifier_ = nullptr;

private:
    std::uint32_t stamp_ = 0;
};

}  // namespace Quorvel::Testing
