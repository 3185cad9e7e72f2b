#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/RampArrayAttributeFunction.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonObjectWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/IPlumaraSurfaceDragToolUser.h"
#include "Plumara/Private/Operators/Comb/SurfaceComber.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Combs strands along their surface, towards or around sinks, with the engine's `SurfaceComber`.
///
/// The sinks are points on the distribution mesh, each with a direction. The node stores them as one array for each
/// setting; the controls of the selected sink show its elements. The sink tool places them through the
/// `IPlumaraSurfaceDragToolUser` interface, the viewport's handles move them, and the comber is rebuilt from the arrays
/// whenever they change.
class SurfaceCombModifier : public ShapingModifier, public IPlumaraSurfaceDragToolUser {
public:
    enum Parameter {
        StrandGroupPattern = 2002,
        RandomSeed = 2003,
        ApplyToDirection = 2004,
        ApplyToShape = 2005,
        AffectWholeStrand = 2006,
        SlopeMap = 2007,
        SlopeRamp = 2008,
        SlopeChannel = 2009,
        MinimumBend = 2010,
        MaximumBend = 2011,
        Chaos = 2101,
        ChaosMap = 2102,
        ChaosChannel = 2103,
        /// A `SurfaceComber::OrientationType`.
        OrientationType = 2201,
        OrientationMap = 2202,
        UseVectorOrientationMap = 2203,
        OrientationChannel = 2204,
        Detach = 2205,

        SinkCount = 2207,
        /// -1 for none.
        SelectedSink = 2208,
        // The selected sink's settings, which are elements of the arrays below.
        SelectedSinkFace = 2209,
        SelectedSinkCoordinate = 2210,
        /// In the frame of the sink's triangle.
        SelectedSinkDirection = 2211,
        /// A `SinkType`.
        SelectedSinkType = 2212,
        /// A `SinkMirrorType`.
        SelectedSinkMirror = 2213,
        SelectedSinkOverridesSlope = 2214,
        SelectedSinkSlopeRamp = 2215,

        SinkFaces = 2400,
        SinkCoordinates = 2401,
        SinkDirections = 2402,
        SinkTypes = 2403,
        SinkMirrors = 2404,
        SinkOverridesSlope = 2405,
        SinkSlopeRamps = 2406,

        EditSinksButton = 3000,
        LeaveSinkEditingButton = 3001,
        DeleteSinkButton = 3002,
        DetachText = 3005,
        AttachText = 3006,
    };

    SurfaceCombModifier();
    ~SurfaceCombModifier() override;

    /// Also rebuilds the sinks from the arrays.
    void InvalidateOperator(int flags) override;

    /// False, with nothing changed, when no sink is selected.
    bool DeleteSelectedSink();

    // The sink tool. Points are in world space.

    /// A point sink; with the Ctrl qualifier an inward one.
    int SurfaceToolAddComponent(BaseDocument* doc, const Vector& root, const Vector& tip, int qualifier) override;
    /// Places the sink where the root lies on the surface, pointing at the tip; a drag of more than a pixel makes it a
    /// directional one. False, with nothing changed, when the root is not on the surface.
    bool SurfaceToolUpdateComponent(BaseDocument* doc, int sink, const Vector& root, const Vector& tip,
                                    int dragDistance) override;
    void SurfaceToolFinishedComponent(BaseDocument* doc, int sink) override;
    const HostTriangleMeshAccessHandle& GetSurfaceToolMeshAccessHandle() override { return access_; }

    // The host's callbacks

    /// Repairs a scene whose arrays are shorter than its sink count.
    bool Read(GeListNode* node, HyperFile* file, int level) override;
    void Free(GeListNode* node) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    int GetHairDrawFlags() override;

    // Handles: 2k is the root of sink k, and 2k + 1 the tip of a directional one. In SurfaceCombHandles.cpp.

    DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) override;
    /// Also selects the handle's sink. Not with Ctrl held, which places sinks over handles.
    int DetectHandle(BaseObject* op, BaseDraw* view, int x, int y, QUALIFIER qualifier) override;
    /// A root slides over the surface, and its tip follows; a tip moves in the plane of its root's triangle.
    bool MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mousePosition, int handle, QUALIFIER qualifier,
                    BaseDraw* view) override;

protected:
    bool Apply(const Evaluation& evaluation) override;
    void Invalidate(int level) override;
    bool IsParameterEnabled(int id) const override;

private:
    static const ModifierTable& Table();

    void OnCommand(int id);
    bool OpenSurface(const Evaluation& evaluation);
    void ClearSinks();
    /// Gives the comber a sink for each that the arrays hold.
    void RebuildSinks(int faceCount);
    /// Keeps at most one image of a sink.
    void SetSinkMirrorType(int sink, Quorvel::Plumara::SinkMirrorType axis);
    /// The ramp of a sink's own slope; it stays where it is while sinks are added.
    const RampArrayAttributeFunction* GetOverrideSlopeRamp(int sink);
    void SetModulation();

    /// Where each sink's root and tip show in the view last drawn in, in the operator's space. Tips are kept between
    /// 50 and 250 pixels from their roots, so that they can be grabbed at any zoom.
    void ValidateHandlePositions();
    std::optional<Vector> FindFaceNormal(int sink) const;

    struct SinkHandles {
        Vector root, tip;
    };

    Quorvel::Plumara::SurfaceComber comber_;
    /// The output's distribution mesh, on which the tool places sinks, and a handle open on it.
    PolygonObjectWrapper surface_;
    HostTriangleMeshAccessHandle access_ = nullptr;
    /// Whether the comber's sinks are those of the arrays.
    bool areSinksValid_ = false;
    /// One for each sink that has had its own slope; a deque, since the comber holds pointers to them.
    std::deque<RampArrayAttributeFunction> sinkSlopeRamps_;

    /// The output's mesh, for the handles.
    std::shared_ptr<const Geometry::IPolygonMeshSA> mesh_;
    std::vector<SinkHandles> handles_;
    bool areHandlesValid_ = false;
    /// The sink of the handle that a drag has picked, as it was then.
    SinkHandles dragStart_;
    /// The view that the handles were placed for, and its camera then.
    const BaseDraw* view_ = nullptr;
    Matrix viewCamera_;
};

bool RegisterSurfaceCombModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
