// Loads a delta from the list of keys and values that scenes store.

#include <array>

#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Editing/Delta/IValueReader.h"
#include "Plumara/Private/Editing/Delta/KeyedFormat.h"

namespace Quorvel::Plumara {
namespace {

using Delta::Key;

/// The values of one key, which end where the next key stands. Whatever is read past them is zero.
class Section {
public:
    // Moves the reader that every section of a load shares, so one section must be read through
    // before the next is made. `first` may equal `end`, which leaves no values, but must not
    // exceed it, as the difference is unsigned.
    Section(IValueReader& reader, unsigned first, unsigned end) : reader_(reader), left_(end - first) {
        reader.SetPosition(first);
    }

    int Integer() { return Take() ? reader_.ReadInteger() : 0; }
    StrandId Id() { return static_cast<StrandId>(Integer()); }
    float Float() { return Take() ? static_cast<float>(reader_.ReadDouble()) : 0; }
    Vector3f Vector() { return Take() ? reader_.ReadVector3() : Vector3f(); }
    std::wstring String() { return Take() ? reader_.ReadString() : std::wstring(); }
    // The braces fix the order of the two reads: the face index first, then the coordinate. As
    // function arguments they could run in either order.
    MeshSurfacePosition Position() { return {Integer(), Vector()}; }

    /// False once something was asked for that is not there.
    bool IsIntact() const { return isIntact_; }
    /// For a reader that takes fewer values than it was told of, so that it never asks for them.
    void MarkShort() { isIntact_ = false; }
    unsigned GetValuesLeft() const { return left_; }

    /// Reads a count, and calls `readRecord` that often, or until fewer than `valueCount` values are left.
    void ForEachRecord(unsigned valueCount, auto readRecord) {
        // `valueCount` is the least a record can take, not its exact size. With a count of 5, a
        // `valueCount` of 2 and 3 values left, the first record is read, the second finds 1 value
        // and ends the loop, and the section is no longer intact. A nested call that runs short
        // ends the outer loop too, as both share `isIntact_`. A count of zero or less reads
        // nothing and is no damage.
        for (int count = Integer(); count > 0 && isIntact_; --count) {
            isIntact_ = left_ >= valueCount;
            if (isIntact_) readRecord();
        }
    }

    template <class T>
    std::vector<T> List(T (Section::*read)()) {
        std::vector<T> values;
        ForEachRecord(1, [&] { values.push_back((this->*read)()); });
        return values;
    }

    std::vector<bool> Flags() {
        const std::vector<int> values = List(&Section::Integer);
        return {values.begin(), values.end()};
    }

private:
    // Every typed read asks here first. On failure the reader is not touched, so a short section
    // never takes the next key or its values for its own.
    bool Take() {
        if (left_ == 0) return isIntact_ = false;
        --left_;
        return true;
    }

