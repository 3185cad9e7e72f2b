/*
 * Samples hair nodes through a caller's evaluator and writes them to Alembic archives. The public
 * methods validate the times and then hand over to an `ExportJob`, which may split the work into a
 * file per frame, a file per node, or both, before `WriteArchive` writes one file. There, each
 * node gets a curves writer, and `WriteSamples` evaluates it at each of its times. The evaluator
 * can cancel through a flag that the loops check, and a cancelled export still counts as a
 * success.
 */
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"

#include <algorithm>
#include <cmath>

#include "Alembic/InputArchive.h"
#include "Alembic/OutputArchive.h"
#include "NativeTools/Log.h"
#include "NativeTools/Platform.h"
#include "NativeTools/StringTools.h"
#include "Plumara/Private/Exchange/Export/HairCurvesWriter.h"
#include "Plumara/Private/Exchange/Export/UniqueNames.h"
#include "Plumara/Private/Exchange/FileSequence.h"

namespace Quorvel::Plumara {
namespace {

using Node = AlembicExporter::AlembicNode;
using NodeState = AlembicExporter::AlembicNodeState;
using Nodes = std::vector<Node>;
using Times = std::vector<double>;

constexpr const char* UnnamedNode = "Hair";

// Negates z. It is multiplied on the right of a node's transform, so it acts on the points before
// that transform does.
constexpr Xform3f MirrorInZ =
    Xform3f::FromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 0));

/// The inverse; nothing when an axis has collapsed.
std::optional<Xform3d> Invert(const Xform3d& transform) {
    using Vector3d = Geometry::Vector3d;
    const Vector3d x = transform.column(0), y = transform.column(1), z = transform.column(2);
    // The rows of the inverse are the cross products of the axes over the determinant.
    const Vector3d rows[] = {Cross(y, z), Cross(z, x), Cross(x, y)};
    const double determinant = Dot(x, rows[0]);
    if (determinant == 0 || !std::isfinite(determinant)) return std::nullopt;
    // Elements run column by column, so element 5 is row 2, column 1. A uniform scale of 2 has
    // determinant 8 and a first row of (4, 0, 0), which gives 0.5 on the diagonal.
    Xform3d inverse = Xform3d::Generate([&](int i) { return i < 9 ? rows[i % 3][i / 3] / determinant : 0.0; });
    // The inverse must also undo the translation, turned and scaled by its own linear part: for a
    // scale of 2 and a translation of 4 in x, this is -2, and x = 4 goes back to 2 - 2 = 0.
    inverse.setTranslation(-TransformVector(inverse, transform.translation()));
    return inverse;
}

/// What takes points stored under `stored` back to where they stood under `placement`. A placement that collapses
/// them cannot be undone: they are read back as they are stored.
Xform3d GetReadBackTransform(const Xform3f& placement, const Xform3f& stored) {
    const std::optional<Xform3d> unstored = Invert(Xform3d(stored));
    // The stored transform is undone first and the placement applied after it. Without node
    // transforms the placement is the identity, so the result is simply the inverse of the
    // up-direction transform.
    return unstored ? Xform3d(placement) * *unstored : Xform3d::Identity();
}

// Runs before any job starts, because later steps rely on it: `MakeSampling` reads the first time
// and `GetNodeTimes` indexes the list unchecked. An empty node list passes.
bool CheckTimes(const Nodes& nodes, const Times& times) {
    const auto isTimeIndex = [&](int index) { return index >= 0 && index < std::ssize(times); };
    const bool areValid =
        !times.empty() && std::ranges::all_of(times, [](double time) { return std::isfinite(time); }) &&
        std::ranges::all_of(nodes,
                            [&](const Node& node) { return std::ranges::all_of(node.timeIndices, isTimeIndex); });
    if (!areValid) QV_LOG_ERROR("Invalid times specified for Alembic export");
    return areValid;
}

Times GetNodeTimes(const Node& node, const Times& times) {
    // No indices means all times. Otherwise the indices' order and repeats are kept, so indices 0
    // and 2 of times 0, 0.5, 1 give 0 and 1.
    if (node.timeIndices.empty()) return times;
    Times chosen;
    for (const int index : node.timeIndices) chosen.push_back(times[index]);
    return chosen;
}

