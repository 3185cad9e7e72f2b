// Saves a delta as the list of keys and values that scenes store.

#include <concepts>

#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Editing/Delta/IValueWriter.h"
#include "Plumara/Private/Editing/Delta/KeyedFormat.h"

namespace Quorvel::Plumara {

using Delta::Key;

// Indexed by `Key`, so both must keep the same order. Scenes store these spellings, and a changed
// one would no longer be found on loading. The null after the last name is not a key.
const wchar_t* const GuidesDelta::FlagNames[] = {L"v",  L"init", L"eg",  L"crc", L"drc", L"rcd", L"rcn", L"cg",  L"cv",
                                                 L"rm", L"ds",   L"vcd", L"dg",  L"s",   L"h",   L"f",   L"eg2", L"sd",
                                                 L"sg", L"sr",   L"cvc", L"rvc", L"dvc", L"mr",  L"mrd", nullptr};

// Runs index for index with `FlagNames`, but without the closing null. Note that "deleteStrands"
// belongs to `DeleteStrandsByFlags`, and "deleteStrands2" to `DeleteStrands`.
const wchar_t* const GuidesDelta::FlagNamesFull[] = {
    L"version",
    L"initialize",
    L"edit",
    L"createRootChannels",
    L"deleteRootChannels",
    L"changeRootChannelData",
    L"renameRootChannels",
    L"createGuides",
    L"createVertices",
    L"modifyRoots",
    L"deleteStrands",
    L"changeVertexChannelData",
    L"deleteStrands2",
    L"selectStrands",
    L"hideStrands",
    L"freezeStrands",
    L"edit2",
    L"changeStrandData",
    L"changeStrandGroups",
    L"strandRotation",
    L"createVertexChannels",
    L"renameVertexChannels",
    L"deleteVertexChannels",
    L"multiResolution",
    L"multiResolutionDelete",
};

/// Each overload of `Put` is the layout of one kind of record. Every collection is its count and then its elements.
class GuidesDelta::KeyedWriter {
public:
    // Whether shapes carry positions is settled once for the whole save, as the key and every
    // record under it must agree.
    KeyedWriter(const GuidesDelta& delta, IValueWriter& writer)
        : delta_(delta),
          writer_(writer),
          shapesHavePositions_(delta.isMultiResolution_ || !delta.rootModifications_.empty()) {}

    void Save(Changes mask) {
        // The current version is written, not the one the delta was loaded from, because the
        // records below are laid out in the current form.
        PutAll(Key::Version, CurrentVersion);
        if (delta_.isMultiResolution_) Put(Key::MultiResolution);
        // The input counts go only into a complete save; a partial one leaves them out.
        if (mask == All) PutAll(Key::Initialize, delta_.inputGuideCount_, delta_.inputRootChannelCount_);

        const std::uint32_t changes = mask & delta_.GetChanges();
        if (changes & CreatedGuides) PutAll(Key::CreateGuides, delta_.createdRoots_);
        if (changes & DeletedStrands) PutAll(Key::DeleteStrands, delta_.deletedStrands_);
        if (changes & CreatedVertices) PutAll(Key::CreateVertices, delta_.createdVertices_);
        if (changes & DeletedRootChannels) PutAll(Key::DeleteRootChannels, delta_.deletedRootChannels_);
        if (changes & DeletedVertexChannels) PutAll(Key::DeleteVertexChannels, delta_.deletedVertexChannels_);
        if (changes & CreatedRootChannels) PutAll(Key::CreateRootChannels, delta_.createdRootChannels_);
        if (changes & CreatedVertexChannels) PutAll(Key::CreateVertexChannels, delta_.createdVertexChannels_);
        if (changes & RenamedRootChannels) PutAll(Key::RenameRootChannels, delta_.newRootChannelNames_);
        if (changes & RenamedVertexChannels) PutAll(Key::RenameVertexChannels, delta_.newVertexChannelNames_);
        if (changes & StrandData) PutAll(Key::ChangeStrandData, delta_.strandDataChanges_);
        if (changes & VertexData) PutAll(Key::ChangeVertexChannelData, delta_.vertexDataChanges_);
        if (changes & ShapeChanges) {
            PutAll(shapesHavePositions_ ? Key::EditWithPositions : Key::Edit, delta_.guideShapeChanges_);
        }
        if (changes & RootModifications) PutAll(Key::ModifyRoots, delta_.rootModifications_);
        if (changes & StrandRotations) PutAll(Key::StrandRotation, delta_.strandRotationAngleDeltas_);

        // From here on the mask has no say. Selection, hiding and freezing go by their change
        // flags and not by whether the set is empty, so a cleared selection is saved as a count of
        // 0 and clears it on loading too.
        if (delta_.selectionChanged_) PutAll(Key::SelectStrands, delta_.selectedStrands_);
        if (delta_.hiddenChanged_) PutAll(Key::HideStrands, delta_.hiddenStrands_);
        if (delta_.frozenChanged_) PutAll(Key::FreezeStrands, delta_.frozenStrands_);
        if (!delta_.strandGroupChanges_.empty()) PutAll(Key::ChangeStrandGroups, delta_.strandGroupChanges_);
        if (!delta_.deletions_.empty()) PutAll(Key::MultiResolutionDelete, delta_.deletions_);
    }

private:
    // The comma fold runs from left to right, so values are written in the order they are passed.
    // The record layouts rely on this.
    void PutAll(const auto&... values) { (Put(values), ...); }