    IValueReader& reader_;
    unsigned left_;
    bool isIntact_ = true;
};

// Half open: `first` is the position after the key, and `end` is that of the next key or the
// length of the list. A key without values has both equal.
struct Extent {
    unsigned first;
    unsigned end;
};
using KeyExtents = std::array<std::optional<Extent>, GuidesDelta::FlagCount>;

/// The values per record of a key whose records hold channel names; 0 for any other key.
unsigned GetNamedRecordSize(Key key) {
    // A created channel is stored as its name alone, a renamed one as its index and its new name.
    // These sizes must follow the records that `KeyedWriter` puts out, or the scan would resume in
    // the wrong place.
    if (key == Key::CreateRootChannels || key == Key::CreateVertexChannels) return 1;
    return key == Key::RenameRootChannels || key == Key::RenameVertexChannels ? 2 : 0;
}

/// Where the values of each key's first occurrence lie. Channel names are stepped over, as they may be spelt like keys.
KeyExtents FindKeys(IValueReader& reader) {
    const Span<const wchar_t* const> names(GuidesDelta::FlagNames, GuidesDelta::FlagCount);
    const unsigned count = reader.GetArgumentCount();
    KeyExtents extents;
    Extent* open = nullptr;
    for (unsigned position = 0; position < count; ++position) {
        reader.SetPosition(position);
        const std::wstring text = reader.ReadString();
        // A number reads as the empty string, so this passes over it without a search. The index
        // of a name found here is also its `Key`.
        const auto name = text.empty() ? names.end() : std::find(names.begin(), names.end(), text);
        if (name == names.end()) continue;

        if (open) open->end = position;
        std::optional<Extent>& extent = extents[name - names.begin()];
        // A repeated key still ends the section before it, but opens none itself, so the values
        // after it belong to no key. The pointer stays good because the array never moves its
        // elements.
        open = extent ? nullptr : &extent.emplace(Extent{position + 1, count});
        if (const unsigned recordSize = GetNamedRecordSize(Key(name - names.begin()))) {
            // Reading the key has moved the reader on to the count. The product is taken in 64
            // bits, as twice a large count would not fit an int.
            const std::int64_t valueCount = std::int64_t{reader.ReadInteger()} * recordSize;
            // With "crc" at position 4, the count 2 at 5 and names at 6 and 7, the position
            // becomes 7 and the loop goes on at 8. A count that is negative or larger than the
            // list is not followed, and the scan goes on value by value.
            if (valueCount > 0 && valueCount < count - position) position += static_cast<unsigned>(valueCount) + 1;
        }
    }
    return extents;
}

}  // namespace

// Fills a delta in two passes: `FindKeys` locates the sections, then `Read` handles them in the
// order of `Key`. That order matters, as the version decides how later records are laid out. A
// damaged section does not stop the others from loading.
class GuidesDelta::KeyedLoader {
public:
    explicit KeyedLoader(GuidesDelta& delta) : delta_(delta) {}

    /// False when a key has fewer values than its records need.
    bool Load(IValueReader& reader) {
        const KeyExtents extents = FindKeys(reader);
        bool isIntact = true;
        // Stands for a list without a version key.
        delta_.version_ = 1;
        // Set before the loop because `ReadShapeChanges` depends on it, while its key comes after
        // both edit keys in `Key`.
        delta_.isMultiResolution_ = extents[static_cast<int>(Key::MultiResolution)].has_value();
        for (int key = 0; key < FlagCount; ++key) {
            if (!extents[key]) continue;
            Section in(reader, extents[key]->first, extents[key]->end);
            Read(Key(key), in);
            isIntact &= in.IsIntact();
        }
        // With that key present, `RestoreDeletedChannels` has already raised the input count to
        // the number of flags.
        if (!extents[static_cast<int>(Key::DeleteVertexChannels)]) InferVertexChannelCount();
        // Needs the created roots and the edits that name them, so it follows the loop. It must
        // precede `FinishLoading`, which builds the lookup tables from the final ids.
        delta_.ConvertNewGuideShapeChangeIds();
        // `FinishLoading` stands first so that it runs for a damaged list as well; the other way
        // round, `&&` would skip it.
        return delta_.FinishLoading() && isIntact;
    }

private:
    void Read(Key key, Section& in) {
        switch (key) {
            case Key::Version: delta_.version_ = in.Integer(); break;
            case Key::Initialize:
                delta_.SetInputGuideCount(std::max(in.Integer(), 0));
                delta_.SetInputPerRootChannelCount(in.Integer());
                break;
            case Key::Edit: return ReadShapeChanges(in, false);
            case Key::EditWithPositions: return ReadShapeChanges(in, true);
            case Key::CreateRootChannels: return ReadCreatedChannels(in, IHair::PerStrand);
            case Key::CreateVertexChannels: return ReadCreatedChannels(in, IHair::PerVertex);
            case Key::DeleteRootChannels: return delta_.RestoreDeletedChannels(IHair::PerStrand, in.Flags());
            case Key::DeleteVertexChannels: return delta_.RestoreDeletedChannels(IHair::PerVertex, in.Flags());
            case Key::RenameRootChannels: return ReadNewNames(in, delta_.newRootChannelNames_);
            case Key::RenameVertexChannels: return ReadNewNames(in, delta_.newVertexChannelNames_);
            case Key::ChangeRootChannelData: return ReadStrandDataByIndex(in);
            case Key::ChangeStrandData: return ReadStrandData(in);
            case Key::ChangeVertexChannelData: return ReadVertexData(in);
            case Key::CreateGuides: return ReadCreatedRoots(in);
            case Key::CreateVertices: delta_.createdVertices_ = in.List(&Section::Vector); break;
            case Key::ModifyRoots: return ReadRootModifications(in);
            case Key::DeleteStrandsByFlags: return ReadDeletedStrandFlags(in);
            case Key::DeleteStrands: return in.ForEachRecord(1, [&] { delta_.DeleteStrand(in.Id()); });
            case Key::SelectStrands: return delta_.SetStrandSelection(in.List(&Section::Id));
            // The list holds the whole hidden set, so what was hidden before is lifted first. An
            // empty list thus means that nothing is hidden. Freezing works alike.
            case Key::HideStrands: delta_.UnhideAllStrands(); return delta_.HideStrands(in.List(&Section::Id));
            case Key::FreezeStrands: delta_.UnfreezeAllStrands(); return delta_.FreezeStrands(in.List(&Section::Id));
            case Key::ChangeStrandGroups:
                delta_.strandGroupChanges_.clear();
                return ReadByStrand(in, delta_.strandGroupChanges_, &Section::Integer);
            case Key::StrandRotation: return ReadByStrand(in, delta_.strandRotationAngleDeltas_, &Section::Float);
            // Has no values; `Load` has already taken its presence as the setting.
            case Key::MultiResolution: break;
            case Key::MultiResolutionDelete:
                delta_.deletions_.clear();
                return in.ForEachRecord(3, [&] { delta_.deletions_.push_back({in.Position(), in.Integer() != 0}); });
        }
    }

