#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Plumara/Private/Exchange/Import/LoadedHair.h"
#include "Plumara/Private/Hair/HairBaseSA.h"

namespace Quorvel::Plumara {

/// Reads the curves of Alembic files into plain arrays, object after object.
///
/// Curves are found below transforms and other geometry, not below plain groups or instances, and their points are
/// taken as they are stored: no transform of the archive is applied, only the one with which our own curves say where
/// their hair stood. Point counts, widths and ids are read whatever the selection.
class AlembicLoader : public LoadedHair {
public:
    using Selection = HairBaseSA::HairComponentSelection;

    /// The frame that stands for all files of a sequence.
    static constexpr int AllFrames = -1;

    /// Whether the name ends in ".abc", in any case.
    static bool CanLoadFromFile(std::wstring_view path);

    /// Whether the file is an archive that this system wrote, or an archive that cannot be read safely at all, which
    /// is taken so that opening it says so.
    static bool IsPlumaraAlembicFile(std::wstring_view path);

    /// Why an archive cannot be read safely at all ("it is damaged: ..."); nothing when it can.
    static std::optional<std::string> FindDamage(std::wstring_view path);

    /// Replaces what is loaded by a file, by all files of a sequence, or by one frame of a sequence. Strands are
    /// numbered when no file has ids. False when there is no such file, or all failed and none gave anything.
    bool LoadFromFile(const wchar_t* path, const Selection& selection, bool firstSampleOnly, int frame);

    /// Adds the strands of a file to those loaded or, when `frameTime` marks it as a frame of their sequence, only its
    /// times. Objects that start before the latest loaded time are passed over. False when anything could not be read;
    /// the sound objects before it are added all the same.
    bool AppendFromFile(const wchar_t* path, const Selection& selection, bool firstSampleOnly, const float* frameTime);

    /// Forgets all but `sequenceFrameNumbers`.
    void Clear();

    /// Gives the strands the ids 0, 1, 2 and so on.
    void GenerateSequentialStrandIds();

    /// Whether the points of an archive that does not say are taken as mirrored in Z. Points stored mirrored are
    /// mirrored back as they load: under their hair's placement where the curves say where it stood, else as a whole.
    bool assumeMirroredInZ = false;

    /// The frames of the sequence that `LoadFromFile` last listed; empty for a plain file.
    std::vector<int> sequenceFrameNumbers;

    /// Warns where curves loaded from the file repeat a strand id. A hair's ids are unique: of the curves that share
    /// one, only the first keeps it.
    void WarnOfRepeatedStrandIds(const wchar_t* path) const;

private:
    void AppendFrame(const LoadedHair& frame);
    void StandInObjectSpaceWhereFramesAreMissing();
};

}  // namespace Quorvel::Plumara
