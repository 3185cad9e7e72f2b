/*
 * Turns the successive states of one hair into samples of an Alembic curves object. Each call to
 * `Write` sends the channels, root frames and lengths to their own properties first, then fills a
 * sample with views of points and other arrays, and hands it to the curves writer last. Until that
 * last step the writer's sample count is the index of the sample in progress, and the helpers use
 * it to line up properties that start late or are written rarely. Members remember which
 * properties exist, so that what began at one sample can be carried on or filled in at another.
 */
#include "Plumara/Private/Exchange/Export/HairCurvesWriter.h"

#include <cmath>
#include <numeric>
#include <unordered_map>

#include "NativeTools/StringTools.h"
#include "Plumara/Private/Exchange/Export/UniqueNames.h"
#include "Plumara/Private/Hair/HairBaseSA.h"

namespace Quorvel::Plumara {
namespace {

using Alembic::DataTypeOf;

// The block size that `GetLargest` asks for, 65,536 widths. Comparing two floats is so cheap that
// small blocks would cost more to hand out than to work through.
constexpr int ReductionBlockSize = 1 << 16;

// Whatever is not per vertex counts as one value a strand, which Alembic calls uniform.
Alembic::Scope GetScope(IHair::StrandDataType type) {
    return type == IHair::PerVertex ? Alembic::Scope::Vertex : Alembic::Scope::Uniform;
}

// The comparison with 0 also turns away NaN, and the finite test turns away lengths whose square
// overflows: (1e20, 0, 0) has an infinite dot product in single precision and gives the X axis
// like a zero vector.
Vector3f UnitOrXAxis(const Vector3f& vector) {
    const float length = std::sqrt(Dot(vector, vector));
    return length > 0 && std::isfinite(length) ? vector / length : Vector3f(1, 0, 0);
}

/// The first point past the root that lies apart from it, or the last point when none does.
int FindPastRepeatedRoot(Span<const Vector3f> points) {
    // A strand of one point gives index 0, the root itself, so the caller's difference stays zero
    // and falls to the X axis. The strand must have at least one point.
    int next = std::min(1, points.size() - 1);
    while (next + 1 < points.size() && Dot(points[0] - points[next], points[0] - points[next]) == 0) ++next;
    return next;
}

/// Across the strand and the Z axis. The root looks back from the second point, so its normal is reversed. A point
/// that repeats the one before it has that one's normal, as if it were not there, and a repeated root looks back from
/// the first point past its copies.
void ComputeStrandNormals(Span<const Vector3f> points, Span<Vector3f> normals) {
    // The points go in order, because a repeated point copies the normal just written before it.
    // For (0, 0, 0) and (0, 2, 0), the root has direction (0, -1, 0) and normal (-1, 0, 0), and
    // the second point has direction (0, 1, 0) and normal (1, 0, 0).
    for (int i = 0; i < points.size(); ++i) {
        const int neighbour = i > 0 ? i - 1 : std::min(1, points.size() - 1);
        Vector3f along = points[i] - points[neighbour];
        if (Dot(along, along) == 0) {
            if (i > 0) {
                normals[i] = normals[i - 1];
                continue;
            }
            // Only the root gets here, having no earlier normal to copy. If all points coincide
            // the difference is still zero, the direction becomes the X axis and the normal (0,
            // -1, 0).
            along = points[0] - points[FindPastRepeatedRoot(points)];
        }
        const Vector3f direction = UnitOrXAxis(along);
        // A direction along Z has no X or Y part, so the vector is zero and the normal falls back
        // to the X axis.
        normals[i] = UnitOrXAxis({direction.y(), -direction.x(), 0});
    }
}

Core::Array<Vector3f> ComputeNormals(const PackedStrands& strands, Core::Array<Vector3f>& points) {
    auto normals = Core::Array<Vector3f>::Uninitialized(points.size());
    // Strands can run in parallel because each reads and fills only its own slice; the order
    // matters only within a strand.
    ParallelForEach(0, strands.GetStrandCount(), [&](int strand) {
        ComputeStrandNormals(strands.Slice(points, strand), strands.Slice(normals, strand));
    });
    return normals;
}

// The largest width, but never below 0, where both the blocks and the reduction start; no widths
// at all give 0.
float GetLargest(Span<const float> widths) {
    const auto larger = [](float a, float b) { return std::max(a, b); };
    const auto largestOfBlock = [&](int first, int last) {
        return std::accumulate(widths.begin() + first, widths.begin() + last, 0.0f, larger);
    };
    return ParallelReduce(0, widths.size(), 0.0f, largestOfBlock, larger, ReductionBlockSize);
}

Alembic::Bounds ToBounds(Box3f box, float margin) {
    // The empty box leaves before the margin is added, since enlarging it could make it look like
    // a real box. Otherwise each side moves out by the margin: 0 to 10 with a margin of 0.5
    // becomes -0.5 to 10.5.
    if (box.isEmpty()) return Alembic::EmptyBounds;
    box.enlarge(margin);
    return {box.pmin().x(), box.pmin().y(), box.pmin().z(), box.pmax().x(), box.pmax().y(), box.pmax().z()};
}

/// The axes of a strand's root frame as the points are stored: turned, and scaled, by the transform. The loader makes
/// them a rotation again.
Matrix3f GetStoredFrame(const Xform3f& transform, const Xform3f& strandToObject) {
    // Only the three axes are taken, as directions; the fourth column, the root's position, is
    // left out.
    const auto turn = [&](int axis) { return TransformVector(transform, strandToObject.column(axis)); };
    return Matrix3f::FromColumns(turn(0), turn(1), turn(2));
}

/// 1 for each strand that is the first to follow some guide most strongly.
std::vector<int8_t> MarkRepresentativeStrands(const IHair& hair) {
    struct Follower {
        int strand;
        float weight;
    };
    std::unordered_map<int, Follower> strongest;
    const GuideLists lists = hair.ReadGuideLists();
    std::vector<int8_t> marks(hair.GetStrandCount());
    // Hair without guides gives a 0 for each strand, not an empty list, so a parameter begun by
    // earlier hair can still be written at its full length.
    if (!hair.HasGuideDependency()) return marks;

    for (int strand = 0; strand < std::ssize(marks); ++strand) {
        const GuideDependency guides = GuideDependency::FromList(lists[strand]);
        for (int slot = 0; slot < GuideDependency::SlotCount; ++slot) {
            const Follower follower{strand, guides.guideWeights[slot]};
            // The first strand to name a guide is inserted, and later ones meet the entry already
            // there. The strict comparison below keeps the earlier strand on a tie: weights 0.5,
            // 0.8 and 0.8 for one guide on strands 0, 1 and 2 mark strand 1.
            Follower& best = strongest.try_emplace(guides.guideIndices[slot], follower).first->second;
            if (follower.weight > best.weight) best = follower;
        }
    }
    // A strand that wins several guides is marked once, and the map's order has no effect on the
    // result.
    for (const auto& [guide, follower] : strongest) marks[follower.strand] = 1;
    return marks;
}

}  // namespace

Box3f TransformAll(const Xform3f& transform, Span<Vector3f> points) {
    const auto transformBlock = [&](int first, int last) {
        const Span<Vector3f> block = points.subspan(first, last - first);
        // The bounds must be taken before the loop below overwrites the block.
        const Box3f bounds = Geometry::GetBoundsOfPoints(block);
        // The matrix is copied into a local that cannot overlap the points, so writing a point
        // does not force it to be read again.
        for (const Xform3f local = transform; Vector3f & point : block) point = local * point;
        return bounds;
    };
    return ParallelReduce(0, points.size(), Box3f(), transformBlock, [](Box3f a, const Box3f& b) { return a += b; });
}

HairCurvesWriter::HairCurvesWriter(const AlembicExporter& settings, Alembic::OutputObject& parent, std::string name,
                                   uint32_t sampling)
    : settings_(settings), curves_(parent, std::move(name), sampling) {
    if (settings_.exportGroomProperties) WriteGroomProperties();
}

void HairCurvesWriter::Write(const PackedStrands& strands, const Xform3f& transform, Span<const Vector3f> velocities,
                             const std::optional<Xform3d>& readBack) {
    const bool isFirst = curves_.GetSampleCount() == 0;
    // The channels are chosen from the first hair alone. Later samples read the same indices, so
    // their hair has to keep the same channel layout.
    if (isFirst && settings_.exportStrandChannels) PrepareStrandData(strands.GetHair());
    ExportStrandData(strands);
    WriteStrandFrames(strands, transform);
    WriteReferenceLength(strands.GetHair(), transform);
    WriteReadBackTransform(readBack);

    // The sample only points to its arrays. `description`, `normals`, `positions_` and
    // `pointCounts_` therefore have to live, unchanged, until `curves_.Write` returns.
    Alembic::CurvesSample sample;
    Description description;
    // The counts are compared strand by strand, so going from {3, 5} to {5, 3} is a new layout
    // although the total stays 8. The test for the first sample is needed for hair without
    // strands, whose counts equal the initial empty list.
    if (isFirst || strands.GetPointCounts() != pointCounts_) {
        sample.pointCounts = pointCounts_ = strands.GetPointCounts();
        if (settings_.exportWidths) DescribeWidths(strands, description, sample);
        if (settings_.exportTextureCoordinates) DescribeTextureCoordinates(strands, description, sample);
        WriteStrandParameters(strands);
    }

    // Read afresh for every sample, because `TransformAll` overwrites the points in place.
    strands.ReadPoints(positions_);
    Core::Array<Vector3f> normals;
    if (settings_.exportNormals) sample.normals = normals = ComputeNormals(strands, positions_);
    if (settings_.exportVelocities) sample.velocities = velocities;
    // `TransformAll` returns the box from before the move, so the box is transformed here. Under a
    // rotation the result can be larger than the tightest box. The margin is the largest width of
    // the last layout written, or 0 while there are no widths.
    sample.bounds = ToBounds(transform * TransformAll(transform, positions_), largestWidth_.value_or(0));
    sample.positions = positions_;
    curves_.Write(sample);
}

void HairCurvesWriter::WriteGroomProperties() {
    Alembic::OutputProperty& properties = curves_.GetUserProperties();
    properties.AddScalar("groom_version_major", DataTypeOf<int16_t>).WriteValue(AlembicExporter::GroomVersionMajor);
    properties.AddScalar("groom_version_minor", DataTypeOf<int16_t>).WriteValue(AlembicExporter::GroomVersionMinor);
    properties.AddScalar("groom_tool", Alembic::StringType).WriteString(settings_.GetApplicationText());
    properties.AddScalar("groom_properties", Alembic::StringType).WriteString("None");
}

void HairCurvesWriter::PrepareStrandData(const IHair& hair) {
    // One set of names serves both types, since all parameters share one compound. A vertex
    // channel and a strand channel that are both called "length" become "chan_length" and
    // "chan_length1", the vertex channel coming first.
    UniqueNames parameterNames;
    for (const IHair::StrandDataType type : {IHair::PerVertex, IHair::PerStrand}) {
        const std::vector<StrandChannelName> names = hair.GetStrandChannelNames(type);
        const auto add = [&](int index) {
            // A selected index that the hair does not have is skipped, and the other channels are
            // still written.
            if (!QV_VERIFY(index >= 0 && index < std::ssize(names))) return;
            const std::string name = AlembicExporter::AlembicUserKey_channelPrefix + ToAscii(names[index].View());
            channels_.push_back({type, index,
                                 &AddGeometryParameter(curves_.GetParameters(), parameterNames.Take(name),
                                                       DataTypeOf<float>, GetScope(type), curves_.GetSampling())});
        };
        const auto* selection =
            type == IHair::PerVertex ? settings_.vertexChannelSelection : settings_.strandChannelSelection;
        // A null selection takes every channel, while an empty one takes none.
        const int count = static_cast<int>(selection ? selection->size() : names.size());
        for (int i = 0; i < count; ++i) add(selection ? (*selection)[i] : i);
    }
}

void HairCurvesWriter::ExportStrandData(const PackedStrands& strands) {
    // One buffer serves the channels in turn, so each has to be written before the next is packed.
    Core::Array<float> buffer;
    for (const auto& [type, index, parameter] : channels_) {
        parameter->WriteArray(strands.Pack(type, strands.GetHair().ReadStrandChannel(type, index), buffer));
    }
}

void HairCurvesWriter::WriteStrandFrames(const PackedStrands& strands, const Xform3f& transform) {
    const IHair& hair = strands.GetHair();
    if (!strandFrames_ && settings_.exportStrandFrames && hair.HasStrandToObjectTransforms()) {
        strandFrames_ =
            &AddGeometryParameter(curves_.GetParameters(), AlembicExporter::AlembicUserKey_strandFrame,
                                  DataTypeOf<Matrix3f>, Alembic::Scope::Uniform, curves_.GetSampling(), "matrix");
        // The samples before stand in object space, as a file without frames has them: the frames start at the first
        // sample, so that each sample reads its own.
        for (const auto& [strandCount, earlier] : samplesWithoutFrames_) {
            strandFrames_->WriteArray(std::vector<Matrix3f>(strandCount, GetStoredFrame(earlier, Xform3f::Identity())));
        }
        // From here on `strandFrames_` is set and nothing is added to the list again.
        samplesWithoutFrames_.clear();
    }
    if (!strandFrames_) {
        // Remembered only while frames may still turn up; with the setting off the list would grow
        // for nothing.
        if (settings_.exportStrandFrames) samplesWithoutFrames_.push_back({strands.GetStrandCount(), transform});
        return;
    }
    // Hair that has lost its frames since the first sample is written as standing in object space.
    const Span<const Xform3f> transforms =
        hair.HasStrandToObjectTransforms() ? hair.ReadStrandToObjectTransforms() : Span<const Xform3f>();
    auto frames = Core::Array<Matrix3f>::Uninitialized(strands.GetStrandCount());
    ParallelForEach(0, strands.GetStrandCount(), [&](int strand) {
        frames[strand] =
            GetStoredFrame(transform, strand < transforms.size() ? transforms[strand] : Xform3f::Identity());
    });
    strandFrames_->WriteArray(frames);
}

void HairCurvesWriter::WriteReferenceLength(const IHair& hair, const Xform3f& transform) {
    if (!settings_.exportStrandFrames) return;
    const auto* base = dynamic_cast<const HairBaseSA*>(&hair);
    // Lengths grow with the transform's scale, the cube root of how much it grows volumes.
    const float volume = Dot(transform.column(0), Cross(transform.column(1), transform.column(2)));
    // A scale of 2 on all axes grows volumes by 8, so a length of 30 becomes 60. The absolute
    // value keeps a mirror, whose volume is negative, from making the length negative.
    const float length = base ? base->GetReferenceLength() * std::cbrt(std::abs(volume)) : 0;
    if (!referenceLength_ && length > 0) {
        referenceLength_ =
            &AddGeometryParameter(curves_.GetParameters(), AlembicExporter::AlembicUserKey_referenceLength,
                                  DataTypeOf<float>, Alembic::Scope::Constant, curves_.GetSampling());
        // The samples before stand for themselves, as readers take a length of 0.
        for (uint32_t earlier = 0; earlier < curves_.GetSampleCount(); ++earlier) referenceLength_->WriteValue(0.0f);
    }
    // Each sample has its own: hair that stands for itself there has 0.
    if (referenceLength_) referenceLength_->WriteValue(length);
}

void HairCurvesWriter::WriteReadBackTransform(const std::optional<Xform3d>& readBack) {
    if (!readBack) return;
    // Nothing is filled in for earlier samples: a transform first given at sample 3 would become
    // the property's sample 0. This is why it has to come with every sample or with none.
    if (!readBack_) {
        readBack_ = &curves_.GetObjectProperties().AddScalar(AlembicExporter::ReadBackTransformProperty,
                                                             DataTypeOf<Xform3d>, {}, curves_.GetSampling());
    }
    readBack_->WriteValue(*readBack);
}

// A component that has been written once is written for every later layout, so that none is left at a wrong length.

void HairCurvesWriter::DescribeWidths(const PackedStrands& strands, Description& storage,
                                      Alembic::CurvesSample& sample) {
    const IHair& hair = strands.GetHair();
    if (!hair.HasWidths() && !largestWidth_) return;
    if (!hair.HasWidths()) storage.widths.assign(strands.GetVertexCount(), HairBaseSA::DefaultWidth);
    // The packed widths may stand in `storage.widths`, which belongs to the caller and so outlives
    // this function.
    const Span<const float> widths =
        hair.HasWidths() ? strands.Pack(IHair::PerVertex, hair.ReadWidths(), storage.widths) : storage.widths;
    sample.widths = widths;
    largestWidth_ = GetLargest(widths);
}

void HairCurvesWriter::DescribeTextureCoordinates(const PackedStrands& strands, Description& storage,
                                                  Alembic::CurvesSample& sample) {
    const IHair& hair = strands.GetHair();
    if (!textureType_) {
        if (hair.GetTextureCoordinateChannelCount() == 0) return;
        // The type is settled once, because the scope of the parameter stays the same for the
        // whole file. Later hair that keeps its coordinates the other way is converted below.
        textureType_ = hair.GetTextureCoordinateDataType(0) == IHair::PerVertex ? IHair::PerVertex : IHair::PerStrand;
    }
    Core::Array<Vector3f> converted, buffer;
    Span<const Vector3f> stored = hair.ReadTextureCoordinates(0);
    if (hair.GetTextureCoordinateDataType(0) != textureType_) {
        converted.resize(hair.GetElementCount(*textureType_));
        hair.GetTextureCoordinates(0, 0, static_cast<int>(converted.size()), converted.data(), *textureType_);
        stored = converted;
    }
    const Span<const Vector3f> packed = strands.Pack(*textureType_, stored, buffer);
    // The third component is dropped. The copy in `storage` also frees the result from `converted`
    // and `buffer`, which end with this function.
    storage.textureCoordinates.ResizeUninitialized(packed.size());
    ParallelForEach(0, packed.size(), [&](int i) { storage.textureCoordinates[i] = {packed[i].x(), packed[i].y()}; });

    sample.textureCoordinates = storage.textureCoordinates;
    sample.textureScope = GetScope(*textureType_);
    if (settings_.exportGroomProperties && textureType_ == IHair::PerStrand) {
        WriteStrandParameter("groom_root_uv", storage.textureCoordinates, "vector");
    }
}

void HairCurvesWriter::WriteStrandParameters(const PackedStrands& strands) {
    const IHair& hair = strands.GetHair();
    const bool isGroom = settings_.exportGroomProperties;
    if (settings_.exportStrandIds) {
        const std::vector<StrandId> ids = strands.GetStrandIds();
        isGroom ? WriteStrandParameter("groom_id", std::vector<int32_t>(ids.begin(), ids.end()))
                : WriteStrandParameter(AlembicExporter::AlembicUserKey_strandId, ids);
    }
    // The name is both the one written and the key that tells whether groups were written before,
    // so it is chosen once for both uses.
    const char* const groupsName = isGroom ? "groom_group_id" : AlembicExporter::AlembicUserKey_strandGroup;
    if (settings_.exportStrandGroups && (hair.HasStrandGroups() || strandParameters_.contains(groupsName))) {
        Core::Array<int> buffer;
        WriteStrandParameter(groupsName, strands.Pack(IHair::PerStrand, hair.ReadStrandGroups(), buffer));
    }
    const char* const guidesName = "groom_guide";
    if (isGroom && (hair.HasGuideDependency() || strandParameters_.contains(guidesName))) {
        WriteStrandParameter(guidesName, MarkRepresentativeStrands(hair));
    }
}

/// Such a parameter is a single, timeless sample, until a second layout makes it follow the object's times.
template <class Values>
void HairCurvesWriter::WriteStrandParameter(const std::string& name, const Values& values,
                                            std::string_view interpretation) {
    using Value = typename Values::value_type;
    // The index of the sample in progress. Call this at most once for a name in each sample, and
    // before `curves_.Write`, or the parameter's samples no longer match the object's.
    const uint32_t sample = curves_.GetSampleCount();
    Alembic::OutputProperty*& parameter = strandParameters_[name];
    if (!parameter) {
        parameter = &AddGeometryParameter(curves_.GetParameters(), name, DataTypeOf<Value>, Alembic::Scope::Uniform, 0,
                                          interpretation);
        // A parameter that starts late gets an empty array as its sample 0, which the loop below
        // repeats. Started at sample 3, it holds empty arrays at 0, 1 and 2 and the values at 3.
        if (sample > 0) parameter->WriteArray(Span<const Value>());
    }
    // For a parameter written at sample 0 and again at sample 3, the count is 1 here; two repeats
    // bring it to 3, and the new values land at index 3.
    if (sample > 0) parameter->SetSampling(curves_.GetSampling());
    while (parameter->GetHeader().samples.count < sample) parameter->Repeat();
    parameter->WriteArray(values);
}

}  // namespace Quorvel::Plumara
