#pragma once

namespace Quorvel::Plumara {

/// A function of one argument. Operators take their ramps as `IFunction<float, float>` and call them from many threads.
template <class Result, class Argument>
class IFunction {
public:
    virtual Result Evaluate(Argument x) const = 0;
    virtual ~IFunction() = default;
};

/// A factor by position along a strand: 0 at the root, 1 at the tip.
using RampFunction = IFunction<float, float>;

}  // namespace Quorvel::Plumara