/// The nodes that have one of the times, for a file that holds this time alone.
Nodes GetNodesAt(const Nodes& nodes, int timeIndex) {
    Nodes present;
    for (const Node& node : nodes) {
        if (node.timeIndices.empty() || std::ranges::count(node.timeIndices, timeIndex) > 0) {
            // The time indices are dropped on purpose: the file gets a list of one time, where an
            // index such as 5 would be out of range and an empty list selects that one time.
            present.push_back({node.userData, node.name});
        }
    }
    return present;
}

Alembic::TimeSampling MakeSampling(const Times& times, bool keepUnevenTimes) {
    constexpr double DefaultStep = 1.0 / 24;
    constexpr double Tolerance = 1e-5;
    // The first two times set the step. A single time, or a second one that does not come later,
    // falls back to the default, which keeps the step positive.
    const double step = times.size() > 1 && times[1] > times[0] ? times[1] - times[0] : DefaultStep;
    const auto uniform = Alembic::TimeSampling::Uniform(step, times[0]);
    for (uint32_t i = 0; keepUnevenTimes && i < times.size(); ++i) {
        // One time off the even grid stores the whole list: 0, 1, 3 has step 1, so the third time
        // is expected at 2 and is off by 1. Without `keepUnevenTimes`, the even grid is used
        // regardless.
        if (std::abs(uniform.GetTime(i) - times[i]) > Tolerance) return {Alembic::TimeSampling::Acyclic, times};
    }
    return uniform;
}

std::wstring_view WithoutExtension(std::wstring_view path) {
    constexpr size_t ExtensionSize = 4;
    // Looks at the last four characters, or fewer for a shorter path: "hair.abc" becomes "hair",
    // while "hair.usda" stays whole. The separator check keeps a dot that ends a folder's name
    // from passing for an extension.
    const size_t dot = path.size() - std::min(path.size(), ExtensionSize);
    const bool hasExtension = path.substr(dot).starts_with(L'.') && path.find(DirectorySeparator(), dot) == path.npos;
    return hasExtension ? path.substr(0, dot) : path;
}

/// One call of an export operation. Its steps give false for a failure, and stop early after a cancel.
class ExportJob {
    /// A node's state at a time, as its points are stored.
    struct StoredState : NodeState {
        std::optional<Xform3d> readBack = {};  ///< See `AlembicExporter::ReadBackTransformProperty`.
    };

public:
    // The job holds a reference, so the exporter must outlive it, and the file path and failure
    // text that the job assigns land in the caller's exporter.
    explicit ExportJob(const AlembicExporter& settings) : settings_(settings) {}

    bool WriteSequence(const HashSequencePattern& pattern, const Nodes& nodes, const Times& times) {
        for (int i = 0; i < std::ssize(times) && !cancel_; ++i) {
            const std::optional<int> frame = GetFrameNumber(times[i], settings_.framesPerSecond);
            if (!frame) {
                QV_LOG_ERROR("Time {} has no frame number for Alembic export", times[i]);
                return false;
            }
            const Nodes present = GetNodesAt(nodes, i);
            // A frame at which no node has a sample gets no file. An export without nodes still
            // writes an empty archive for each frame.
            if (present.empty() && !nodes.empty()) continue;
            settings_.filePath = pattern.GetPath(*frame);
            if (!WriteFiles(present, {times[i]})) return false;
        }
        return true;
    }

    bool WriteFiles(const Nodes& nodes, const Times& times) {
        if (!settings_.filePerNode) return WriteFile(nodes, times);

        // Taken before the loop, which overwrites `filePath` for each node.
        const std::wstring stem(WithoutExtension(settings_.filePath));
        UniqueNames names("|\\");
        for (const Node& node : nodes) {
            // With "hair.abc" and a node whose name is taken unchanged as "Fur", the file is
            // "hair_Fur.ABC".
            settings_.filePath = stem + L'_' + ToWideChar(names.Take(ToMultiByteChar(node.name))) + L".ABC";
            // The full time list is passed on because the node's indices refer to it.
            if (!WriteFile({node}, times)) return false;
            if (cancel_) break;
        }
        return true;
    }

