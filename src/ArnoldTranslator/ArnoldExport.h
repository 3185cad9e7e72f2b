#pragma once

#include "Platform/Arnold/Renderer/AtNode.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

/// Writes the strands of a hair into a "curves" node, with one motion key. It knows nothing of the host.
///
/// Every strand becomes a curve, or the export throws: a strand of fewer than two points, or one outside the hair's
/// points, cannot be handed over. "curve_id" holds the strands' indices.
class ArnoldExport {
public:
    enum Basis { Linear, CatmullRom };
    enum Mode { Ribbon, Thick, Oriented };

    virtual ~ArnoldExport() = default;

    /// Sets the node's settings, and gives it arrays with the hair's topology. An unknown mode means ribbons.
    void Export(AtNode* node, const IHair& hair, Basis basis, float minimumPixelWidth, int mode) const;

    /// Fills in the points, radii and orientations. Steps beyond the one key are skipped. The mesh may be null.
    void ExportMotionData(AtNode* node, const IHair& hair, const IPolygonMeshSA* mesh, int step, float scale) const;

protected:
    /// A position in the renderer's space. Orientations follow it unscaled, so it may scale and mirror axes only.
    virtual AtVector PlumaraVector2Ai(const Vector3f& point, float scale) const {
        return {point.x() * scale, point.y() * scale, point.z() * scale};
    }
};

}  // namespace Quorvel::Plumara
