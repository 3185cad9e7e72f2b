#pragma once

#include <vector>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Objects/SplineObject.h"

namespace Quorvel::Plumara {
class GuideControlPointsData;
class IHair;
}  // namespace Quorvel::Plumara

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// What a `StrandBuilder` asks its operator about the strands to draw or convert.
class IStrandBuilder {
public:
    enum DrawFlag {
        DrawStrands = 0x1,
        /// Selected strands stand out. It gives way to `DrawInfluence`.
        DrawSelection = 0x2,
        /// The parts of the selected strands that their control points move.
        DrawInfluence = 0x4,
        DrawVertices = 0x8,
        DrawSelectedRoots = 0x10,
        DrawSelectedTips = 0x20,
        DrawControlPoints = 0x40,
        /// Strands go from black to white with the current channel's values.
        DrawChannel = 0x80,
        DrawBoundingBox = 0x100,
        /// The operator is being edited: the scene hook draws it on top, and hair takes the editing colour.
        DrawEditing = 0x200,
    };

    virtual ~IStrandBuilder() = default;

    virtual BaseObject* GetOperatorBaseObject() = 0;

    // The output once each time that there is a new one, and otherwise null. It lives in `holder`.
    virtual const Quorvel::Plumara::IHair* GetMeshHairIfDirty(GeData& holder) = 0;
    virtual const Quorvel::Plumara::IHair* GetSplineHairIfDirty(GeData& holder) = 0;

    /// A set of `DrawFlag`s.
    virtual int GetHairDrawFlags() { return DrawStrands; }
    virtual SPLINETYPE GetSplineType() { return SPLINETYPE::LINEAR; }
    /// Whether the output is turned into a mesh instead of splines.
    virtual bool IsMesh() { return false; }
    /// In pixels.
    virtual double GetStrandWidth() const { return 1; }
    virtual const Quorvel::Plumara::GuideControlPointsData* GetControlPoints() { return nullptr; }

    /// A palette, and for each strand an index into it or a negative one; false when the strands have no own colours.
    virtual bool GetCustomStrandColors(std::vector<int>& /*colorIndices*/, std::vector<Vector32>& /*colors*/) {
        return false;
    }

    /// The values of the channel that `DrawChannel` shows, one a strand or one a vertex.
    virtual bool GetCurrentChannelData(std::vector<float>& values, bool& perVertex) {
        values.clear();
        perVertex = false;
        return false;
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
