#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "NativeTools/HashCombine.h"
#include "NativeTools/ParallelFor.h"
#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/Maxon/C4D/Console.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/NodeArrays.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/CustomGuiSpanButton.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/PolygonMeshC4D.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/MeshPlugLink.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/MeshSpace.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/ObjectTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"
#include "Plumara/Private/Exchange/HairSpace.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plumara::HairGrounder;
using Quorvel::Plumara::IHair;

namespace {

/// The grounder's parameters that hold the record, the flags aside: the node's array parameters cannot carry those
/// through the parameter container.
const std::set<int> StoredArrays = {HairGrounder::StrandFaceIndices, HairGrounder::StrandFaceBarycentricCoordinates,
                                    HairGrounder::FirstSegmentDirections, HairGrounder::InitialRootOffsetsInFaceSpace,
                                    HairGrounder::StrandIds};
/// The whole record.
const std::set<int> Record = {HairGrounder::StrandFaceIndices,
                              HairGrounder::StrandFaceBarycentricCoordinates,
                              HairGrounder::FirstSegmentDirections,
                              HairGrounder::InitialRootOffsetsInFaceSpace,
                              HairGrounder::FlipStrands,
                              HairGrounder::StrandIds};

Geometry::Xform3f ToXform(const Matrix& matrix) {
    return GetCommonValue(matrix);
}

/// The transform stored under `id`; none where the entry is missing, holds no matrix, or holds one that is not finite
/// or flattens space, as a damaged scene may have it.
std::optional<Matrix> GetStoredTransform(const BaseContainer& data, int id) {
    const GeData& stored = data.GetData(id);
    if (stored.GetType() != DA_MATRIX) return std::nullopt;
    const Matrix matrix = stored.GetMatrix();
    for (const Vector& column : {matrix.off, matrix.v1, matrix.v2, matrix.v3})
        if (!std::isfinite(column.x) || !std::isfinite(column.y) || !std::isfinite(column.z)) return std::nullopt;
    // Against the volume of a box of the axes' lengths, so that no scale of the scene counts as flat.
    const double box = matrix.v1.GetLength() * matrix.v2.GetLength() * matrix.v3.GetLength();
    if (!(std::abs(matrix.GetDeterminant()) > 1e-12 * box)) return std::nullopt;
    return matrix;
}

/// The hair's and the surface's matrices into the world moved to where the surface stands, in which the grounder
/// searches. A move keeps every distance, so the nearest faces are those of the world; but the grounder searches in
/// floats, and in the world itself the distance from the origin that the hair and its surface share would be rounded
/// into every position. The move is taken away in double.
struct GroundingSpace {
    Geometry::Xform3f hairToSearch;
    Geometry::Xform3f surfaceToSearch;
};

GroundingSpace GetGroundingSpace(const Matrix& hairToWorld, const Matrix& surfaceToWorld) {
    const Matrix worldToSearch = MatrixMove(-surfaceToWorld.off);
    return {ToXform(worldToSearch * hairToWorld), ToXform(worldToSearch * surfaceToWorld)};
}

/// Hair carried into the surface's space as it stood there when it was recorded, for as long as it lives, and back
/// from where the surface stands now, so that it goes where the surface's matrix has taken it since; hair that is
/// there already is left as it is, to the bit. The frames are made rotations again; the length that the strands are
/// measured against is kept as it was.
class CarriedToSurface {
public:
    CarriedToSurface(IHair& hair, const Matrix& recordedHairToSurface, const Matrix& hairToSurface)
        : hair_(dynamic_cast<Quorvel::Plumara::HairBaseSA&>(hair)),
          recordedHairToSurface_(recordedHairToSurface),
          hairToSurface_(hairToSurface),
          referenceLength_(hair_.GetReferenceLength()) {
        if (IsCarried()) Carry(recordedHairToSurface_);
    }
    ~CarriedToSurface() {
        if (IsCarried()) Carry(hairToSurface_.GetInverse());
    }
    CarriedToSurface(const CarriedToSurface&) = delete;
    CarriedToSurface& operator=(const CarriedToSurface&) = delete;

    bool IsCarried() const { return recordedHairToSurface_ != Matrix() || hairToSurface_ != Matrix(); }

private:
    void Carry(const Matrix& transform) {
        Quorvel::Plumara::TransformHair(hair_, ToXform(transform));
        hair_.SetReferenceLength(referenceLength_);
    }

    Quorvel::Plumara::HairBaseSA& hair_;
    const Matrix recordedHairToSurface_;
    const Matrix hairToSurface_;
    const float referenceLength_;
};

/// The strands to record, in the surface's space: the hair itself where it stands there, or where it is carried
/// there by the identity, else a copy carried there. Hair that is not carried is searched for where it stands.
class RecordedHair {
public:
    RecordedHair(const IHair& hair, const Matrix& hairToWorld, const Matrix& surfaceToWorld,
                 const std::optional<Matrix>& hairToSurface)
        : hair_(&hair), space_(GetGroundingSpace(hairToWorld, surfaceToWorld)) {
        if (!hairToSurface) return;
        space_.hairToSearch = space_.surfaceToSearch;
        if (*hairToSurface == Matrix()) return;
        carried_.CopyFrom(hair);
        Quorvel::Plumara::TransformHair(carried_, ToXform(*hairToSurface));
        carried_.SetReferenceLength(dynamic_cast<const Quorvel::Plumara::HairBaseSA&>(hair).GetReferenceLength());
        hair_ = &carried_;
    }

    const IHair& GetHair() const { return *hair_; }
    const GroundingSpace& GetSpace() const { return space_; }

private:
    Hair carried_;
    const IHair* hair_;
    GroundingSpace space_;
};

/// A digest of words, bit for bit: four lanes over 32 bytes at a time, folded at the end.
class LaneDigest {
public:
    static constexpr std::size_t Step = 4 * sizeof(std::uint64_t);

    /// Mixes `size` bytes in, the last ones padded with zeros to a whole step: a multiple of `Step` but for the last
    /// call.
    void Mix(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::size_t at = 0;
        for (; at + Step <= size; at += Step) MixStep(bytes + at);
        if (at == size) return;
        unsigned char tail[Step] = {};
        std::memcpy(tail, bytes + at, size - at);
        MixStep(tail);
    }

