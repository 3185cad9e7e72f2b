#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Testing {

/// Gives a host's hair or guides all that a test hair has, and a new stamp.
inline void Fill(Plugins::Maxon::C4D::Plumara::Hair& hair, const TestHair& strands) {
    hair.CommonHairSA::CopyFrom(strands);
    hair.SetDirty();
}

}  // namespace Quorvel::Testing
