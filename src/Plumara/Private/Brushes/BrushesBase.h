#pragma once

#include <array>
#include <string>
#include <vector>

#include "NativeTools/Span.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Plumara/Private/Brushes/ModifierButtons.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Core {
class IDrawable;
}

namespace Quorvel::Plumara {
class IHair;
}

namespace Quorvel::Plumara::Brushes {

/// A brush stroke over guides: what every brush shares.
///
/// At the press the brush announces what it will change, picks the strands under it, weights their vertices and fixes
/// its frame and depth; each drag step picks and weights again and turns the cursor's move into a world-space drag on
/// the brush plane, which the brush applies; the release commits, so that the editor records one delta.
///
/// In screen mode the brush is a region of the view around the cursor; in surface mode it is a disc on the
/// distribution mesh, with a world-space radius. With mirroring every pick, weight and outline is done again with the
/// reflection, into a second list that the brushes edit with the mirrored change.
class Base {
public:
    using ModifierButtons = Brushes::ModifierButtons;

    /// A segment's wanted direction at a point of the brush frame, for `TransformGuides`; the sign is the drag's.
    using TargetFunction = Vector3f (*)(const Vector3f& point, float sign);

    static constexpr int OutlinePointCount = 24;

    explicit Base(Parameters& parameters);
    virtual ~Base();
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;

    /// The brush's cursor from the tool's provider; none without one.
    virtual CursorHandle GetCursor() const { return nullptr; }

    /// Weights the vertices of both lists into the editor; the point of the main list nearest the brush centre.
    virtual Vector3f AssignWeights(bool crossing);

    virtual std::wstring GetBrushName() const = 0;
    virtual std::wstring GetUndoText() { return L"Pl: Brush edit"; }

