// The editing modes of the edit-guides modifier, and the transforms of its selection with the host's tools.

#include <algorithm>
#include <cmath>
#include <utility>

#include "Platform/Host/Application/Events.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Plugins/PriorityList.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Conversions.h"
#include "Plugins/Maxon/C4D/HostMath.h"
#include "Plugins/Maxon/C4D/Nodes/Notifications.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonMeshC4D.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Editing/EditGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlumaraCoreMessage.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Editing/ChangedHairComponents.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Geometry::Vector3f;
using Quorvel::Plumara::ChangedHairComponents;
using Quorvel::Plumara::KelvinletType;

namespace {

// Keeps the modifier's editing mode in step with the document's active tool, and carries the
// moves, turns and scales made on the modifier's own axis over to the selected strands. A mode
// change picks a tool, and a selection change or the last execution pass may change the mode in
// return. SetupStrandTransform puts the axis at the centre of the selection. StartTransform then
// opens an undo step and change tracking, the first execution pass calls UpdateTransform while the
// transform is active, and EndTransform commits. Since transformPivot_, lastMatrix_ and lastScale_
// carry over between passes, each step applies only what changed since the one before.
constexpr int MoveTool = 200000088, ScaleTool = 200000089, RotateTool = 200000090;
constexpr int FirstPassPriority = 2999, LastPassPriority = 2147483647;

int GetTool(const BaseDocument* doc) {
    // Without a document the tool reads as 0, which equals none of the host's three transform
    // tools above.
    return doc ? doc->GetAction() : 0;
}

Vector3f ToFloat(const Vector& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace

bool EditGuidesModifier::IsUsingTransformTool() const {
    const int tool = GetTool(Get()->GetDocument());
    return tool == MoveTool || tool == ScaleTool || tool == RotateTool;
}

// Takes the point from the hair object's space to the world, applies the change about
// transformPivot_, and brings it back. With an identity hair matrix, a pivot at x = 10 and a scale
// of 2, a point at x = 12 is 2 from the pivot, becomes 4 from it, and lands at 14.
Vector EditGuidesModifier::TransformPoint(const Vector& point, const Matrix& delta, const Matrix& hair) const {
    return hair.GetInverse() * (transformPivot_ + delta * (hair * point - transformPivot_));
}

// Modes

void EditGuidesModifier::OnModeChanged() {
    BaseDocument* doc = Get()->GetDocument();
    const int mode = GetInt(EditingMode);
    // Without a document there is no tool to switch, so the stored mode falls back to 0 and
    // nothing else is touched.
    if (!doc) {
        if (mode != 0) WriteInt(EditingMode, 0);
        return;
    }
    const int tool = doc->GetAction();
    if (mode == 3 && tool != PluginId::EditGuidesBrushTool) {
        doc->SetAction(PluginId::EditGuidesBrushTool);
        SpecialEventAdd(EVMSG_TOOLCHANGED);
    }
    if (mode == 1 || mode == 2) {
        // The guide planting tool also works within modes 1 and 2, so it stays active instead of
        // being replaced by strand selection.
        if (tool != PluginId::EditGuidesSelectStrandsTool && tool != PluginId::EditGuidesPlantGuideTool) {
            doc->SetAction(PluginId::EditGuidesSelectStrandsTool);
            SpecialEventAdd(EVMSG_TOOLCHANGED);
        }
        // Modes 1 and 2 measure different points, the strand pivots and the control points, so the
        // axis has to be placed anew when the mode changes.
        SetupStrandTransform();
        EventAdd();
    }
    if (mode == 0 && IsSelected(GetObject())) PlumaraCoreMessage::SendMessage(PlumaraCoreMessage::LeaveTool, -1);
    areControlPointsValid_ = false;
    InvalidateOperator(255);
    EventAdd();
}

void EditGuidesModifier::OnSelectionChanged() {
    const bool selected = IsSelected(GetObject());
    // Only a request: the last pass of Execute leaves the mode. Selecting the object again before
    // that pass withdraws it.
    resetMode_ = !selected;
    if (!selected) return;
    const int tool = GetTool(Get()->GetDocument());
    const int mode = GetInt(EditingMode);
    bool changed = false;
    // Here the tool decides the mode, the reverse of OnModeChanged: the brush brings mode 3, and a
    // strand selection tool brings mode 2 unless mode 1 or 2 is already set.
    if (tool == PluginId::EditGuidesBrushTool && mode != 3) {
        Get()->SetParameter(DescID(EditingMode), 3, DESCFLAGS_SET::NONE);
        changed = true;
    } else if ((tool == PluginId::EditGuidesSelectStrandsTool || tool == PluginId::EditGuidesSelectStrandsRectTool) &&
               mode != 1 && mode != 2) {
        Get()->SetParameter(DescID(EditingMode), 2, DESCFLAGS_SET::NONE);
        changed = true;
    }
    if (changed) InvalidateStrandSelection();
}

bool EditGuidesModifier::AddToExecution(BaseObject* op, PriorityList* list) {
    if (!list) return false;
    // Execute tells its two passes apart by these priorities: this one applies the transform, and
    // the other, at the largest int, does the mode upkeep.
    list->Add(op, FirstPassPriority, EXECUTIONFLAGS::NONE);
    list->Add(op, LastPassPriority, EXECUTIONFLAGS::EXPRESSION);
    return true;
}

EXECUTIONRESULT EditGuidesModifier::Execute(BaseObject* op, BaseDocument* doc, BaseThread*, int priority,
                                            EXECUTIONFLAGS flags) {
    if (!HasAny(flags, EXECUTIONFLAGS::EXPRESSION)) return EXECUTIONRESULT::OK;
    if (priority == LastPassPriority) {
        // As a parameter change, so that leaving the mode lets go of its tool and shows the strands as they are.
        const auto leaveMode = [&] { Get()->SetParameter(DescID(EditingMode), 0, DESCFLAGS_SET::NONE); };
        // A pending reset comes before the tool check, and its flag is cleared first so that one
        // deselection leaves the mode once. Without a reset, mode 3 lasts only as long as the
        // brush is the active tool.
        if (resetMode_) {
            resetMode_ = false;
            leaveMode();
        } else if (GetInt(EditingMode) == 3 && GetTool(doc) != PluginId::EditGuidesBrushTool) {
            leaveMode();
        }
        // Registered for the object's own selection bit; Free takes the notification back.
        AddEventNotification(op, op, NOTIFY_EVENT::SELECTIONBIT);
        return EXECUTIONRESULT::OK;
    }
    const bool usesTool = IsUsingTransformTool();
    // Acts only when a host transform tool is taken up or put down, so the axis is centred on the
    // selection at the switch and not pulled back there on every pass.
    if (usesTool != isHostTransformTool_) {
        SetupStrandTransform();
        isHostTransformTool_ = usesTool;
    }
    if (isTransformActive_) UpdateTransform(op, doc);
    return EXECUTIONRESULT::OK;
}

void EditGuidesModifier::Free(GeListNode* node) {
    // The notification goes before the base class frees the node, while the object can still be
    // called.
    if (auto* op = static_cast<BaseList2D*>(node)) op->RemoveEventNotification(op, NOTIFY_EVENT::SELECTIONBIT);
    TableModifier::Free(node);
}

// The axis and the transform

void EditGuidesModifier::SetupStrandTransform() {
    // Centres the axis on the box around the selected strands' points and stores that place, in
    // world space, as transformPivot_. Mode 1 measures strand pivots and mode 2 control points; in
    // other modes no point is found.
    BaseObject* op = GetObject();
    const auto& ids = selectionStatus_.GetStrandIds();
    if (ids.empty()) {
        op->SetMl(Matrix());
        return;
    }
    const int mode = GetInt(EditingMode);
    bool hasPoint = false;
    Vector minimum, maximum;
    const auto widen = [&](const Vector& p) {
        // Both corners start from the first point, so a single point keeps its own place as the
        // centre: x = 5 gives a box from 4 to 6 and a centre of 5.
        if (!hasPoint) {
            // The first point opens the box by 1 on every side.
            minimum = p - Vector(1, 1, 1);
            maximum = p + Vector(1, 1, 1);
            hasPoint = true;
            return;
        }
        minimum = Vector(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
        maximum = Vector(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
    };
    // The roots' box is taken along the axes of their mesh, so that the roots turn and scale about the same place
    // whichever object the hair object follows.
    const Matrix meshToObject = mode == 1 ? GetMeshToObjectTransform() : Matrix();
    const Matrix objectToMesh = meshToObject.GetInverse();
    const auto& controlPoints = std::as_const(controlPoints_).GetControlPointPositions();
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
        // The index runs over all strand ids, because control points and strand pivots are looked
        // up by a strand's position, not by its id.
        if (!selectionStatus_.GetSelectedStrandIds().contains(ids[i])) continue;
        // There may be fewer control points than strands; a strand without one adds nothing to the
        // box.
        if (mode == 2 && i < static_cast<int>(controlPoints.size())) {
            const Vector3f& c = controlPoints[i];
            widen(Vector(c.x(), c.y(), c.z()));
        } else if (Vector pivot; mode == 1 && GetStrandBuilder().GetStrandPivot(i, pivot)) {
            widen(meshToObject == Matrix() ? pivot : objectToMesh * pivot);
        }
    }
    // When no point was measured the centre is the origin, which puts the pivot at the hair
    // object's own origin.
    Vector centre = hasPoint ? (minimum + maximum) / 2 : Vector();
    // In mode 1 the box was measured in the mesh's space, so its centre must return to object
    // space before the hair object's matrix takes it to the world.
    if (mode == 1 && meshToObject != Matrix()) centre = meshToObject * centre;
    transformPivot_ = GetHairObjectMatrix() * centre;
    // The axis gets a position only; any turn or scale it had is dropped.
    op->SetMg(MatrixMove(transformPivot_));
}

// Begins a transform, and refuses without a document or outside modes 1 and 2 before anything has
// changed. A call that gives true needs a matching EndTransform, which closes the undo step and
// the tracking opened here.
bool EditGuidesModifier::StartTransform(BaseObject* op, BaseDocument* doc) {
    const int mode = GetInt(EditingMode);
    if (!doc || (mode != 1 && mode != 2)) return false;
    // The starting point for TakeTransformChange: the first step is measured from this matrix and
    // from a scale of 1.
    lastMatrix_ = op->GetMg();
    lastScale_ = Vector(1, 1, 1);
    // The parameter and lastScale_ are reset together; if they differed, the first step would read
    // the difference as a scale by the user.
    Get()->GetDataInstance()->SetVector(TransformScale, lastScale_);
    PlumaraCoreMessage::SendMessageWithBaseLink(PlumaraCoreMessage::SelectObject, op);
    doc->StartUndo();
    // The host records the state at this call, so it has to come before the first edit.
    doc->AddUndo(UNDOTYPE::CHANGE, op);
    GetGuidesEditor().BeginTrackingChanges({.shape = true, .roots = true, .strandRotations = true});
    isTransformActive_ = true;
    return true;
}

bool EditGuidesModifier::EndTransform(BaseDocument* doc) {
    // Without a transform under way there is no undo step to close and nothing to commit.
    if (!isTransformActive_) return false;
    // Committed while the undo step from StartTransform is still open.
    GetGuidesEditor().CommitChanges();
    if (doc) doc->EndUndo();
    isTransformActive_ = false;
    InvalidateStrandSelection();
    EventAdd();
    return true;
}

// Chooses the kind of elastic deformation from the host's tool: turning gives a twist, scaling a
// scale, and any other tool a grab. With the pinch option on, turning and scaling both become a
// pinch with a matrix of their own.
void EditGuidesModifier::SetUpElasticTransform(const Geometry::Xform3f& change) {
    auto& kelvinlet = controlPoints_.kelvinlet_;
    kelvinlet.useMultiscale_ = GetBool(Multiscale);
    kelvinlet.SetPoissonRatio(GetFloat(PoissonRatio));
    kelvinlet.integration_ = GetBool(RungeKutta) ? kelvinlet.RK4 : kelvinlet.Euler;
    const bool pinch = GetBool(PinchTransforms);
    const Vector3f axes[] = {change.column(0), change.column(1), change.column(2)};
    switch (GetTool(Get()->GetDocument())) {
        case RotateTool: {
            Geometry::Matrix3f rotation;
            // Normalising the columns removes the scale, leaving only the turn.
            for (int k = 0; k < 3; ++k) rotation.setColumn(k, axes[k].normalized());
            if (pinch) {
                kelvinlet.type_ = KelvinletType::Pinch;
                kelvinlet.SetPinchMatrix<3>(rotation);
                break;
            }
            // The quaternion of the turn, by the trace.
            const auto r = [&](int row, int column) { return rotation(row, column); };
            float w, x, y, z;
            const float trace = r(0, 0) + r(1, 1) + r(2, 2);
            // The trace formula divides by s, which shrinks to nothing near a half turn, so it is
            // used only for a positive trace. A quarter turn about Z has trace 1, so s is 2.83, w
            // and z are both 0.71, and the angle comes out as 90 degrees.
            if (trace > 0) {
                const float s = std::sqrt(trace + 1) * 2;
                w = s / 4, x = (r(2, 1) - r(1, 2)) / s, y = (r(0, 2) - r(2, 0)) / s, z = (r(1, 0) - r(0, 1)) / s;
            } else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2)) {
                // The remaining cases build on the largest diagonal element, which keeps s well
                // away from zero. A half turn about X has the diagonal (1, -1, -1), so s is 4, x
                // is 1 and w is 0.
                const float s = std::sqrt(1 + r(0, 0) - r(1, 1) - r(2, 2)) * 2;
                w = (r(2, 1) - r(1, 2)) / s, x = s / 4, y = (r(0, 1) + r(1, 0)) / s, z = (r(0, 2) + r(2, 0)) / s;
            } else if (r(1, 1) > r(2, 2)) {
                const float s = std::sqrt(1 + r(1, 1) - r(0, 0) - r(2, 2)) * 2;
                w = (r(0, 2) - r(2, 0)) / s, x = (r(0, 1) + r(1, 0)) / s, y = s / 4, z = (r(1, 2) + r(2, 1)) / s;
            } else {
                const float s = std::sqrt(1 + r(2, 2) - r(0, 0) - r(1, 1)) * 2;
                w = (r(1, 0) - r(0, 1)) / s, x = (r(0, 2) + r(2, 0)) / s, y = (r(1, 2) + r(2, 1)) / s, z = s / 4;
            }
            const float length = std::sqrt(w * w + x * x + y * y + z * z);
            // Rounding can push the ratio just past 1, where acos gives NaN; the clamp prevents
            // that.
            const float angle = length < 1e-5f ? 0.0f : 2 * std::acos(std::clamp(w / length, -1.0f, 1.0f));
            // The X axis for a turn without an axis.
            const Vector3f axis = Vector3f(x, y, z).normalized();
            kelvinlet.type_ = KelvinletType::Twist;
            // The vector's length carries the angle, in radians, and its direction the axis.
            kelvinlet.twistAxis_ = axis * angle;
            break;
        }
        case ScaleTool: {
            Vector3f lengths(axes[0].length(), axes[1].length(), axes[2].length());
            const float mean = (lengths.x() + lengths.y() + lengths.z()) / 3;
            // Column lengths (2, 1, 1) become (1, 0, 0) with pinch, and about (0.67, -0.33, -0.33)
            // without, where the mean is 1.33.
            lengths -= pinch ? Vector3f(1, 1, 1) : Vector3f(mean, mean, mean);
            kelvinlet.type_ = pinch ? KelvinletType::Pinch : KelvinletType::Scale;
            Geometry::Matrix3f diagonal = Geometry::Matrix3f::Zero();
            for (int k = 0; k < 3; ++k) diagonal(k, k) = lengths[k];
            kelvinlet.SetPinchMatrix<3>(diagonal);
            break;
        }
        default: kelvinlet.type_ = KelvinletType::Grab; break;
    }
}

void EditGuidesModifier::UpdateTransform(BaseObject* op, BaseDocument* doc) {
    // Returning before TakeTransformChange leaves the last matrix and scale as they were.
    if (!op || !doc || selectionStatus_.GetSelectedStrandIds().empty()) return;
    const Matrix axis = op->GetMg();
    // Call this once per step: it also moves the reference forward, so a second call would find no
    // change.
    const Matrix delta = TakeTransformChange(axis);
    const Geometry::Xform3f change = GetCommonValue(delta);
    if (GetBool(Elastic)) SetUpElasticTransform(change);

    const int mode = GetInt(EditingMode);
    if (mode != 1 && mode != 2) return;
    C4DGuidesEditor& editor = GetGuidesEditor();
    // A cast to a reference throws std::bad_cast when the guides are of another type, so no null
    // check follows.
    auto& guides = dynamic_cast<Hair&>(editor.GetEditableGuides());
    const std::vector<int> selected = GetSelectedIndices(guides);
    if (mode == 1)
        TransformSelectedRoots(editor, guides, selected, delta, change);
    else
        TransformSelectedControlPoints(editor, guides, selected, delta);
    SetCachedGuides(&guides);
    EventAdd();
    // Set last, because the transforms above turn and scale about the pivot where this step began.
    transformPivot_ = axis.off;
}

Matrix EditGuidesModifier::TakeTransformChange(const Matrix& axis) {
    // The scale tool changes the scale parameter, not the axis: its change is a pure scale.
    const Vector scale = Get()->GetDataInstance()->GetVector(TransformScale);
    // The scale's increase is added to 1: going from 1.2 to 1.5 gives a factor of 1.3 for this
    // step. When the scale has changed, the axis is not compared.
    const Matrix delta = scale != lastScale_ ? MatrixScale(scale - lastScale_ + Vector(1, 1, 1))
                                             : GetMatrixDifference(lastMatrix_, axis);
    lastMatrix_ = axis;
    lastScale_ = scale;
    return delta;
}

// Gives strand indices in ascending order, which lets the loops over control points stop at the
// first index past the end.
std::vector<int> EditGuidesModifier::GetSelectedIndices(const IHair& guides) const {
    const auto& selected = selectionStatus_.GetSelectedStrandIds();
    const auto ids = guides.ReadStrandIds();
    std::vector<int> indices;
    for (int i = 0; i < guides.GetStrandCount(); ++i) {
        // Guides without stored ids use each strand's index as its id.
        const auto id = guides.HasStrandIds() ? ids[i] : static_cast<Quorvel::Plumara::StrandId>(i);
        if (selected.contains(id)) indices.push_back(i);
    }
    return indices;
}

void EditGuidesModifier::TransformSelectedRoots(C4DGuidesEditor& editor, Hair& guides, const std::vector<int>& selected,
                                                const Matrix& delta, const Geometry::Xform3f& change) {
    // With the surface option off, each strand is transformed by the editor and the mesh is not
    // consulted.
    if (!GetBool(MoveRootsOnSurface)) {
        for (const int i : selected) editor.TransformStrand(i, change, false);
        return;
    }
    const HostTriangleMeshAccessHandle handle = guides.GetDistributionMesh();
    if (!IsBeingEdited(handle)) {
        PlPrintf("EditGuidesModifier::TransformUsing() distibutionMeshHandle is null");
        return;
    }
    // Each root goes where the surface is closest to its transformed place, which the mesh finds in its own space.
    const Matrix hair = GetHairObjectMatrix();
    const Matrix meshToObject = GetMeshToObjectTransform();
    const PolygonMeshC4D mesh(handle);
    for (const int i : selected) {
        const Vector3f root = guides.GetStrandPoints(i, IHair::Object).front();
        Vector target = TransformPoint(Vector(root.x(), root.y(), root.z()), delta, hair);
        // TransformPoint answers in the hair object's space, so the target still has to go into
        // the mesh's space for the search.
        if (meshToObject != Matrix()) target = meshToObject.GetInverse() * target;
        Vector weights;
        int triangle = 0;
        // A root for which no closest point is found stays where it is, and the others still move.
        if (!handle->GetClosestPoint(target, weights, triangle)) continue;
        editor.MoveStrandRoot(i, {triangle, ToFloat(weights)}, &mesh);
    }
}

Vector3f EditGuidesModifier::SetUpElasticRadius(const std::vector<int>& selected) {
    // The centre of the selected control points, and a radius that reaches about as far as they move their strands.
    const std::vector<Vector3f>& points = std::as_const(controlPoints_).GetControlPointPositions();
    Vector3f centre = Vector3f::Zero();
    float squared = 0;
    int count = 0;
    for (const int i : selected) {
        // The indices ascend, so every later one would be out of range too.
        if (i >= static_cast<int>(points.size())) break;
        centre += points[i];
        const auto range = controlPoints_.GetInfluencePoints(i);
        squared += (range.first - points[i]).lengthSquared() + (range.last - points[i]).lengthSquared();
        ++count;
    }
    // With nothing measured the radius keeps its value, and the divisions below by the count are
    // avoided.
    if (count == 0) return centre;
    // The root mean square distance from the control points to the two ends of their ranges. One
    // control point with ends 3 and 4 away gives the root of 25 / 2, about 3.54.
    controlPoints_.kelvinlet_.epsilon_ = std::sqrt(squared / (2.0f * count));
    return centre / static_cast<float>(count);
}

void EditGuidesModifier::TransformSelectedControlPoints(C4DGuidesEditor& editor, Hair& guides,
                                                        const std::vector<int>& selected, const Matrix& delta) {
    const bool elastic = GetBool(Elastic);
    const bool hasStrands = guides.GetStrandCount() > 0;
    const Vector3f centre = elastic && hasStrands ? SetUpElasticRadius(selected) : Vector3f::Zero();
    controlPoints_.InitFromGuides(guides, editor);
    if (!hasStrands) return;

    // A copy, so that each offset below starts from where its control point stood before any
    // strand was moved in this step.
    const std::vector<Vector3f> points = std::as_const(controlPoints_).GetControlPointPositions();
    const Matrix hair = GetHairObjectMatrix();
    const Vector3f force = ToFloat(delta.off) * 100.0f;
    const Quorvel::Plumara::GuideGeometryOptimizer::Options options{.optimize = GetBool(OptimizeGeometry),
                                                                    .preserveLength = GetBool(PreserveLength)};
    // A setting of zero or less still makes one substep.
    const int substeps = std::max(1, GetInt(ControlPointSubsteps));
    for (const int i : selected) {
        if (i >= static_cast<int>(points.size())) break;
        if (elastic) {
            // All selected strands share one centre and one force, so the selection deforms as a
            // single field instead of each strand taking its own offset.
            controlPoints_.MoveElastic(guides, i, centre, force, -500.0f, GetBool(PreserveLength), GetBool(Resample));
        } else {
            const Vector3f c = points[i];
            // Move takes a displacement, so the present place is subtracted: a control point at x
            // = 12 that is sent to 14 gets an offset of 2.
            const Vector3f offset = ToFloat(TransformPoint(Vector(c.x(), c.y(), c.z()), delta, hair)) - c;
            controlPoints_.Move(guides, editor, i, offset, 1.0f, options, GetBool(Resample), substeps);
        }
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
