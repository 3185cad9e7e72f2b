/*
 * Turns an Ogawa file into a tree of objects and properties, reading the headers at once and
 * leaving the samples in the file. `TreeReader` checks the file header and the root group, loads
 * the samplings and the metadata table that later headers refer to by number, and then recurses
 * through the objects and their properties. Groups and header blocks go through `Parse`, which
 * draws on a budget of the file's size. Each scalar or array property gets a `SampleSource`, which
 * shares the file and finds a sample's blocks when asked.
 */
#include "Alembic/Ogawa/Reader.h"

#include <unordered_set>

#include "Alembic/Digest.h"
#include "Alembic/Ogawa/BlockCursor.h"
#include "Alembic/Ogawa/Layout.h"

namespace Quorvel::Alembic::Ogawa {
namespace {

/// Where the content of a group or a data block lies in the file.
struct Extent {
    uint64_t offset = 0;
    uint64_t size = 0;
};

template <class T>
T ReadValue(const InputFile& file, uint64_t offset) {
    T value;
    file.Read(offset, std::as_writable_bytes(std::span(&value, 1)));
    return value;
}

/// The content that follows the count at `offset`.
Extent Locate(const InputFile& file, uint64_t offset, size_t itemSize) {
    // Offset 0 stands for an empty group or block, so there is no count to read.
    if (offset == 0) return {};
    Check(offset >= sizeof(FileHeader), "A reference points into the file's header");
    const uint64_t count = ReadValue<uint64_t>(file, offset);
    const uint64_t start = offset + sizeof count;
    // Dividing the space that is left avoids the overflow that `count * itemSize` could have. In a
    // file of 100 bytes, a group at 16 starts its items at 24 and can have 76 / 8 = 9 of them.
    Check(count <= (file.GetSize() - start) / itemSize, "A block runs past the end of the file");
    return {start, count * itemSize};
}

Extent LocateData(const InputFile& file, Reference reference) {
    Check(reference & DataBit, "A group stands where data is expected");
    // `EmptyData` is the bit alone, so without it the offset is 0 and the extent comes out empty.
    return Locate(file, reference & ~DataBit, 1);
}

template <class Container>
Container ReadAll(const InputFile& file, Extent extent) {
    // Needs parentheses: braces could be taken as a list of two items. A remainder smaller than an
    // item would be left out.
    Container items(extent.size / sizeof(typename Container::value_type), 0);
    file.Read(extent.offset, std::as_writable_bytes(std::span(items)));
    return items;
}

/// The children of a property's group: for each slot the sample and, in an array, its dimensions.
class SampleSource final : public ISampleSource {
public:
    SampleSource(std::shared_ptr<const InputFile> file, const PropertyHeader& header, std::vector<Reference> blocks)
        : file_(std::move(file)), blocks_(std::move(blocks)), isArray_(header.kind == PropertyKind::Array) {
        // Keeps the indexing of `blocks_` in range for slots below the slot count. Five blocks of
        // an array hold 5 / 2 = 2 whole slots.
        Check(header.samples.GetSlotCount() <= blocks_.size() / GetBlocksPerSlot(), "A stored sample is missing");
    }

    Shape GetShape(uint32_t slot) const override {
        // The dimensions of an array can be empty too: the writer leaves them out where the
        // payload's size implies them.
        return {LocatePayload(slot).size, isArray_ ? ReadDimensions(slot) : Dimensions()};
    }

    void Read(uint32_t slot, std::span<std::byte> payload, const InputFile::PieceVisitor& visit) const override {
        file_->Read(LocatePayload(slot).offset, payload, visit);
    }

private:
    size_t GetBlocksPerSlot() const { return isArray_ ? 2 : 1; }

    Extent LocatePayload(uint32_t slot) const {
        const Extent block = LocateData(*file_, blocks_[slot * GetBlocksPerSlot()]);
        // An empty sample has no key either, so this must come before the check of the size.
        if (block.size == 0) return {};
        // The key lies before the payload in the same block; offset and size both skip it.
        Check(block.size >= sizeof(Digest), "A sample is shorter than its key");
        return {block.offset + sizeof(Digest), block.size - sizeof(Digest)};
    }

    Dimensions ReadDimensions(uint32_t slot) const {
        const Extent block = LocateData(*file_, blocks_[slot * GetBlocksPerSlot() + 1]);
        // This block is not counted against the budget of `TreeReader`, so its size is limited
        // here before memory is taken for it.
        Check(block.size % sizeof(uint64_t) == 0 && block.size <= MaximumRank * sizeof(uint64_t),
              "The dimensions of a sample are damaged");
        return ReadAll<Dimensions>(*file_, block);
    }