    /// Starts a stroke.
    virtual bool PreCompute(const Vector2f& cursor);
    /// Follows the hovering cursor: the placement, frame and size of the brush.
    virtual void CursorMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons);
    /// The part of a drag step that every brush runs first: picks again unless the press's pick is kept.
    virtual void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons);
    /// Ends a stroke: commits what it changed.
    virtual void PostCompute();

    /// Picks the strands under the brush, and those under its mirror. False without an editor.
    virtual bool UpdateAffectList(const Vector2f& previous, const Vector2f& current, bool ignoreSelection);

    /// The world position of the picked point that projects nearest the cursor, without weighting.
    virtual Vector3f GetStrandPointClosestToBrushCenterInWorldSpace();

    /// Follows the radius of the parameters, at once with `force`.
    void UpdateBrushSize(bool force);
    /// Lays out the outlines for this brush's size. They are shared by all brushes.
    void UpdateDisplayedBrushShape() const;

    int GetNumAffected() const { return static_cast<int>(affected_.size()); }
    int GetAffected(unsigned index) const { return affected_.at(index); }
    void ClearAffectList() { affected_.clear(); }
    const std::vector<int>& GetAffectedStrands() const { return affected_; }
    const std::vector<int>& GetMirrorAffectedStrands() const { return mirrorAffected_; }

    void BeginMoveChange() const;
    void EndMoveChange() const;
    bool GetLockBrushOnMouseDown() const { return lockBrushOnMouseDown_; }
    bool IsSurfaceMode() const { return surfaceMode_; }
    const Xform3f& GetBrushToWorldTransform() const { return brushToWorld_; }
    float GetBrushDepth() const { return brushDepth_; }
    float GetRadius() const { return radius_; }

    /// Lays the brush on the mesh under the cursor. False when the cursor misses the mesh.
    bool ComputeBrushToWorldTransformFromSurface(const Vector2f& cursor);
    /// The world-space move between the points where the rays through the two pixels meet the brush plane.
    Vector3f GetBrushDirectionVector(const Vector2f& previous, const Vector2f& current) const;

    /// The strands with a point strictly within the radius of the brush centre, by distance in space.
    bool UpdateSurfaceBrushAffectList(bool ignoreSelection, const Xform3f& viewToWorld, const Xform3f& brushToWorld,
                                      std::vector<int>& list, std::vector<bool>& flags) const;
    /// The strands whose projection the brush region or the line stroke covers, and those of the mirror.
    bool UpdateScreenSpaceAffectList(const Vector2f& previous, const Vector2f& current, bool ignoreSelection);
    void UpdateAffectedByMirrorStrandIndices(const Vector2f& previous, const Vector2f& current, bool selectedOnly);
    /// Every visible, unfrozen strand, or every such selected one, into both lists.
    bool UpdateAffectListAllOrSelected(bool selectedOnly);

    /// One weight pass over a list into the editor; the world position of the vertex nearest the brush centre, and
    /// in `found` whether there was one.
    Vector3f AssignWeights(bool crossing, const Xform3f& worldToView, IHair& hair, Span<const int> strands,
                           bool* found = nullptr) const;

    /// Bends the strands along a world-space drag, point by point as their weights say.
    void MoveGuides(const Vector3f& direction, float factor, const Xform3f& frame, Span<const int> strands) const;
    /// Through the guide control points, which may keep lengths and tidy the shape.
    void DoMoveGuides(const Vector3f& direction, float factor, const Xform3f& frame, Span<const int> strands) const;
    /// Within the plane of the frame: each segment keeps its length in the plane and its rise out of it.
    void DoMoveGuidesOld(const Vector3f& direction, float factor, const Xform3f& frame, Span<const int> strands) const;
    /// Turns each segment about the frame's z axis towards the direction that `target` gives; lengths and polar angles
    /// stay.
    void TransformGuides(const Vector2f& previous, const Vector2f& current, Span<const int> strands,
                         const Xform3f& frame, TargetFunction target) const;
    void ResampleGuides(Span<const int> strands) const;
    /// Restores lengths and resamples every strand that the stroke picked, on either side of the mirror.
    void PostProcessAffectedStrands(bool resample, bool preserveLength, bool preserveSegmentLength) const;

    /// The outline, its mirror and a caption.
    void DrawBrush(Core::IDrawable& drawable) const;
    /// The outline in a frame: in space, or on the screen at the cursor.
    void DrawBrush(Core::IDrawable& drawable, const Xform3f& frame, bool in3d) const;
    /// The outline on the brush plane in space, with a stick along its normal.
    void DrawBrushInSpace(Core::IDrawable& drawable, const Xform3f& frame) const;
    /// The outline on the screen at the cursor, or rings that show the falloff.
    void DrawBrushOnScreen(Core::IDrawable& drawable, const Vector3f& color) const;
    static void DrawCircularBrush(Core::IDrawable& drawable, const Vector2f& center, float scale);
    static void DrawSquareBrush(Core::IDrawable& drawable, const Vector2f& center, float scale);
    static void DrawLineBrush(Core::IDrawable& drawable, const Vector2f& center, float scale);

    // The outlines of the last sized brush, relative to its centre.

    static inline std::array<Vector2f, OutlinePointCount> BrushCirclePoints_{};
    static inline std::array<Vector3f, OutlinePointCount> BrushCirclePointsIn3d_{};
    /// The four corners come first; the rest stay zero.
    static inline std::array<Vector2f, OutlinePointCount> BrushSquarePoints_{};
    static inline std::array<Vector3f, OutlinePointCount> BrushSquarePointsIn3d_{};

    // The line stroke in progress, in pixels, shared by the brushes that know the line shape.

    static inline bool BrushLineActive = false;
    static inline Vector2f BrushLinePointStart{};
    static inline Vector2f BrushLinePointEnd{};
    static inline ModifierButtons BrushLineModifierButtons = NoButtons;

