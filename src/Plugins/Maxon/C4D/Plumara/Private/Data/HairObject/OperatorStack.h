#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/BaseLink.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// What a hair object knows about its operators: the role that each plays, and how they stood the last time.
/// The stack ends with its first enabled converter; operators after that take no part.
class OperatorStack {
public:
    /// What the stack ends in; the values are stored in scenes.
    enum class Mode { Strands = 0, Curves = 1, Mesh = 2 };

    struct Roles {
        BaseLink selected;
        /// The last operator of the guides stage, while the guides are to be seen.
        BaseLink currentGuides;
        /// The last operator of the hair stage, unless that makes a mesh.
        BaseLink currentStrands;
        /// The converter.
        BaseLink currentGenerator;
        /// The selected operator of each stage, while it is being edited.
        BaseLink editingGuides;
        BaseLink editingHair;
        /// The last operator that gives hair.
        BaseLink output;
        /// The last operator of the hair stage that needs every strand that a render grows
        /// (`PlModifier::NeedsEveryStrand`).
        BaseLink lastNeedingEveryStrand;
    };

    /// Whether an operator of the type starts the guides stage: the guides that later operators take are its own.
    static bool IsGuidesSource(int type);

    /// Walks the hair object's children. When operators have come, gone, moved or been switched, it has the stack
    /// compute again from the first of them on, and answers true.
    bool Update(BaseObject& hairObject);

    const Roles& GetRoles() const { return roles_; }
    Mode GetMode() const { return mode_; }

private:
    struct Entry {
        std::uint64_t objectId;
        bool isEnabled;

        bool operator==(const Entry&) const = default;
    };

    std::vector<Entry> signature_;
    Roles roles_;
    Mode mode_ = Mode::Strands;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