    /// The lanes folded into `digest`, which tells apart what the padding does not, as a count of values.
    std::uint64_t Fold(std::uint64_t digest) const {
        for (const std::uint64_t lane : lanes_) HashFold(digest, lane);
        return digest;
    }

private:
    void MixStep(const unsigned char* words) {
        constexpr std::uint64_t Prime = 0x100000001b3;
        std::uint64_t four[4];
        std::memcpy(four, words, sizeof(four));
        for (int lane = 0; lane < 4; ++lane) lanes_[lane] = (lanes_[lane] ^ four[lane]) * Prime;
    }

    std::uint64_t lanes_[4] = {0xcbf29ce484222325, 0x84222325cbf29ce4, 0x9e3779b97f4a7c15, 0x7f4a7c159e3779b9};
};

/// A digest of a strand's points, bit for bit.
std::uint64_t DigestPoints(Span<const Geometry::Vector3f> points) {
    LaneDigest digest;
    digest.Mix(points.data(), points.size() * sizeof(Geometry::Vector3f));
    return digest.Fold(points.size());
}

/// A digest of the record that places the strands, with `body`, what is stored for it beside: an entry made for
/// another record, or damaged since, has another.
std::uint64_t DigestRecord(const HairGrounder& grounder, std::span<const std::byte> body) {
    std::uint64_t record = 0;
    const auto mix = [&](const auto& values) {
        LaneDigest digest;
        digest.Mix(values.data(), values.size() * sizeof(values[0]));
        record = digest.Fold(record);
        HashCombine(record, values.size());
    };
    mix(grounder.GetArray<int>(HairGrounder::StrandIds));
    mix(grounder.GetArray<int>(HairGrounder::StrandFaceIndices));
    mix(grounder.GetArray<Geometry::Vector3f>(HairGrounder::StrandFaceBarycentricCoordinates));
    mix(grounder.GetArray<Geometry::Vector3f>(HairGrounder::FirstSegmentDirections));
    mix(body);
    return record;
}

// The entry of the strands out of sight is stored little-endian, whatever the machine.
void PutWord(std::vector<std::byte>& bytes, std::size_t at, std::uint64_t word) {
    for (int byte = 0; byte < 8; ++byte) bytes[at + byte] = static_cast<std::byte>(word >> (8 * byte));
}

std::uint64_t GetWord(std::span<const std::byte> bytes, std::size_t at) {
    std::uint64_t word = 0;
    for (int byte = 0; byte < 8; ++byte) word |= std::to_integer<std::uint64_t>(bytes[at + byte]) << (8 * byte);
    return word;
}

}  // namespace

std::vector<ModifierParameter> GroundStrandsBase::GetGroundingRows() {
    using G = HairGrounder;
    const auto stored = [](int id, int typeId, const char* core) {
        return Row::Array(id, typeId).For(core).Invalidates(Grounding);
    };
    return {
        // Not stored under its id: it is the mesh plug.
        Row::Value(GroundMesh).Invalidates(Grounding),
        // What the grounding writes: a change grounds anew, unless the hair object follows another object.
        Row::Of(SetPositions, G::IsSettingPositionsParameterName).Invalidates(Writing),
        Row::Of(SetRotations, G::IsSettingRotationsParameterName).Invalidates(Writing),
        Row::Of(SetTextureCoordinates, G::IsSettingTextureCoordinatesParameterName).Invalidates(Writing),
        Row::Ramp(BlendRamp, Row::RampShape::Falling).Invalidates(Writing),
        Row::Value(Ungrounded, true).Invalidates(Grounding),
        stored(StoredFaceIndices, IntegerArrayData::TypeId, G::StrandFaceIndicesParameterName),
        stored(StoredStrandIds, IntegerArrayData::TypeId, G::StrandIdsParameterName),
        stored(StoredBarycentricCoordinates, VectorArrayData::TypeId, G::StrandFaceBarycentricCoordinatesParameterName),
        stored(StoredFirstSegmentDirections, VectorArrayData::TypeId, G::FirstSegmentDirectionsParameterName),
        stored(StoredRootOffsets, VectorArrayData::TypeId, G::InitialRootOffsetsInFaceSpaceParameterName),
        stored(StoredFlips, BooleanArrayData::TypeId, G::FlipStrandsParameterName),
    };
}

// Invalidation

void GroundStrandsBase::InvalidateOperator(int flags) {
    if (flags & Invalidation::Topology) {
        // A grounding anew that is still to come for another reason stays one.
        mayKeepRecordOfUnchangedStrands_ = groundingComputed_ || mayKeepRecordOfUnchangedStrands_;
        groundingComputed_ = false;
        groundsNewStrandsOnly_ = false;
        groundsForWhatItWritesOnly_ = false;
    }
    groundingApplied_ = false;
    InvalidateDistributionMesh();
    TableModifier::InvalidateOperator(Invalidation::Full);
}

void GroundStrandsBase::InvalidateGrounding() {
    groundingComputed_ = false;
    groundsWhereTheStrandsStand_ = true;
    groundsNewStrandsOnly_ = false;
    groundsForWhatItWritesOnly_ = false;
    mayKeepRecordOfUnchangedStrands_ = false;
    groundingApplied_ = false;
    InvalidateDistributionMesh();
    InvalidateOutput();
}

void GroundStrandsBase::InvalidateWriting() {
    // A grounding anew that is still to come for another reason stays one.
    if (groundingComputed_) groundsForWhatItWritesOnly_ = true;
    mayKeepRecordOfUnchangedStrands_ = false;
    groundingComputed_ = false;
    groundingApplied_ = false;
    InvalidateDistributionMesh();
    InvalidateOutput();
}

void GroundStrandsBase::InvalidateStrands() {
    // A grounding anew that is still to come covers the new strands too; one for what the grounding writes may keep
    // the record.
    if (groundingComputed_ || groundsForWhatItWritesOnly_) groundsNewStrandsOnly_ = true;
    groundingComputed_ = false;
    groundingApplied_ = false;
    InvalidateDistributionMesh();
    InvalidateOutput();
}

void GroundStrandsBase::Invalidate(int level) {
    if (isWritingOwnValues_) return;
    if (level == Grounding) return InvalidateGrounding();
    if (level == Strands) return InvalidateStrands();
    if (level == Writing) return InvalidateWriting();
    groundingApplied_ = false;
    InvalidateDistributionMesh();
    InvalidateOutput();
}