    void Put(Key key) { writer_.Write(FlagNames[static_cast<int>(key)]); }
    // Takes counts, indices, strand ids and flags alike; a bool becomes 0 or 1. `Key` is a scoped
    // enum and not integral, so it cannot end up here as a number.
    void Put(std::integral auto value) { writer_.Write(static_cast<int>(value)); }
    void Put(float value) { writer_.Write(double{value}); }
    void Put(const Vector3f& value) { writer_.Write(value); }
    // The temporary string provides the terminating null and lives until `Write` returns.
    void Put(const StrandChannelName& name) { writer_.Write(std::wstring(name.View()).c_str()); }
    void Put(const MeshSurfacePosition& position) { PutAll(position.faceIndex, position.barycentricCoordinate); }

    template <class T>
    void Put(const std::vector<T>& values) {
        Put(values.size());
        for (const T& value : values) Put(value);
    }

    template <class K, class T>
    void Put(const std::map<K, T>& entries) {
        Put(entries.size());
        for (const auto& [key, value] : entries) PutAll(key, value);
    }

    void Put(const StrandIdSet& ids) {
        // Sorting makes equal sets give equal lists, whatever order the set itself iterates in.
        std::vector<StrandId> sorted(ids.begin(), ids.end());
        std::ranges::sort(sorted);
        Put(sorted);
    }

    void Put(const std::vector<NewChannelName>& names) {
        // Counts just the changed names, since the loop skips the others. If only channel 3 of
        // four is renamed, the list gets 1, 3 and the name; the index has to be stored because
        // places are lost.
        Put(std::ranges::count_if(names, &NewChannelName::isChanged));
        for (size_t channel = 0; channel < names.size(); ++channel) {
            if (names[channel].isChanged) PutAll(channel, names[channel].name);
        }
    }

    void Put(const CreatedChannel& channel) { Put(channel.GetName()); }
    // Writes no id, as the map that holds these changes has already put it out as the key. Vertex
    // changes stand in a plain list and bring their own.
    void Put(const StrandDataChange& change) { Put(change.channelValues); }
    void Put(const VertexDataChange& change) { PutAll(change.strandId, change.channelValueDeltas); }
    void Put(const Delta::Deletion& deletion) { PutAll(deletion.surfacePosition, deletion.data); }

    void Put(const CreatedRoot& root) {
        const auto& [face, barycentric] = root.surfacePosition;
        // The same order as in `ReadCreatedRoots`: face, first vertex, point count, coordinate.
        // Moving one here means moving it there.
        PutAll(face, root.firstVertexIndex, root.pointCount, barycentric);
    }

    void Put(const Delta::ShapeChange& change) {
        Put(change.data.strandId);
        // The loader learns from the key alone whether a position follows the id.
        if (shapesHavePositions_) Put(change.surfacePosition);
        Put(change.data.offsets);
    }

    void Put(const RootModification& root) {
        // Each flag tells the loader whether its value follows. A root with neither takes four
        // values: the id, 0, 0 and the rotation, which has no flag and is written even when it is
        // zero.
        PutAll(root.strandId, root.hasFaceIndex);
        if (root.hasFaceIndex) Put(root.faceIndex);
        Put(root.hasBarycentricCoordinate);
        if (root.hasBarycentricCoordinate) Put(root.barycentricCoordinate);
        Put(root.rotationAngleDelta);
    }

    const GuidesDelta& delta_;
    IValueWriter& writer_;
    const bool shapesHavePositions_;
};

void GuidesDelta::Save(IValueWriter& writer, Changes changes) const {
    KeyedWriter(*this, writer).Save(changes);
}

}  // namespace Quorvel::Plumara