    std::shared_ptr<const InputFile> file_;
    std::vector<Reference> blocks_;
    bool isArray_;
};

SampleRange TakeSampleRange(BlockCursor& cursor, uint32_t flags, size_t integerSize) {
    const auto count = cursor.Take<uint32_t>(integerSize);
    if (Flags::HasChanges.Get(flags)) {
        // The braces matter: they evaluate the calls from left to right, so the first change is
        // taken before the last.
        return {count, cursor.Take<uint32_t>(integerSize), cursor.Take<uint32_t>(integerSize)};
    }
    return Flags::IsConstant.Get(flags) ? SampleRange{count} : SampleRange::AlwaysChanging(count);
}

class TreeReader {
public:
    // `file` has been moved from by the time the size is asked for, so `file_` must stay declared
    // before `unparsed_`.
    explicit TreeReader(std::shared_ptr<const InputFile> file) : file_(std::move(file)), unparsed_(file_->GetSize()) {}

    InputArchive Read() && {
        const std::vector<Reference> root = ReadRoot();
        const int32_t release = ReadVersion(root[Root::Release]);
        // The samplings and the table must be there before the first object, because property
        // headers are resolved against both.
        ReadSamplings(root[Root::Samplings]);
        ReadMetadataTable(root[Root::MetadataTable]);
        InputObject top =
            ReadObject(root[Root::TopObject], TopObjectName, Metadata::Parse(ReadData(root[Root::Metadata])), 0);
        return {Backend::Ogawa, release, file_->GetSize(), std::move(samplings_), std::move(top)};
    }

    Metadata ReadArchiveMetadata() && { return Metadata::Parse(ReadData(ReadRoot()[Root::Metadata])); }

private:
    /// The root group of a complete file of a version that we know.
    std::vector<Reference> ReadRoot() {
        const auto header = ReadValue<FileHeader>(*file_, 0);
        // The writer sets this state in its last write, so a file cut short still has 0 here.
        Check(header.state == FileHeader::Complete, "The file was not written to its end");
        Check(header.versionHigh == FileHeader().versionHigh && header.versionLow == FileHeader().versionLow,
              "The file has an unknown container version");

        std::vector<Reference> root = ReadGroup(header.root);
        // Further children are allowed and ignored.
        Check(root.size() >= Root::Count, "The root group is incomplete");
        Check(ReadVersion(root[Root::Version]) == LayoutVersion &&
                  ReadVersion(root[Root::Release]) >= OldestFormatRelease,
              "The file has an unknown version");
        return root;
    }

    /// Groups and headers never overlap in a sound file; counting them bounds the work on one where they do.
    template <class Container>
    Container Parse(Extent extent) {
        // The budget is shared by the whole tree: in a file of 1000 bytes, two blocks of 600 fit
        // one by one, but the second throws here. It also limits the memory that damaged counts
        // can ask for.
        Check(extent.size <= unparsed_, "The file's groups overlap");
        unparsed_ -= extent.size;
        return ReadAll<Container>(*file_, extent);
    }

    std::vector<Reference> ReadGroup(Reference reference) {
        Check(!(reference & DataBit), "Data stands where a group is expected");
        // Empty groups all share offset 0 and may recur. Any other group may be reached once,
        // which rules out cycles and endless recursion.
        Check(reference == EmptyGroup || visitedGroups_.insert(reference).second, "A group is reached twice");
        return Parse<std::vector<Reference>>(Locate(*file_, reference, sizeof(Reference)));
    }

    std::string ReadData(Reference reference) { return Parse<std::string>(LocateData(*file_, reference)); }

    int32_t ReadVersion(Reference reference) {
        const Extent block = LocateData(*file_, reference);
        Check(block.size == sizeof(int32_t), "A version number is damaged");
        return ReadValue<int32_t>(*file_, block.offset);
    }

    void ReadSamplings(Reference reference) {
        const std::string block = ReadData(reference);
        for (BlockCursor cursor(block); !cursor.IsAtEnd();) {
            const auto maxSamples = cursor.Take<uint32_t>();
            const auto cycle = cursor.Take<double>();
            std::vector<double> times;
            // The times are added one by one, with no memory reserved for the claimed count, so a
            // false count fails at the end of the block.
            for (auto left = cursor.Take<uint32_t>(); left > 0; --left) times.push_back(cursor.Take<double>());
            samplings_.push_back({TimeSampling(cycle, std::move(times)), maxSamples});
        }
    }

    void ReadMetadataTable(Reference reference) {
        const std::string block = ReadData(reference);
        // The table begins with an empty entry for index 0 and stops at 255 entries, so the places
        // in use are 0 to 254 and never meet `InlineMetadata`.
        for (BlockCursor cursor(block); !cursor.IsAtEnd() && metadataTable_.size() < InlineMetadata;) {
            metadataTable_.push_back(Metadata::Parse(cursor.TakeText(1)));
        }
    }