// Grounding

bool GroundStrandsBase::ComputeGrounding(BaseObject* op, const IHair& hair) {
    UpdateGrounding(op, hair);
    RememberStrands(op, hair);
    return true;
}

void GroundStrandsBase::ForgetGroundingOffTheMesh(BaseObject* op) {
    // Another mesh linked, by whatever way it came (the link, a script, code that sets the mesh plug), grounds the
    // strands anew where they stand, as an edit of the link does, though it may have the triangles of the first.
    if (IsGrounded() && IsRecordOfAnotherMesh(op)) {
        groundingComputed_ = false;
        groundsWhereTheStrandsStand_ = true;
        groundsNewStrandsOnly_ = false;
        groundsForWhatItWritesOnly_ = false;
        mayKeepRecordOfUnchangedStrands_ = false;
    }
    // A mesh that keeps its point and polygon counts may still have other triangles than the record was made on, as
    // where a quad is made a triangle or its corners are turned: that is no deformation of that mesh, and the strands
    // are grounded anew on it, as after any other change of its topology.
    if (groundingComputed_ && IsGrounded() && !DoesRecordFitTheMesh(op)) {
        groundingComputed_ = false;
        groundsNewStrandsOnly_ = false;
        groundsForWhatItWritesOnly_ = false;
    }
}

void GroundStrandsBase::KeepComputedGrounding(BaseObject* op, const IHair& hair) {
    // Other strands than before come in on the surface as it was: the stack grows every strand of a render for
    // another groom that takes its mesh, and back to its share once that is read. The record holds for those that
    // come in as they were when last seen, and the others are grounded as the record was made, rather than handed
    // on ungrounded into that mesh or laid by a record of their shape before an edit made out of sight.
    const std::size_t recorded = grounder_.GetArray<int>(HairGrounder::StrandFaceIndices).size();
    if (!IsGrounded() || recorded == 0) return;
    if (!hair.HasStrandIds()) {
        if (static_cast<std::size_t>(hair.GetStrandCount()) > recorded) GroundNewStrands(op, hair);
    } else if (!AreLastStrandsComingIn(hair)) {
        KeepRecordOfStrandsAsSeen(op, hair);
    }
}

void GroundStrandsBase::ForgetGrounding(BaseObject* op) {
    if (!grounder_.GetArray<int>(HairGrounder::StrandFaceIndices).empty()) {
        grounder_.ClearGroundedData();
        CopyGrounderDataToNodeAttributes(op);
    }
    // What took the hair into the mesh's space belongs to the record.
    WriteQuietly([&] {
        op->GetDataInstance()->RemoveData(StoredHairToSurface);
        op->GetDataInstance()->RemoveData(StoredUnlockedToHair);
    });
    mayRestoreStoredGrounding_ = false;
    recordedMeshTopology_.reset();
    recordedMesh_.reset();
    strandsOutOfSight_.clear();
    StoreStrandsOutOfSight(op);
}

void GroundStrandsBase::UpdateGrounding(BaseObject* op, const IHair& hair) {
    ForgetGroundingOffTheMesh(op);
    if (groundingComputed_) {
        KeepComputedGrounding(op, hair);
        return;
    }
    // A mesh that is refused leaves the grounding to compute, and a stored one to restore, once it can be read.
    ValidateDistributionMesh(op, ToParameterId(PlugId::InputMesh));
    groundingComputed_ = true;

    // A grounding asked for anew lays the strands where they stand; one redone for a change above them or of the
    // mesh's topology, as they stood when it was recorded.
    const bool groundsWhereTheStrandsStand = std::exchange(groundsWhereTheStrandsStand_, false);
    const bool groundsForWhatItWritesOnly = std::exchange(groundsForWhatItWritesOnly_, false);
    const bool mayKeepRecordOfUnchangedStrands = std::exchange(mayKeepRecordOfUnchangedStrands_, false);
    if (GetBool(Ungrounded)) {
        ForgetGrounding(op);
        return;
    }

    // A node that was loaded or copied holds the grounding of the strands as they were then, which the present ones,
    // on a surface that may have deformed since, must not replace. Strands that it does not name are new.
    const bool groundsNewStrandsOnly = std::exchange(groundsNewStrandsOnly_, false);
    // A stored grounding that lies on the mesh but is not taken back was recorded from the strands as they stood on
    // the mesh then: the strands are grounded anew as they stood, not where the mesh's matrix has taken it since.
    bool isStoredGroundingOnMesh = false;
    if (std::exchange(mayRestoreStoredGrounding_, false)) {
        const StoredGroundingFit fit = FitStoredGrounding(op, hair);
        isStoredGroundingOnMesh = fit != StoredGroundingFit::None;
        // A render's copy grows every strand where the viewport shows a share of them: those that the viewport
        // grounded keep their record, so that they are the strands it shows, while the mesh is the one the record
        // lies on. A loaded scene whose record names only some of its strands grounds them all anew.
        const bool keepsKnownStrands = keepsGroundingOfKnownStrands_ || (isRendering_ && IsRecordOnTheMesh());
        const bool isUsable =
            fit == StoredGroundingFit::AllStrands || (fit == StoredGroundingFit::SomeStrands && keepsKnownStrands);
        if (isUsable && CopyNodeAttributesToGrounderData(op)) {
            PlPrintfNull("GroundStrandsBase:: Restoring...");
            surfaceDependenciesGenerated_ = false;
            recordedMeshTopology_ = GetMeshTopology();
            RememberRecordedMesh(op);
            // A loaded node knows how its strands out of sight were last seen from the scene alone; a copy carries
            // it over.
            if (strandsOutOfSight_.empty()) strandsOutOfSight_ = LoadStrandsOutOfSight(op);
            const bool isAnyChangedOutOfSight = ForgetStrandsChangedOutOfSight(hair);
            // Those that come in are seen again, as they are now.
            ForgetStrandsComingIn(op, hair);
            if (fit == StoredGroundingFit::SomeStrands || isAnyChangedOutOfSight) GroundNewStrands(op, hair);
            return;
        }
    }
    // The same strands as before on the same triangles, more or fewer of them: the record holds, and what it lacks is
    // grounded as it was made. Grounded anew, the strands would leave the places on the mesh where the record has
    // taken them since, and stand elsewhere than those of a render, which keeps the record of the strands it names.
    if (mayKeepRecordOfUnchangedStrands && IsRecordOnTheMesh() && AreKnownStrandsUnchanged(op, hair)) {
        KeepRecordOfStrandsAsSeen(op, hair);
        return;
    }
    // Grounded anew while the hair object follows another object, the strands would be recorded where they stand
    // now, off their place on the mesh by as much as that object or the mesh's matrix has moved since the record.
    const bool keepsRecord = groundsForWhatItWritesOnly && IsCarriedToSurface(op);
    if (groundsNewStrandsOnly && (keepsRecord || !groundsForWhatItWritesOnly)) {
        GroundNewStrands(op, hair);
        return;
    }
    if (keepsRecord) return;
    grounder_.ClearGroundedData();
    // While the hair object follows another object, the strands that come in move with it; an edit above them that
    // grounded them where they stand now would take them off their place on the mesh by as much as it has moved.
    const bool asRecorded = isStoredGroundingOnMesh || !groundsWhereTheStrandsStand;
    Ground(op, hair, asRecorded ? GetRecordedHairToSurface(op) : GetHairToSurfaceToCarry(op));
}

