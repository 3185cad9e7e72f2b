/*
 * Saves a fixed set of a view's draw parameters when constructed and writes them back when
 * destroyed, pairing ids and values by their place in two arrays.
 */
#pragma once

#include <array>

#include "Platform/Host/View/BaseDraw.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Puts a view's line width, point size, depth and alpha settings back when it ends.
class ScopedBaseDrawParameters {
public:
    // The view must not be null and has to outlive this object.
    explicit ScopedBaseDrawParameters(BaseDraw* view) : view_(view) {
        for (std::size_t i = 0; i < Ids.size(); ++i) values_[i] = view_->GetDrawParam(Ids[i]);
    }

    ~ScopedBaseDrawParameters() {
        for (std::size_t i = 0; i < Ids.size(); ++i) view_->SetDrawParam(Ids[i], std::move(values_[i]));
    }

    // A copy would write the saved values back a second time.
    ScopedBaseDrawParameters(const ScopedBaseDrawParameters&) = delete;
    ScopedBaseDrawParameters& operator=(const ScopedBaseDrawParameters&) = delete;

private:
    // An id added here is saved and restored without further changes.
    static constexpr std::array Ids{DRAW_PARAMETER_LINEWIDTH, DRAW_PARAMETER_SETZ, DRAW_PARAMETER_ALPHA_THRESHOLD,
                                    DRAW_PARAMETER_POINTSIZE, DRAW_PARAMETER_USE_Z};

    BaseDraw* view_;
    std::array<GeData, Ids.size()> values_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
