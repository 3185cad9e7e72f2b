#pragma once

namespace Quorvel::Plumara {

/// A guide that has changed since hair was last generated from it.
struct GuideChangeField {
    int guideIndex = -1;
};

}  // namespace Quorvel::Plumara