void GroundStrandsBase::KeepRecordOfStrandsAsSeen(BaseObject* op, const IHair& hair) {
    const bool isAnyChangedOutOfSight = ForgetStrandsChangedOutOfSight(hair);
    const std::size_t recorded = grounder_.GetArray<int>(HairGrounder::StrandFaceIndices).size();
    if (isAnyChangedOutOfSight || static_cast<std::size_t>(hair.GetStrandCount()) > recorded ||
        FitStoredGrounding(op, hair) != StoredGroundingFit::AllStrands)
        GroundNewStrands(op, hair);
    NoteStrandsOutOfSight(op, hair);
}

void GroundStrandsBase::GroundNewStrands(BaseObject* op, const IHair& hair) {
    const std::optional<Matrix> hairToSurface = GetRecordedHairToSurface(op);
    const HostTriangleMeshAccessHandle access = GetDistributionMeshAccess();
    if (!access || !access->GetPolygon()) return Ground(op, hair, hairToSurface);
    PlPrintfNull("GroundStrandsBase:: Grounding new strands...");
    const PolygonMeshC4D mesh(access);
    const RecordedHair recorded(hair, GetObjectToWorldTransform(op), GetGroundSurfaceToWorldTransform(op),
                                hairToSurface);
    const GroundingSpace& space = recorded.GetSpace();
    if (!grounder_.GroundNewStrands(recorded.GetHair(), space.hairToSearch, mesh, space.surfaceToSearch, false)) return;
    CopyGrounderDataToNodeAttributes(op);
    surfaceDependenciesGenerated_ = false;
}

void GroundStrandsBase::Ground(BaseObject* op, const IHair& hair, const std::optional<Matrix>& hairToSurface) {
    const HostTriangleMeshAccessHandle access = GetDistributionMeshAccess();
    const bool hasSurface = access && access->GetPolygon();
    if (hasSurface) {
        PlPrintfNull("GroundStrandsBase:: Grounding...");
        const PolygonMeshC4D mesh(access);
        const RecordedHair recorded(hair, GetObjectToWorldTransform(op), GetGroundSurfaceToWorldTransform(op),
                                    hairToSurface);
        const GroundingSpace& space = recorded.GetSpace();
        grounder_.GroundHair(recorded.GetHair(), space.hairToSearch, mesh, space.surfaceToSearch, false);
    } else {
        PlPrintfNull("GroundStrandsBase:: Clearing ground...");
        grounder_.ClearGroundedData();
    }
    recordedMeshTopology_ = GetMeshTopology();
    RememberRecordedMesh(op);
    strandsOutOfSight_.clear();
    // Hair that follows its mesh keeps no transform, and its scenes their contents; hair that is carried keeps one,
    // the identity too, which tells it from hair that follows its mesh once the followed object moves. A ground that
    // is cleared for want of a surface keeps none: the strands are grounded where they stand once the surface is back,
    // not carried by the space of the hair object while it had none.
    WriteQuietly([&] {
        BaseContainer& data = *op->GetDataInstance();
        if (!hairToSurface || !hasSurface) {
            data.RemoveData(StoredHairToSurface);
            data.RemoveData(StoredUnlockedToHair);
        } else {
            data.SetMatrix(StoredHairToSurface, *hairToSurface);
            data.SetMatrix(StoredUnlockedToHair, GetUnlockedToHairObject(op));
        }
    });
    CopyGrounderDataToNodeAttributes(op);
    surfaceDependenciesGenerated_ = false;
}

bool GroundStrandsBase::ApplyGrounding(BaseObject* op, IHair& hair) {
    if (groundingApplied_) return true;
    groundingApplied_ = true;
    ValidateDistributionMesh(op, ToParameterId(PlugId::InputMesh));

    Hair& grounding = dependencyHair_.GetHair();
    if (!surfaceDependenciesGenerated_) {
        surfaceDependenciesGenerated_ = true;
        PlPrintfNull("GroundStrandsBase:: GenerateSurfaceDependencies...");
        grounding.SetStrandCount(0);
        if (!grounder_.GenerateSurfaceDependencies(grounding)) return true;
    }
    const HostTriangleMeshAccessHandle access = GetDistributionMeshAccess();
    if (grounding.GetStrandCount() == 0 || !access) return true;

    CopyParametersTo(grounder_, nullptr, &Record);
    grounder_.rootOffsetFunction_ = GetRamp(BlendRamp);
    PlPrintfNull("GroundStrandsBase:: Applying...");
    const PolygonMeshC4D mesh(access);
    // The grounder lays the strands on the mesh in the mesh's own space and turns their shapes by the transform it is
    // given, which must therefore take the hair into that space. It does not change while the hair object follows
    // the mesh; the hair's world matrix would turn the strands once more for every turn or scale of the mesh. Hair
    // whose object follows another one is carried into the mesh's space as it was recorded there, and back from where
    // the mesh stands now.
    const Matrix hairToSurface = GetGroundSurfaceToWorldTransform(op).GetInverse() * GetObjectToWorldTransform(op);
    const CarriedToSurface inSurface(hair, GetRecordedHairToSurface(op).value_or(Matrix()),
                                     GetHairToSurfaceToCarry(op).value_or(Matrix()));
    return grounder_.Apply(grounding, hair, ToXform(inSurface.IsCarried() ? Matrix() : hairToSurface), mesh);
}

