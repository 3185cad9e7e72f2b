#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Plumara/Private/Strands/Ramps/IFunction.h"
#include "Plumara/Private/Strands/StrandChannel.h"
#include "Plumara/Private/Strands/TextureMapWithPerStrandValues.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Testing {

/// The ways to hold an operator back from some strands. A check sets one of them at a time.
struct Restriction {
    Plumara::TextureMapParameter map;
    Plumara::StrandChannel channel;
    std::wstring groupPattern;
};

enum RestrictionKind { ByMap = 1, ByChannel = 2, ByGroup = 4 };

/// Expects that a map of 0 and 1, a channel of 0 and 1 and a group pattern, as far as `kinds` names them, each leave
/// every second strand where it was and let the operator move the others.
void ExpectRestrictionsSplitStrands(const TestHair& input,
                                    const std::function<void(TestHair&, const Restriction&)>& apply,
                                    int kinds = ByMap | ByChannel | ByGroup);

/// Expects each strand id to get the same points on 1 and on 8 threads, and with the strands in reverse order.
void ExpectSameResultPerId(const TestHair& input, const std::function<void(TestHair&)>& apply);

/// Expects each strand of a share of the hair, such as a viewport shows, to get the points that it gets in the whole.
void ExpectSameResultInAShare(const TestHair& input, const std::function<void(TestHair&)>& apply);

/// A ramp that is a function.
class FunctionRamp : public Plumara::RampFunction {
public:
    explicit FunctionRamp(std::function<float(float)> function) : function_(std::move(function)) {}
    explicit FunctionRamp(float value) : function_([value](float) { return value; }) {}

    float Evaluate(float x) const override { return function_(x); }

private:
    std::function<float(float)> function_;
};

/// The names of the values (points, space, frames, widths, channels, texture coordinates, ids, groups, reference
/// length) in which two hairs differ, to the bit.
std::vector<std::string> GetDifferences(const Plumara::IHair& a, const Plumara::IHair& b);

/// The farthest that any point lies from its counterpart.
float GetLargestDistance(const std::vector<Geometry::Vector3f>& a, const std::vector<Geometry::Vector3f>& b);

}  // namespace Quorvel::Testing