    // Inline text is taken from the cursor, so call this when the cursor has reached the
    // metadata's place in the header.
    Metadata TakeMetadata(BlockCursor& cursor, uint32_t index, size_t lengthSize) const {
        if (index == InlineMetadata) return Metadata::Parse(cursor.TakeText(lengthSize));
        Check(index < metadataTable_.size(), "A header's metadata does not exist");
        return metadataTable_[index];
    }

    InputObject ReadObject(Reference reference, std::string name, Metadata metadata, int depth) {
        constexpr size_t HashesSize = 2 * sizeof(Digest);
        Check(depth <= MaximumDepth, "Objects are nested too deeply");
        // The first child holds the properties, the last the headers, and those between are the
        // child objects in the order of their headers.
        const std::vector<Reference> group = ReadGroup(reference);
        Check(group.size() >= 2, "An object is incomplete");
        const std::string headers = ReadData(group.back());
        Check(headers.size() >= HashesSize, "An object is incomplete");

        std::vector<InputObject> children;
        // The block ends in two hashes, which are not headers and are left out; they are not
        // compared with the content.
        for (BlockCursor cursor({headers.data(), headers.size() - HashesSize}); !cursor.IsAtEnd();) {
            // Two references are not objects. With three in the group, the first child passes as 0
            // + 2 < 3 and a second header throws.
            Check(children.size() + 2 < group.size(), "An object is missing");
            std::string childName(cursor.TakeText(sizeof(uint32_t)));
            Metadata childMetadata = TakeMetadata(cursor, cursor.Take<uint8_t>(), sizeof(uint32_t));
            children.push_back(
                ReadObject(group[children.size() + 1], std::move(childName), std::move(childMetadata), depth + 1));
        }
        return {std::move(name), std::move(metadata), ReadMembers(group.front(), 0), std::move(children)};
    }

    std::vector<InputProperty> ReadMembers(Reference reference, int depth) {
        Check(depth <= MaximumDepth, "Properties are nested too deeply");
        const std::vector<Reference> group = ReadGroup(reference);
        // A compound without members is an empty group and has no block of headers.
        const std::string headers = group.empty() ? std::string() : ReadData(group.back());

        std::vector<InputProperty> members;
        for (BlockCursor cursor(headers); !cursor.IsAtEnd();) {
            // The last reference is that of the headers, so it cannot serve as a property.
            Check(members.size() + 1 < group.size(), "A property is missing");
            const Reference content = group[members.size()];
            const PropertyHeader header = TakePropertyHeader(cursor);
            if (header.IsCompound()) {
                members.emplace_back(header, ReadMembers(content, depth + 1));
            } else {
                members.emplace_back(header, samplings_,
                                     std::make_unique<SampleSource>(file_, header, ReadGroup(content)));
            }
        }
        return members;
    }

    PropertyHeader TakePropertyHeader(BlockCursor& cursor) const {
        const auto flags = cursor.Take<uint32_t>();
        const size_t integerSize = size_t(1) << Flags::IntegerWidth.Get(flags);
        // The two bits can also give 3, for 8 bytes, which would not fit the 32-bit numbers taken
        // below.
        Check(integerSize <= sizeof(uint32_t), "A property's header is damaged");

        PropertyHeader header;
        // Kind 3 is read as an ordinary array.
        header.kind = std::min(static_cast<PropertyKind>(Flags::Kind.Get(flags)), PropertyKind::Array);
        if (!header.IsCompound()) {
            header.type = DataType::FromCodes(Flags::Pod.Get(flags), Flags::Extent.Get(flags));
            header.samples = TakeSampleRange(cursor, flags, integerSize);
            // Without the flag the index keeps its default; the writer leaves out index 0.
            if (Flags::HasSampling.Get(flags)) header.samplingIndex = cursor.Take<uint32_t>(integerSize);
        }
        // The fields have no tags, so the order of the calls is the format: flags, count, changes,
        // sampling, name, metadata.
        header.name = cursor.TakeText(integerSize);
        header.metadata = TakeMetadata(cursor, Flags::MetadataIndex.Get(flags), integerSize);
        return header;
    }

    std::shared_ptr<const InputFile> file_;
    // The bytes that `Parse` may still read.
    uint64_t unparsed_;
    std::unordered_set<Reference> visitedGroups_;
    std::vector<ListedSampling> samplings_;
    std::vector<Metadata> metadataTable_{Metadata()};
};

}  // namespace

InputArchive ReadArchive(std::shared_ptr<const InputFile> file) {
    return TreeReader(std::move(file)).Read();
}

Metadata ReadArchiveMetadata(std::shared_ptr<const InputFile> file) {
    return TreeReader(std::move(file)).ReadArchiveMetadata();
}

}  // namespace Quorvel::Alembic::Ogawa