// The stored grounding

void GroundStrandsBase::CopyGrounderDataToNodeAttributes(BaseObject* op) {
    WriteQuietly([&] {
        SetNodeBooleanArray(op, StoredFlips, grounder_.GetFlipStrands());
        CopyParametersFrom(grounder_, StoredArrays);
    });
    StoreStrandsOutOfSight(op);
}

void GroundStrandsBase::StoreStrandsOutOfSight(BaseObject* op) {
    BaseContainer& data = *op->GetDataInstance();
    const std::vector<int>& recordedIds = grounder_.GetArray<int>(HairGrounder::StrandIds);
    if (strandsOutOfSight_.empty() || recordedIds.empty()) {
        if (data.GetData(StoredStrandsOutOfSight).GetType() != DA_NIL)
            WriteQuietly([&] { data.RemoveData(StoredStrandsOutOfSight); });
        return;
    }
    // Only the strands out of sight, by a bit of the record's: those that come in are seen again at the first
    // evaluation after a reopen.
    constexpr std::size_t Word = sizeof(std::uint64_t);
    const std::size_t maskSize = (recordedIds.size() + 7) / 8;
    std::vector<std::byte> bytes(Word + maskSize);
    for (std::size_t entry = 0; entry < recordedIds.size(); ++entry) {
        const auto found = strandsOutOfSight_.find(static_cast<Quorvel::Plumara::StrandId>(recordedIds[entry]));
        if (found == strandsOutOfSight_.end()) continue;
        bytes[Word + entry / 8] |= std::byte{1} << (entry % 8);
        bytes.resize(bytes.size() + Word);
        PutWord(bytes, bytes.size() - Word, found->second);
    }
    PutWord(bytes, 0, DigestRecord(grounder_, std::span<const std::byte>(bytes).subspan(Word)));
    if (data.GetMemory(StoredStrandsOutOfSight).size() == bytes.size() &&
        std::ranges::equal(data.GetMemory(StoredStrandsOutOfSight), bytes))
        return;
    WriteQuietly([&] { data.SetMemory(StoredStrandsOutOfSight, std::move(bytes)); });
}

std::unordered_map<Quorvel::Plumara::StrandId, std::uint64_t> GroundStrandsBase::LoadStrandsOutOfSight(
    BaseObject* op) const {
    const GeData& stored = op->GetDataInstance()->GetData(StoredStrandsOutOfSight);
    if (stored.GetType() != DA_BYTEARRAY) return {};
    const std::span<const std::byte> bytes = stored.GetBytes();
    const std::vector<int>& recordedIds = grounder_.GetArray<int>(HairGrounder::StrandIds);
    constexpr std::size_t Word = sizeof(std::uint64_t);
    const std::size_t maskSize = (recordedIds.size() + 7) / 8;
    if (recordedIds.empty() || bytes.size() < Word + maskSize) return {};
    const std::span<const std::byte> mask = bytes.subspan(Word, maskSize);
    // The mask names only recorded strands, and a digest follows for each strand that it names.
    std::size_t named = 0;
    for (std::size_t entry = 0; entry < 8 * maskSize; ++entry) {
        if (!std::to_integer<bool>(mask[entry / 8] & (std::byte{1} << (entry % 8)))) continue;
        if (entry >= recordedIds.size()) return {};
        ++named;
    }
    if (bytes.size() != Word + maskSize + Word * named) return {};
    if (GetWord(bytes, 0) != DigestRecord(grounder_, bytes.subspan(Word))) return {};
    std::unordered_map<Quorvel::Plumara::StrandId, std::uint64_t> outOfSight;
    outOfSight.reserve(named);
    std::size_t at = Word + maskSize;
    for (std::size_t entry = 0; entry < recordedIds.size(); ++entry) {
        if (!std::to_integer<bool>(mask[entry / 8] & (std::byte{1} << (entry % 8)))) continue;
        outOfSight.insert_or_assign(static_cast<Quorvel::Plumara::StrandId>(recordedIds[entry]), GetWord(bytes, at));
        at += Word;
    }
    return outOfSight;
}

bool GroundStrandsBase::CopyNodeAttributesToGrounderData(BaseObject* op) {
    GeData holder;
    const BooleanArrayData* flips = GetNodeBooleanArray(op, StoredFlips, holder);
    if (!flips) return false;
    std::vector<bool> bits;
    flips->GetVectorOfBool(bits);
    grounder_.SetFlipStrands(std::move(bits));
    CopyParametersTo(grounder_, &StoredArrays);
    grounder_.InvalidateLookupTables();
    grounderDataLoaded_ = true;
    return true;
}

GroundStrandsBase::StoredGroundingFit GroundStrandsBase::FitStoredGrounding(BaseObject* op, const IHair& hair) const {
    using enum StoredGroundingFit;
    GeData holders[6];
    const IntegerArrayData* faces = GetNodeIntegerArray(op, StoredFaceIndices, holders[0]);
    const IntegerArrayData* ids = GetNodeIntegerArray(op, StoredStrandIds, holders[1]);
    const VectorArrayData* barycentrics = GetNodeVectorArray(op, StoredBarycentricCoordinates, holders[2]);
    const VectorArrayData* directions = GetNodeVectorArray(op, StoredFirstSegmentDirections, holders[3]);
    const VectorArrayData* offsets = GetNodeVectorArray(op, StoredRootOffsets, holders[4]);
    const BooleanArrayData* flips = GetNodeBooleanArray(op, StoredFlips, holders[5]);
    const HostTriangleMeshAccessHandle access = GetDistributionMeshAccess();
    if (!faces || !ids || !barycentrics || !directions || !offsets || !flips || !access) return None;

    // Every array must cover every grounded strand, the way the grounder writes them.
    const unsigned count = faces->GetSize();
    if (count == 0 || barycentrics->GetSize() != count || directions->GetSize() != 2 * count ||
        flips->GetSize() != count || (offsets->GetSize() != 0 && offsets->GetSize() != count) ||
        (ids->GetSize() != 0 && ids->GetSize() != count))
        return None;

    std::vector<int> faceIndices;
    faces->GetVectorOfInt(faceIndices);
    const int triangleCount = PolygonMeshC4D(access).GetTriangleCount();
    if (!std::ranges::all_of(faceIndices, [&](int face) { return face >= -1 && face < triangleCount; })) return None;

    // Strands are found by id, or by index where none were recorded.
    std::vector<int> storedIds;
    ids->GetVectorOfInt(storedIds);
    if (storedIds.empty())
        return !hair.HasStrandIds() && hair.GetStrandCount() == static_cast<int>(count) ? AllStrands : None;
    if (!hair.HasStrandIds()) return None;
    const std::unordered_set<int> known(storedIds.begin(), storedIds.end());
    const auto present = hair.ReadStrandIds();
    return std::ranges::all_of(present, [&](auto id) { return known.contains(static_cast<int>(id)); }) ? AllStrands
                                                                                                       : SomeStrands;
}

