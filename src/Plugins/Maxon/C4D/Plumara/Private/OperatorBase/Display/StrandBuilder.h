#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/IStrandBuilder.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandSnapshot.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/StrandVertexBuffer.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Draws an operator's output and turns it into the host's curves. What it derives from an output is made on first
/// use, and kept until the operator has a new one.
class StrandBuilder {
public:
    /// What the strands are shown as.
    enum class Kind { Guides, Hair };

    explicit StrandBuilder(IStrandBuilder& owner) : owner_(owner) {}
    StrandBuilder(const StrandBuilder&) = delete;
    /// Takes over the other's strands, and keeps its own owner and buffers.
    StrandBuilder& operator=(const StrandBuilder& other);

    /// Releases what the host keeps for drawing.
    void Free(const BaseObject* op);

    /// Draws what the owner's flags ask for, in the hair object's space. Guides that are being edited lie on top.
    bool Draw(BaseObject* op, BaseDraw* view, Kind kind, bool isEditing);
    /// For when the owner's current channel is another one.
    void InvalidateChannelData() { colors_.reset(); }

    /// Takes the owner's output if that is new; false when it is not.
    bool CacheStrands();
    /// The bounds of the strands that show.
    const Geometry::Box3f& GetBoundingBox();
    /// The root of a strand; false when there is no such strand or it is hidden.
    bool GetStrandPivot(unsigned strand, Vector& point);
    /// False when the owner gave the strand no colour of its own.
    bool GetCustomStrandColor(int strand, Vector32& color) const;

    /// Makes one spline with a segment for each strand, unless the owner builds a mesh.
    void MakeObject();
    /// Copies that spline; the destination keeps its name.
    bool CopyAsSpline(SplineObject* destination);
    bool CopyAsLine(LineObject* destination);
    /// Lets the spline go once its polylines are made, for an owner whose output is those alone; a later copy as a
    /// spline makes it again of the same strands.
    void ReleaseSpline();

private:
    /// What the colours depend on, besides the strands.
    struct ColorScheme {
        int flags = 0;
        Kind kind = Kind::Hair;
        bool isStackEdited = false;

        bool operator==(const ColorScheme&) const = default;
    };

    struct Colors {
        ColorScheme scheme;
        std::vector<Vector32> strands;
        /// Empty unless a per-vertex channel is shown.
        std::vector<Vector32> vertices;
    };

    /// The control points of the strands that can be edited, and what they move.
    struct Handles {
        std::vector<Geometry::Vector3f> controlPoints;
        std::vector<VertexRun> influencedParts;
        std::vector<VertexRun> influenceEnds;
    };

    void SetStrands(std::shared_ptr<const StrandSnapshot> strands);
    const Colors& ValidateColors(const ColorScheme& scheme);
    const Handles& ValidateControlPoints();
    void GenerateSingleSpline();

    void DrawStrands(BaseObject* op, BaseDraw& view, Kind kind, int flags);
    void DrawLines(const BaseObject* op, BaseDraw& view, StrandBuffer::BufferId id, const StrandDrawing& drawing);
    void DrawMarkers(const BaseObject* op, BaseDraw& view, int flags);
    void DrawBounds(BaseDraw& view);

    IStrandBuilder& owner_;

    std::shared_ptr<const StrandSnapshot> strands_ = std::make_shared<StrandSnapshot>();
    std::vector<int> customColorIndices_;
    std::vector<Vector32> customColors_;

    std::optional<Colors> colors_;
    std::optional<Handles> handles_;
    std::optional<Geometry::Box3f> bounds_;

    std::shared_ptr<const SplineObject> spline_;
    std::shared_ptr<const LineObject> line_;
    /// The type that the spline and its polylines were made with.
    SPLINETYPE splineType_ = SPLINETYPE::LINEAR;
    /// The spline, or its polylines where the spline was let go, are those of the strands held.
    bool isSplineValid_ = false;

    /// By their ids.
    std::array<StrandVertexBuffer, 7> buffers_{
        StrandVertexBuffer(StrandBuffer::Strands),       StrandVertexBuffer(StrandBuffer::InfluencedParts),
        StrandVertexBuffer(StrandBuffer::SelectedRoots), StrandVertexBuffer(StrandBuffer::AllVertices),
        StrandVertexBuffer(StrandBuffer::SelectedTips),  StrandVertexBuffer(StrandBuffer::InfluenceEnds),
        StrandVertexBuffer(StrandBuffer::ControlPoints)};
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