    template <class T>
    static void ReadByStrand(Section& in, std::map<StrandId, T>& values, T (Section::*read)()) {
        in.ForEachRecord(2, [&] {
            // Read into a local first: in `values[in.Id()] = ...` the right side would be
            // evaluated before the id. When an id occurs twice, the later value stands.
            const StrandId id = in.Id();
            values[id] = (in.*read)();
        });
    }

    void ReadShapeChanges(Section& in, bool hasPositions) {
        StrandIdSet seen;
        in.ForEachRecord(2, [&] {
            const StrandId id = in.Id();
            const MeshSurfacePosition position = hasPositions ? in.Position() : Delta::NoSurfacePosition;
            std::vector<Vector3f> offsets = in.List(&Section::Vector);
            // A record that was cut off is dropped whole, rather than moving a strand by part of
            // its offsets. An empty list of offsets is kept just for multi-resolution deltas.
            if (!in.IsIntact() || (offsets.empty() && !delta_.isMultiResolution_)) return;
            // Changes that share an id all count; a change of form leaves such.
            if (delta_.isMultiResolution_ || !seen.insert(id).second) {
                delta_.AppendShapeChange({position, {id, std::move(offsets)}});
            } else {
                delta_.Move(id, offsets, position);
            }
        });
    }

    void ReadCreatedChannels(Section& in, IHair::StrandDataType type) {
        for (const std::wstring& name : in.List(&Section::String)) delta_.CreateStrandChannel(name, type);
    }

    static void ReadNewNames(Section& in, std::vector<NewChannelName>& names) {
        in.ForEachRecord(2, [&] {
            const int channel = in.Integer();
            const StrandChannelName name(in.String());
            // Keeps a damaged index from growing the list without bound. Both values have been
            // read by now, so the next record still starts in the right place.
            if (channel < 0 || channel >= MaximumChannelCount) return;
            // Naming channel 3 in an empty list makes four entries, of which the first three are
            // only filler.
            if (channel >= std::ssize(names)) names.resize(channel + 1);
            names[channel] = {name, true};
        });
    }