std::optional<std::uint64_t> GroundStrandsBase::GetMeshTopology() const {
    const HostTriangleMeshAccessHandle access = GetDistributionMeshAccess();
    if (!access || !access->GetPolygon()) return std::nullopt;
    const PolygonMeshC4D mesh(access);
    const int triangleCount = std::max(mesh.GetTriangleCount(), 0);
    // Read in blocks of whole words: this runs at every evaluation of a grounding, as the mesh deforms too.
    constexpr int Block = 1024;
    static_assert(Block * sizeof(Geometry::Vector3i) % LaneDigest::Step == 0);
    Geometry::Vector3i triangles[Block];
    LaneDigest digest;
    for (int first = 0; first < triangleCount; first += Block) {
        const int count = std::min(Block, triangleCount - first);
        mesh.GetTriangleVerticesIndices(first, count, triangles);
        digest.Mix(triangles, count * sizeof(Geometry::Vector3i));
    }
    std::uint64_t topology = 0;
    HashCombine(topology, mesh.GetVertexCount());
    HashCombine(topology, static_cast<std::size_t>(triangleCount));
    return digest.Fold(topology);
}

void GroundStrandsBase::RememberRecordedMesh(BaseObject* op) {
    recordedMesh_.emplace(GetInputMesh(op->GetDocument()));
}

bool GroundStrandsBase::IsRecordOfAnotherMesh(BaseObject* op) const {
    const BaseDocument* doc = op->GetDocument();
    return recordedMesh_ && GetBaseLinkLink(doc, &*recordedMesh_) != GetInputMesh(doc);
}

bool GroundStrandsBase::IsRecordOnTheMesh() const {
    return recordedMeshTopology_ && recordedMeshTopology_ == GetMeshTopology();
}

std::pair<Matrix, std::optional<Matrix>> GroundStrandsBase::GetPlacementOnMesh(BaseObject* op) const {
    return {GetGroundSurfaceToWorldTransform(op).GetInverse() * GetObjectToWorldTransform(op),
            GetHairToSurfaceToCarry(op)};
}

std::unordered_map<Quorvel::Plumara::StrandId, std::uint64_t> GroundStrandsBase::GetLastSeenDigests() const {
    std::unordered_map<Quorvel::Plumara::StrandId, std::uint64_t> digests;
    digests.reserve(lastStrandIds_.size());
    for (std::size_t strand = 0; strand < lastStrandIds_.size(); ++strand)
        digests.emplace(lastStrandIds_[strand], lastStrandDigests_[strand]);
    return digests;
}

bool GroundStrandsBase::AreLastStrandsComingIn(const IHair& hair) const {
    const Span<const Quorvel::Plumara::StrandId> ids = hair.ReadStrandIds();
    const auto count = static_cast<std::size_t>(hair.GetStrandCount());
    if (count != lastStrandIds_.size() || static_cast<std::size_t>(ids.size()) < count) return false;
    return std::equal(lastStrandIds_.begin(), lastStrandIds_.end(), ids.begin());
}

bool GroundStrandsBase::AreKnownStrandsUnchanged(BaseObject* op, const IHair& hair) const {
    if (!hair.HasStrandIds() || lastStrandIds_.empty() || GetPlacementOnMesh(op) != lastPlacementOnMesh_) return false;
    const auto known = GetLastSeenDigests();
    const Span<const Quorvel::Plumara::StrandId> ids = hair.ReadStrandIds();
    const Span<const Geometry::Vector3f> vertices = hair.ReadVertices();
    const Quorvel::Plumara::StrandLayout layout = hair.GetStrandLayout();
    const int count = std::min(hair.GetStrandCount(), static_cast<int>(ids.size()));
    bool isAnyKnown = false;
    for (int strand = 0; strand < count; ++strand) {
        const auto found = known.find(ids[strand]);
        if (found == known.end()) continue;
        if (found->second != DigestPoints(layout.Slice(vertices, strand))) return false;
        isAnyKnown = true;
    }
    return isAnyKnown;
}

void GroundStrandsBase::RememberStrands(BaseObject* op, const IHair& hair) {
    lastPlacementOnMesh_ = GetPlacementOnMesh(op);
    const Span<const Quorvel::Plumara::StrandId> ids = hair.ReadStrandIds();
    const int count = hair.HasStrandIds() && IsGrounded() ? hair.GetStrandCount() : 0;
    if (count == 0 || static_cast<int>(ids.size()) < count) {
        lastStrandIds_.clear();
        lastStrandDigests_.clear();
        lastStrandsStamp_ = 0;
        return;
    }
    // Hair of the same stamp has the strands that were digested: while only the mesh moves, nothing is read again.
    const auto* stamped = dynamic_cast<const Hair*>(&hair);
    const std::uint32_t stamp = stamped ? stamped->GetDirty() : 0;
    if (stamp != 0 && stamp == lastStrandsStamp_ && lastStrandIds_.size() == static_cast<std::size_t>(count)) return;
    lastStrandsStamp_ = stamp;
    lastStrandIds_.assign(ids.begin(), ids.begin() + count);
    lastStrandDigests_.resize(count);
    const Span<const Geometry::Vector3f> vertices = hair.ReadVertices();
    const Quorvel::Plumara::StrandLayout layout = hair.GetStrandLayout();
    ParallelFor(0, count, [&](int first, int last) {
        for (int strand = first; strand < last; ++strand)
            lastStrandDigests_[strand] = DigestPoints(layout.Slice(vertices, strand));
    });
}