protected:
    /// What a stroke announces to the editor: the first four of its components.
    struct ChangedComponents {
        bool shape = true;
        bool roots = true;
        bool selection = false;
        bool channels = false;

        bool Any() const { return shape || roots || selection || channels; }
    };

    IGuidesEditor* Editor() const { return parameters_.GuidesEditor; }
    /// The tool's cursor of that number; none without a provider.
    CursorHandle AskCursor(int number) const {
        return parameters_.CursorProvider ? (*parameters_.CursorProvider)(number) : nullptr;
    }
    /// Ends a stroke that changed nothing worth keeping: the guides are restored and the editor stops tracking,
    /// without a commit.
    void AbandonStroke() const;
    /// Moves the main list along a drag in the brush frame, and the mirrored list along the mirrored drag.
    void MoveBothSides(const Vector3f& drag, float amount) const;
    const IView3d& View() const { return parameters_.Get3dView(); }
    Xform3f GetObjectToWorld() const;
    /// The soft-selection weight of a strand when only selected strands are affected, else 1.
    float GetSelectionFactor(const IHair& guides, int strand) const;
    /// The drag amount of the combing and shaping brushes: a fifth of the pixels, bounded on the screen.
    float GetDragAmount(const Vector2f& a, const Vector2f& b) const;
    /// The pixels of a drag as an amount: a fifth of them.
    static float ToDragAmount(float pixels);
    /// An amount as a drag off the surface moves: a fifth of it, and at most 1.
    static float ScaleOffSurface(float amount);
    /// The share of the strength that the turning and painting brushes give a strand.
    float GetStrandShare() const;
    /// Starts a line stroke at the cursor when the shape is a line; true when it is.
    bool BeginLineStroke(const Vector2f& cursor) const;
    /// Moves the end of a line stroke to the cursor when the shape is a line, which is applied only at the release;
    /// true when it is. The second form also keeps the buttons held, for the release.
    bool MoveLineStroke(const Vector2f& cursor) const;
    bool MoveLineStroke(const Vector2f& cursor, ModifierButtons buttons) const;
    /// What a press does before it places the brush frame: both sides' flags start afresh, tracking begins, the guides
    /// between the two positions are picked and weighed, and the brush is anchored at the nearest of their points.
    /// A line stroke that is applied at its release picks this way over the whole line.
    void PickAndAnchor(const Vector2f& from, const Vector2f& to);
    bool IsLineShape() const { return parameters_.GetShape() == Parameters::Line; }
    /// The frame through the anchor that faces the viewer.
    Xform3f GetScreenPlaneFrame(const Vector3f& position) const;
    float GetDistanceFromEye(const Vector3f& point) const;
    /// The bounds of the guides' points in object space, as they are now: the cached bounds may be stale.
    static Box3f GetObjectBounds(const IHair& guides);

    bool surfaceMode_ = false;
    bool surfaceModeAllowed_ = true;
    bool surfaceModeByModifierAllowed_ = true;
    Xform3f brushToWorld_ = Xform3f::Identity();
    Parameters& parameters_;
    float brushDepth_ = -1;
    bool includeRoot_ = false;
    bool lockBrushOnMouseDown_ = false;
    ChangedComponents changedComponents_;
    std::vector<int> affected_;
    std::vector<int> mirrorAffected_;
    Vector3f anchorPoint_;
    std::vector<bool> affectedFlags_;
    std::vector<bool> mirrorAffectedFlags_;
    float cachedRadius_ = 0;
    /// The depth that the surface brush's width was measured at; -1 for a width in pixels.
    float cachedDepth_ = -1;
    float radius_ = 0;
    float height_ = 0;
    Vector2f mirrorCursor_;

private:
    /// The screen pick of the brush's shape, in a view placed by `viewToWorld`, appended to `list`.
    void PickOnScreen(const Vector2f& previous, const Vector2f& current, const Xform3f& viewToWorld, bool selectedOnly,
                      std::vector<int>& list) const;
};

}  // namespace Quorvel::Plumara::Brushes