    bool WriteFile(const Nodes& nodes, const Times& times) {
        if (settings_.format != AlembicExporter::Ogawa && settings_.format != AlembicExporter::Hdf5) {
            QV_LOG_ERROR("Invalid Alembic format specified: {}", settings_.format);
            return false;
        }
        try {
            WriteArchive(FileNameToMultiByteChar(settings_.filePath), nodes, times);
            return true;
        } catch (const Alembic::ArchiveError& error) {
            // The caller is given why, and says it where the save was asked for: a log line would say it again.
            settings_.failure = FileNameToMultiByteChar(settings_.filePath) + ": " + error.what();
            return false;
        }
    }

private:
    void WriteArchive(const std::string& path, const Nodes& nodes, const Times& times) {
        const bool isHdf5 = settings_.format == AlembicExporter::Hdf5;
        const std::string description = Alembic::Metadata::CanHold(settings_.description) ? settings_.description : "";
        Alembic::OutputArchive archive(path, isHdf5 ? Alembic::Backend::Hdf5 : Alembic::Backend::Ogawa,
                                       Alembic::MakeArchiveMetadata(settings_.GetApplicationText(), description));
        UniqueNames names;
        if (isHdf5) {
            // Claimed before any node takes a name, so the order matters.
            for (const char* reserved : {".", ".prop"}) names.Take(reserved);
        }

        written_ = 0;
        // Progress runs from 0 to 1 within each file: 2 nodes with 3 times give 5, and the samples
        // report 0/5 to 5/5. The lower bound of 1 avoids dividing by zero for a single sample.
        lastSample_ = std::max<int64_t>(std::ssize(nodes) * std::ssize(times) - 1, 1);
        for (size_t i = 0; i < nodes.size() && !cancel_; ++i) {
            const Times nodeTimes = GetNodeTimes(nodes[i], times);
            const std::string name = names.Take(nodes[i].name.empty() ? UnnamedNode : ToMultiByteChar(nodes[i].name));
            HairCurvesWriter writer(settings_, archive.GetTop(), name,
                                    archive.AddTimeSampling(MakeSampling(nodeTimes, settings_.keepUnevenTimes)));
            WriteSamples(nodes[i], nodeTimes, writer);
            archive.GetTop()
                .GetProperties()
                .AddScalar(Format("{}.samples", i), Alembic::DataTypeOf<uint32_t>)
                .WriteValue(static_cast<uint32_t>(nodeTimes.size()));
        }
        if (settings_.mirroredInZ) {
            archive.GetTop()
                .GetProperties()
                .AddScalar(AlembicExporter::MirroredInZProperty, Alembic::DataTypeOf<uint32_t>)
                .WriteValue(static_cast<uint32_t>(*settings_.mirroredInZ));
        }
        // When a cancel comes before the first sample and the path already holds an archive, the
        // commit is skipped so that this archive is not replaced by an empty one. A later cancel
        // still commits the samples written so far.
        const bool wouldOnlyErase = cancel_ && written_ == 0 && Alembic::InputArchive::Identify(path);
        if (!wouldOnlyErase) archive.Commit();
    }

    void WriteSamples(const Node& node, const Times& times, HairCurvesWriter& writer) {
        for (const double time : times) {
            const StoredState state =
                Evaluate(node, time, static_cast<float>(written_) / static_cast<float>(lastSample_));
            // The evaluator may have set the flag during the call above, so its result is dropped
            // before anything is written.
            if (cancel_) return;
            if (!state.hair) continue;
            if (!settings_.exportVelocities) {
                writer.Write(PackedStrands(*state.hair), state.transform, {}, state.readBack);
            } else if (!WriteWithVelocities(node, time, state, writer)) {
                return;
            }
            ++written_;
        }
    }

