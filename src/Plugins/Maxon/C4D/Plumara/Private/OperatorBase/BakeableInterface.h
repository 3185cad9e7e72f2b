#pragma once

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The bake command of every modifier, which replaces the stack up to the modifier by its result.
///
/// `StartBake` inserts an empty baked operator. In its first evaluation that captures the strands and posts a core
/// message, upon which `EndBake` removes the operators before it.
class BakeableInterface {
public:
    /// The button of the description "OBakeableInterface", which modifiers include in theirs.
    static constexpr int BakeButton = 11001;

    /// False, with nothing changed, for an object that is no operator or has no output.
    static bool StartBake(BaseObject* op, BaseDocument* doc);
    /// Removes the operators before a baked one, as one undo step. For the main thread.
    static void EndBake(BaseObject* baked, BaseDocument* doc);
    /// Invalidates the operators before an object.
    static void InvalidateBakedOperators(const BaseObject* baked);
};

bool RegisterOBakeableInterface();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