bool GroundStrandsBase::DoesRecordFitTheMesh(BaseObject* op) {
    ValidateDistributionMesh(op, ToParameterId(PlugId::InputMesh));
    const HostTriangleMeshAccessHandle access = GetDistributionMeshAccess();
    // Without a mesh there is nothing to lay the strands on, and the record waits for one.
    if (!access) return true;
    if (recordedMeshTopology_) return IsRecordOnTheMesh();
    // A record whose mesh is not known is held to the faces that it names.
    const std::vector<int>& faces = grounder_.GetArray<int>(HairGrounder::StrandFaceIndices);
    const int triangleCount = PolygonMeshC4D(access).GetTriangleCount();
    return std::ranges::all_of(faces, [&](int face) { return face < triangleCount; });
}

void GroundStrandsBase::NoteStrandsOutOfSight(BaseObject* op, const IHair& hair) {
    const std::vector<int>& recordedIds = grounder_.GetArray<int>(HairGrounder::StrandIds);
    const Span<const Quorvel::Plumara::StrandId> ids = hair.ReadStrandIds();
    const int count = hair.HasStrandIds() ? std::min(hair.GetStrandCount(), static_cast<int>(ids.size())) : 0;
    // A record of the strands that come in, in their order, has none out of sight.
    if (recordedIds.size() == static_cast<std::size_t>(count) &&
        std::equal(recordedIds.begin(), recordedIds.end(), ids.begin(),
                   [](int recorded, Quorvel::Plumara::StrandId id) { return recorded == static_cast<int>(id); })) {
        strandsOutOfSight_.clear();
        StoreStrandsOutOfSight(op);
        return;
    }
    const std::unordered_set<Quorvel::Plumara::StrandId> incoming(ids.begin(), ids.begin() + count);
    const auto lastSeen = GetLastSeenDigests();
    // What each recorded strand that does not come in was when it was last seen; a strand not seen since the record
    // was taken back is not known, and is grounded anew when it comes back.
    std::unordered_map<Quorvel::Plumara::StrandId, std::uint64_t> outOfSight;
    for (const int recordedId : recordedIds) {
        const auto id = static_cast<Quorvel::Plumara::StrandId>(recordedId);
        if (incoming.contains(id)) continue;
        if (const auto seen = lastSeen.find(id); seen != lastSeen.end()) {
            outOfSight.insert_or_assign(id, seen->second);
        } else if (const auto earlier = strandsOutOfSight_.find(id); earlier != strandsOutOfSight_.end()) {
            outOfSight.try_emplace(id, earlier->second);
        } else {
            outOfSight.try_emplace(id, UnknownDigest);
        }
    }
    if (outOfSight == strandsOutOfSight_) return;
    strandsOutOfSight_ = std::move(outOfSight);
    StoreStrandsOutOfSight(op);
}

void GroundStrandsBase::ForgetStrandsComingIn(BaseObject* op, const IHair& hair) {
    if (strandsOutOfSight_.empty() || !hair.HasStrandIds()) return;
    const Span<const Quorvel::Plumara::StrandId> ids = hair.ReadStrandIds();
    const int count = std::min(hair.GetStrandCount(), static_cast<int>(ids.size()));
    bool isAnyComingIn = false;
    for (int strand = 0; strand < count; ++strand) isAnyComingIn |= strandsOutOfSight_.erase(ids[strand]) > 0;
    if (isAnyComingIn) StoreStrandsOutOfSight(op);
}

bool GroundStrandsBase::ForgetStrandsChangedOutOfSight(const IHair& hair) {
    if (strandsOutOfSight_.empty() || !hair.HasStrandIds()) return false;
    const Span<const Quorvel::Plumara::StrandId> ids = hair.ReadStrandIds();
    const Span<const Geometry::Vector3f> vertices = hair.ReadVertices();
    const Quorvel::Plumara::StrandLayout layout = hair.GetStrandLayout();
    const int count = std::min(hair.GetStrandCount(), static_cast<int>(ids.size()));
    std::unordered_set<int> changed;
    for (int strand = 0; strand < count; ++strand) {
        const auto found = strandsOutOfSight_.find(ids[strand]);
        if (found != strandsOutOfSight_.end() && found->second != DigestPoints(layout.Slice(vertices, strand)))
            changed.insert(static_cast<int>(ids[strand]));
    }
    if (changed.empty()) return false;
    // They come in, and are seen as they are now.
    for (const int id : changed) strandsOutOfSight_.erase(static_cast<Quorvel::Plumara::StrandId>(id));
    // A recorded strand without a face is grounded again, where it stands, once it comes in.
    const std::vector<int>& recordedIds = grounder_.GetArray<int>(HairGrounder::StrandIds);
    std::vector<int> faces = grounder_.GetArray<int>(HairGrounder::StrandFaceIndices);
    for (std::size_t entry = 0; entry < std::min(recordedIds.size(), faces.size()); ++entry)
        if (changed.contains(recordedIds[entry])) faces[entry] = -1;
    grounder_.SetParameterValue(HairGrounder::StrandFaceIndices, Span<const int>(faces));
    grounder_.InvalidateLookupTables();
    return true;
}

// Transforms

std::optional<Matrix> GroundStrandsBase::GetHairToSurfaceToCarry(BaseObject* op) const {
    const Matrix hairToWorld = GetObjectToWorldTransform(op), surfaceToWorld = GetGroundSurfaceToWorldTransform(op);
    // A hair object that follows the surface stands where it does, but for the rounding of the matrix that follows.
    // One that follows another object may stand there as well at this moment: its strands are carried all the same,
    // so that they stay on the surface once that object moves.
    const Matrix hairToSurface = RoundToIdentity(surfaceToWorld.GetInverse() * hairToWorld);
    if (hairToSurface == Matrix() && !IsFollowingAnotherObject(op)) return std::nullopt;
    return hairToSurface;
}

bool GroundStrandsBase::IsFollowingAnotherObject(BaseObject* op) const {
    const HairObject* hairObject = GetHairObjectData(op);
    const BaseObject* followed = hairObject ? hairObject->GetFollowedObject() : nullptr;
    return followed && followed != TableModifier::GetInputObject();
}

