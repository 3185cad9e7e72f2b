/*
 * Cuts the vertices of a draw call into the runs that ForEachStrip visits and GetStrips copies.
 */
#include "Platform/Host/View/DrawCall.h"

namespace Host {

void DrawCall::ForEachStrip(const std::function<void(std::span<const GlVertex>)>& visit) const {
    if (!indices) {
        if (vertices->size() > firstVertex) visit(std::span(*vertices).subspan(firstVertex));
        return;
    }
    std::vector<GlVertex> strip;
    // The visitor gets a view of a vector that is reused, so it must copy what it wants to keep.
    const auto finishStrip = [&] {
        if (!strip.empty()) visit(strip);
        strip.clear();
    };
    for (const std::uint32_t index : *indices) {
        // The indices 1 2 0 3 4 give the strips 1 2 and 3 4, so no index can reach vertex 0.
        if (index > 0 && index < vertices->size())
            strip.push_back((*vertices)[index]);
        else
            finishStrip();
    }
    finishStrip();
}

std::vector<std::vector<GlVertex>> DrawCall::GetStrips() const {
    std::vector<std::vector<GlVertex>> strips;
    ForEachStrip([&](std::span<const GlVertex> strip) { strips.emplace_back(strip.begin(), strip.end()); });
    return strips;
}

}  // namespace Host