    /// False, with nothing written, when the node has no hair at either end of the interval.
    bool WriteWithVelocities(const Node& node, double time, const StoredState& state, HairCurvesWriter& writer) {
        // The evaluator may give the same hair object, changed, for the other times.
        const std::unique_ptr<IHair> hair(state.hair->Instantiate());
        hair->CopyFrom(*state.hair);
        // Packed from the copy, because the two `ReadPositions` calls below run the evaluator
        // again.
        const PackedStrands strands(*hair);

        Core::Array<Vector3f> start, velocities;
        // The interval is centred on the offset: with offset 0 and interval 1, the points are read
        // half a frame before and half a frame after the sample.
        const float halfInterval = settings_.velocityFrameInterval / 2;
        if (!ReadPositions(node, time, settings_.velocityFrameOffset - halfInterval, strands, start) ||
            !ReadPositions(node, time, settings_.velocityFrameOffset + halfInterval, strands, velocities)) {
            return false;
        }
        // An empty array means that the strands at that end are laid out differently, so points
        // cannot be paired and the sample gets zero velocities.
        if (start.empty() || velocities.empty()) {
            velocities.assign(strands.GetVertexCount(), Vector3f());
        } else {
            ParallelForEach(0, strands.GetVertexCount(), [&](int vertex) { velocities[vertex] -= start[vertex]; });
        }
        writer.Write(strands, state.transform, velocities, state.readBack);
        return true;
    }

    /// The points some frames after a time; none when the strands there are not laid out like `strands`.
    bool ReadPositions(const Node& node, double time, float frames, const PackedStrands& strands,
                       Core::Array<Vector3f>& positions) {
        const StoredState state = Evaluate(node, static_cast<float>(time + frames / settings_.framesPerSecond), 1);
        if (cancel_ || !state.hair) return false;
        const PackedStrands moved(*state.hair);
        // Equal point counts for every strand let vertex i at one time stand for vertex i at the
        // other.
        if (moved.GetPointCounts() == strands.GetPointCounts()) {
            moved.ReadPoints(positions);
            // Applying the transform of that moment makes the node's own movement part of the
            // velocity, along with the movement of its points.
            TransformAll(state.transform, positions);
        }
        return true;
    }

    /// The node's state, with the whole transform that its points are stored under, and what undoes the mirror and the
    /// up axis in that transform where it holds either.
    StoredState Evaluate(const Node& node, double time, float progress) {
        StoredState state{settings_.evaluator(node.userData.get(), time, progress, cancel_)};
        const Xform3f& up = settings_.upDirectionTransform;
        const bool isMirrored = settings_.mirroredInZ.value_or(false);
        // Must be worked out before `state.transform` is overwritten below. The mirror enters it
        // only when node transforms are in use.
        const Xform3f placement = !settings_.useNodeTransforms ? Xform3f::Identity()
                                  : isMirrored                 ? state.transform * MirrorInZ
                                                               : state.transform;
        // The up-direction transform is on the right, so it turns the points before the node's
        // transform places them.
        state.transform = settings_.useNodeTransforms ? state.transform * up : up;
        if (isMirrored || up != Xform3f::Identity()) state.readBack = GetReadBackTransform(placement, state.transform);
        return state;
    }

    const AlembicExporter& settings_;
    // Handed to the evaluator with each call and set nowhere else in the job. Once set it stays
    // set, so it ends the loops over samples, nodes and frames in turn.
    bool cancel_ = false;
    int64_t written_ = 0;
    int64_t lastSample_ = 1;
};

}  // namespace

bool AlembicExporter::Export(const Nodes& nodes, const Times& times) const {
    const std::optional<HashSequencePattern> pattern = HashSequencePattern::Parse(filePath);
    // A path without a frame pattern puts all times in one file, or in one per node.
    if (!pattern) return ExportWithoutPattern(nodes, times);
    return CheckTimes(nodes, times) && ExportJob(*this).WriteSequence(*pattern, nodes, times);
}

bool AlembicExporter::ExportWithoutPattern(const Nodes& nodes, const Times& times) const {
    return CheckTimes(nodes, times) && ExportJob(*this).WriteFiles(nodes, times);
}

bool AlembicExporter::ExportSingleFile(const Nodes& nodes, const Times& times) const {
    // Goes straight to `WriteFile`, so neither a frame pattern in the path nor `filePerNode` has
    // an effect.
    return CheckTimes(nodes, times) && ExportJob(*this).WriteFile(nodes, times);
}

std::string AlembicExporter::GetApplicationText() const {
    return Format("{0} {1} AlembicExporter v{1}", ProductName, applicationVersion);
}

}  // namespace Quorvel::Plumara