bool GroundStrandsBase::IsCarriedToSurface(BaseObject* op) const {
    return GetRecordedHairToSurface(op) || GetHairToSurfaceToCarry(op);
}

std::optional<Matrix> GroundStrandsBase::GetRecordedHairToSurface(BaseObject* op) const {
    const std::optional<Matrix> hairToSurface = GetHairToSurfaceToCarry(op);
    const BaseContainer* data = op ? op->GetDataInstance() : nullptr;
    const std::optional<Matrix> recorded = data ? GetStoredTransform(*data, StoredHairToSurface) : std::nullopt;
    if (!recorded) return hairToSurface;
    // A record without the lock of its time, as scenes from before keep it, takes the lock of the moment, and the
    // mesh's space while the hair object follows the mesh again.
    const std::optional<Matrix> recordedUnlockedToHair = GetStoredTransform(*data, StoredUnlockedToHair);
    if (!recordedUnlockedToHair) return hairToSurface ? recorded : std::nullopt;
    // The strands stand where the hair object would without its lock, which a change of the lock leaves where it is:
    // the record holds the hair's space at the time, and the lock of then takes it to where it would stand unlocked.
    return RoundToIdentity(*recorded * *recordedUnlockedToHair * GetUnlockedToHairObject(op).GetInverse());
}

Matrix GroundStrandsBase::GetUnlockedToHairObject(BaseObject* op) {
    const HairObject* hairObject = GetHairObjectData(op);
    return hairObject ? hairObject->GetGroundingMatrix() : Matrix();
}

Matrix GroundStrandsBase::GetObjectToWorldTransform(BaseObject* op) const {
    const HairObject* hairObject = GetHairObjectData(op);
    return hairObject ? hairObject->GetSettledMatrix() : Matrix();
}

Matrix GroundStrandsBase::GetGroundSurfaceToWorldTransform(BaseObject* op) const {
    const HostTriangleMeshAccessHandle access = GetDistributionMeshAccess();
    return access ? access->GetMatrix(op ? op->GetDocument() : nullptr) : Matrix();
}

// The host's callbacks

bool GroundStrandsBase::Init(GeListNode* node) {
    if (!TableModifier::Init(node)) return false;
    Hair& grounding = dependencyHair_.GetHair();
    grounding.SetUsesStrandTopology(false);
    grounding.SetUsesGuideDependency(false);
    grounding.SetUseTopologyOrientation(false);
    grounding.SetUseStrandToObjectTransforms(true);
    grounding.SetUseSurfaceDependency(true);
    return true;
}

bool GroundStrandsBase::CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode,
                               COPYFLAGS flags, AliasTrans* trans) {
    if (!TableModifier::CopyTo(destination, sourceNode, destinationNode, flags, trans)) return false;
    if (flags == COPYFLAGS::NONE) return true;
    auto& copy = *static_cast<GroundStrandsBase*>(destination);
    const std::set<int> flips = {HairGrounder::FlipStrands};
    Core::ParameterContainer::CopyParameters(grounder_, copy.grounder_, HairGrounder::GetOperatorDefinition(), nullptr,
                                             &flips);
    copy.grounder_.SetFlipStrands(grounder_.GetFlipStrands());
    copy.grounder_.InvalidateLookupTables();
    copy.dependencyHair_.SetValue(dependencyHair_.GetHair());
    copy.dependencyHair_.SetHoldsGuides(dependencyHair_.HoldsGuides());
    copy.surfaceDependenciesGenerated_ = surfaceDependenciesGenerated_;
    copy.grounderDataLoaded_ = grounderDataLoaded_;
    copy.recordedMeshTopology_ = recordedMeshTopology_;
    copy.strandsOutOfSight_ = strandsOutOfSight_;
    return true;
}

bool GroundStrandsBase::Message(GeListNode* node, int type, void* data) {
    if (type == MSG_DESCRIPTION_POSTSETPARAMETER && data && !isWritingOwnValues_) {
        const auto* change = static_cast<const DescriptionPostSetValue*>(data);
        if (change->descid && GetDescriptionId(*change->descid) == GroundMesh) OnGroundMeshChanged();
    }
    if (type == MSG_DESCRIPTION_INITUNDO && GetBool(Ungrounded) && data) {
        // Switching grounding on or off changes what the hair object hands on.
        const auto* undo = static_cast<const DescriptionInitUndo*>(data);
        if (BaseObject* hairObject = GetHairObject(GetObject()); hairObject && undo->doc)
            undo->doc->AddUndo(UNDOTYPE::CHANGE, hairObject);
    }
    return TableModifier::Message(node, type, data);
}

void GroundStrandsBase::OnGroundMeshChanged() {
    if (GetBool(Ungrounded)) return;
    if (GetInputMesh(Get()->GetDocument())) {
        InvalidateDistributionMesh();
    } else {
        SetNodeBool(Get(), Ungrounded, true);
    }
}

bool GroundStrandsBase::GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) {
    if (!TableModifier::GetDDescription(node, description, flags)) return false;
    CustomGuiSpanButton::SetText(description, Ungrounded, UngroundedText, GroundedText);
    C4DGUISetupLinkForDistributionMesh(description, GroundMesh);
    return true;
}

bool GroundStrandsBase::GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) {
    if (id[0].id == GroundMesh) {
        GetMeshPlugLink(*this, node, value, flags);
        return true;
    }
    return TableModifier::GetDParameter(node, id, value, flags);
}

bool GroundStrandsBase::SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) {
    if (id[0].id == GroundMesh) {
        SetMeshPlugLink(*this, *this, node, value, flags);
        return true;
    }
    return TableModifier::SetDParameter(node, id, value, flags);
}

bool GroundStrandsBase::IsParameterEnabled(int id) const {
    return id != Ungrounded || GetInputMesh(Get()->GetDocument());
}

BaseObject* GroundStrandsBase::GetInputObject() const {
    return GetBool(Ungrounded) ? nullptr : TableModifier::GetInputObject();
}

bool RegisterGroundStrandsBase() {
    return RegisterDescription(PluginId::GroundStrandsBase, GroundStrandsBase::BaseDescription);
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
