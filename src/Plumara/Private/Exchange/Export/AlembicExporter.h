#pragma once

#include <optional>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Plumara/Private/Exchange/Export/UpDirection.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

using Xform3d = Geometry::Matrix<3, 4, double>;

/// Writes hair to Alembic archives, one curves object a node. Set the members, then call `Export`.
///
/// A file is replaced only once it is complete. A failure gives false, with why in `failure` for a file that cannot be
/// written, and logged otherwise; the files of earlier nodes or frames stay. Cancelling is no failure. What the
/// evaluator throws reaches the caller.
struct AlembicExporter {
    enum : int { Ogawa = 0, Hdf5 = 1 };

    /// One hair to export.
    struct AlembicNode {
        std::shared_ptr<void> userData;  ///< Handed to the evaluator.
        std::wstring name;
        std::vector<int> timeIndices = {};  ///< Which of the times are this node's; empty for all.
    };

    /// A node at one time.
    struct AlembicNodeState {
        const IHair* hair = nullptr;  ///< Null skips the time, which moves the node's later samples forward.
        Xform3f transform = Xform3f::Identity();
        std::shared_ptr<const void> owner = {};  ///< Kept until the sample is written.
    };

    /// `progress` runs from 0 to 1 in each file. Setting `cancel` ends the export with what has been written.
    using Evaluator = std::function<AlembicNodeState(void* userData, double time, float progress, bool& cancel)>;

    /// How the application text of our archives begins.
    static constexpr const char* ProductName = "Plumara";

    /// Geometry parameters.
    static constexpr const char* AlembicUserKey_strandId = "strandId";
    static constexpr const char* AlembicUserKey_strandGroup = "strandGroup";
    static constexpr const char* AlembicUserKey_channelPrefix = "chan_";
    /// The axes of each strand's root frame, as a 3x3 matrix whose rows are the images of X, Y and Z.
    static constexpr const char* AlembicUserKey_strandFrame = "strandFrame";
    /// One value: the longest strand of the whole hair that the curves stand for, where that is not their own longest.
    static constexpr const char* AlembicUserKey_referenceLength = "referenceLength";

    /// The user properties of an older layout, which is still read.
    static constexpr const char* AlembicUserKey_StrandChannelIndices = "StrandChannelIndices";
    static constexpr const char* AlembicUserKey_StrandChannelNames = "StrandChannelNames";
    static constexpr const char* AlembicUserKey_StrandData = "StrandData";
    static constexpr const char* AlembicUserKey_VertexChannelIndices = "VertexChannelIndices";
    static constexpr const char* AlembicUserKey_VertexChannelNames = "VertexChannelNames";
    static constexpr const char* AlembicUserKey_VertexData = "VertexData";
    static constexpr const char* AlembicUserKey_StrandIds = "StrandIds";
    static constexpr const char* AlembicUserKey_StrandGroups = "StrandGroups";

    static constexpr std::int16_t GroomVersionMajor = 1;
    static constexpr std::int16_t GroomVersionMinor = 4;

    /// Writes the nodes at the times, in seconds, which should increase in equal steps. A `filePath` whose name has a
    /// run of '#' gives a file for each time.
    bool Export(const std::vector<AlembicNode>& nodes, const std::vector<double>& times) const;

    /// As `Export`, taking any '#' literally.
    bool ExportWithoutPattern(const std::vector<AlembicNode>& nodes, const std::vector<double>& times) const;

    /// Writes all nodes to `filePath` itself.
    bool ExportSingleFile(const std::vector<AlembicNode>& nodes, const std::vector<double>& times) const;

    /// The archive's property that says whether its points are mirrored in Z (1) or not (0).
    static constexpr const char* MirroredInZProperty = "mirrored_z";

    /// A property of a curves object beside its schema, written with each sample where the points are stored mirrored
    /// or turned to another up axis: the `Xform3d` that takes them back to where the hair stood in its scene. A mirror
    /// or a turn of the up axis acts in the hair's object space, under its placement, so that this is the placement
    /// times the inverse of the whole transform that the points were stored under.
    static constexpr const char* ReadBackTransformProperty = "readBackTransform";

    /// The name that archives give of the program that wrote them.
    std::string GetApplicationText() const;

    mutable std::wstring filePath;  ///< After an export, the last file written.
    mutable std::string failure;    ///< After an export that could not write a file, why, in one line.
    std::string applicationVersion;
    std::string description;  ///< Dropped when it holds '=' or ';'.
    int format = Ogawa;
    Xform3f upDirectionTransform = Xform3f::Identity();  ///< Applied to the points before the node's transform.
    bool useNodeTransforms = true;
    bool exportTextureCoordinates = true;
    bool exportWidths = true;
    bool exportStrandChannels = true;
    bool exportStrandIds = true;
    bool exportStrandGroups = true;
    /// The frames of the strands' roots, for hair that has them, and the length that strands' shares are taken of,
    /// for hair that stands for a larger whole (a viewport's share of the render's hair): operators that wind strands
    /// about those frames, by their share of the longest, shape the hair read back as they shape the hair written.
    /// Written with every sample, turned and scaled like the points.
    bool exportStrandFrames = true;
    bool exportVelocities = false;       ///< How far each point moves in the interval below, not how fast.
    float velocityFrameOffset = 0;       ///< From the sample to the middle of the interval, in frames.
    float velocityFrameInterval = 0.5f;  ///< In frames.
    bool exportNormals = false;
    const std::vector<int>* vertexChannelSelection = nullptr;  ///< The channels to write; null for all.
    const std::vector<int>* strandChannelSelection = nullptr;
    bool filePerNode = false;  ///< "out.abc" becomes "out_NAME.ABC".
    double framesPerSecond = 24;
    bool exportGroomProperties = false;  ///< The "groom_" properties that game engines look for.
    bool keepUnevenTimes = false;        ///< Lists times that are not equally spaced, instead of evening them out.
    /// When set, the archive records whether its points are mirrored in Z. True says that the evaluator's transforms
    /// are placements times a mirror in Z on the right, scale (1, 1, -1), so that loading can undo the mirror under
    /// the placement.
    std::optional<bool> mirroredInZ;
    Evaluator evaluator;
};

}  // namespace Quorvel::Plumara