    void ReadStrandDataByIndex(Section& in) {
        const int channelCount = in.Integer();
        const int strandCount = in.Integer();
        if (channelCount <= 0 || strandCount <= 0) return;
        const std::int64_t stored = std::int64_t{channelCount} * strandCount;
        // The loop below is cut to the values there are, so no read would fail and report the
        // loss.
        if (stored > in.GetValuesLeft()) in.MarkShort();
        const auto count = static_cast<int>(std::min<std::int64_t>(stored, in.GetValuesLeft()));
        // Values lie channel by channel, with all strands of one channel together. For 3 strands,
        // value 4 is strand 1 of channel 1. The strand is an index here, not an id.
        for (int i = 0; i < count; ++i) delta_.ChangePerStandData(i % strandCount, i / strandCount, in.Float());
    }

    void ReadStrandData(Section& in) {
        in.ForEachRecord(2, [&] {
            const StrandId id = in.Id();
            in.ForEachRecord(2, [&] {
                const int channel = in.Integer();
                delta_.ChangePerStandData(id, channel, in.Float());
            });
        });
    }

    void ReadVertexData(Section& in) {
        in.ForEachRecord(2, [&] {
            const StrandId id = in.Id();
            in.ForEachRecord(2, [&] {
                const int channel = in.Integer();
                const std::vector<float> deltas = in.List(&Section::Float);
                // Deltas are matched to vertices by their place, so a list that was cut off is
                // left out.
                if (in.IsIntact() && !deltas.empty()) delta_.ChangePerVertexData(id, channel, deltas);
            });
        });
    }

    void ReadCreatedRoots(Section& in) {
        in.ForEachRecord(4, [&] {
            // These reads stand apart from the call because the order in which arguments are
            // evaluated is not fixed. The casts undo those to int made in saving.
            const int face = in.Integer();
            const auto firstVertex = static_cast<std::uint32_t>(in.Integer());
            const auto pointCount = static_cast<std::uint32_t>(in.Integer());
            delta_.CreateRoot(face, in.Vector(), firstVertex, pointCount);
        });
    }

    void ReadRootModifications(Section& in) {
        in.ForEachRecord(3, [&] {
            RootModification root;
            root.strandId = in.Id();
            root.hasFaceIndex = in.Integer() == 1;
            if (root.hasFaceIndex) root.faceIndex = in.Integer();
            root.hasBarycentricCoordinate = in.Integer() == 1;
            if (root.hasBarycentricCoordinate) root.barycentricCoordinate = in.Vector();
            // Older records end before this value. Reading it anyway would take the id of the next
            // record, which is why the version has to be loaded first.
            if (delta_.version_ >= FirstVersionWithRootRotations) root.rotationAngleDelta = in.Float();
            if (in.IsIntact()) delta_.rootModifications_.push_back(root);
        });
    }

    void ReadDeletedStrandFlags(Section& in) {
        // A flag's place in the list is the index of its strand. The indices are stored as if they
        // were ids, until `ConvertStrandIndicesToIdsForDeletedStrandsForLegacySupport` replaces
        // them for versions that used indices.
        StrandIdSet indices;
        GetSelectionAsSet(in.Flags(), indices);
        for (const StrandId index : indices) delta_.DeleteStrand(index);
    }

    /// The list does not hold the count, so this takes the least that gives every recorded value a channel.
    void InferVertexChannelCount() {
        int outputCount = static_cast<int>(delta_.newVertexChannelNames_.size());
        for (const VertexDataChange& change : delta_.vertexDataChanges_) {
            for (const auto& [channel, deltas] : change.channelValueDeltas) {
                // An index beyond the limit does not count, so one damaged record cannot inflate
                // the channel count.
                if (channel < MaximumChannelCount) outputCount = std::max(outputCount, channel + 1);
            }
        }
        const ChannelTables channels = delta_.GetChannelTables(IHair::PerVertex);
        // If the highest recorded channel is 4 and the tables give 2 outputs, 5 are needed, so 3
        // input channels are added.
        const int missing = outputCount - channels.GetOutputCount();
        if (missing > 0) delta_.SetInputPerVertexChannelCount(channels.inputCount + missing);
    }

    GuidesDelta& delta_;
};

bool GuidesDelta::Load(IValueReader& reader) {
    return KeyedLoader(*this).Load(reader);
}

}  // namespace Quorvel::Plumara
