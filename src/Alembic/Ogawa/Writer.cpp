/*
 * Writes an archive by appending, so that whatever a group refers to is in the file before the
 * group itself. `Store` puts down the samples as they come. `Finish` then walks the tree from the
 * leaves up, where each step returns a group's reference and a hash for the parent to use, and
 * adds the samplings and the metadata table. Last of all it overwrites the header at offset 0 with
 * the root and the state `Complete`.
 */
#include "Alembic/Ogawa/Writer.h"

#include <algorithm>

#include "Alembic/Backend.h"
#include "Alembic/Ogawa/BlockBuilder.h"
#include "Alembic/Ogawa/Layout.h"
#include "Alembic/OutputFile.h"
#include "Alembic/OutputObject.h"

namespace Quorvel::Alembic::Ogawa {
namespace {

/// A group in the file, and the hash of all that it holds.
struct WrittenProperty {
    Reference group;
    Digest hash;
};

struct WrittenObject {
    Reference group;
    std::array<Digest, 2> hashes;  ///< Of its properties, and of everything below it.
};

void PutSampling(BlockBuilder& block, const TimeSampling& sampling) {
    block.Put(sampling.GetCycle()).Put(static_cast<uint32_t>(sampling.GetStoredTimes().size()));
    for (const double time : sampling.GetStoredTimes()) block.Put(time);
}

/// The power of two of the fewest bytes that hold each number of a header.
uint32_t GetIntegerWidth(const PropertyHeader& header) {
    // One width serves all numbers of a header, lengths of texts included. A count of 300 with a
    // name of 5 letters gives 1, so that both take 2 bytes.
    const size_t largest = std::max<size_t>(
        {header.samples.count, header.samplingIndex, header.name.size(), header.metadata.GetText().size()});
    return largest <= UINT8_MAX ? 0 : largest <= UINT16_MAX ? 1 : 2;
}

class Writer final : public IArchiveWriter {
public:
    // This first header has state 0, which the reader refuses, until `Finish` replaces it. It also
    // keeps offset 0 from being that of a block, so 0 can mean empty.
    explicit Writer(const std::string& path) : file_(path) { Append(BlockBuilder().Put(FileHeader()).GetBytes()); }

    uint64_t Store(const PropertyHeader&, const Digest& key, std::span<const std::byte> payload) override {
        // An empty sample takes no space, not even for its key.
        if (payload.empty()) return EmptyData;
        // The size before appending is the offset of the block, so this must come first.
        const Reference block = DataBit | file_.GetSize();
        // The length covers the key and the payload: the reader subtracts the key again.
        Append(BlockBuilder().Put<uint64_t>(sizeof key + payload.size()).Put(key).GetBytes());
        Append(payload);
        return block;
    }

    void Finish(const OutputObject& top, std::span<const ListedSampling> samplings) override {
        // Must be set before the objects are written, as `WriteSamples` looks up samplings by
        // index.
        samplings_ = samplings;
        std::vector<Reference> root(Root::Count);
        root[Root::Version] = WriteData(BlockBuilder().Put(LayoutVersion).GetBytes());
        root[Root::Release] = WriteData(BlockBuilder().Put(FormatRelease).GetBytes());
        root[Root::TopObject] = WriteObject(top).group;
        root[Root::Metadata] = WriteData(std::as_bytes(std::span(top.GetMetadata().GetText())));
        root[Root::Samplings] = WriteSamplings();
        // Writing the objects fills the table, so it can be stored only after them.
        root[Root::MetadataTable] = WriteMetadataTable();

        const FileHeader header{.state = FileHeader::Complete, .root = WriteGroup(root)};
        // Comes after all other content, so that a header marked `Complete` has a root to point
        // to.
        file_.Write(0, BlockBuilder().Put(header).GetBytes());
        file_.Close();
    }

private:
    void Append(std::span<const std::byte> bytes) {
        file_.Write(file_.GetSize(), bytes);
        file_.CheckWrites();
    }

    /// Appends items after their count and returns the offset of that, or 0 for no items.
    template <class T>
    uint64_t AppendCounted(std::span<const T> items) {
        // With no items not even a count is written. The 0 is `EmptyGroup`, and with `DataBit`
        // added it is `EmptyData`.
        if (items.empty()) return 0;
        const uint64_t offset = file_.GetSize();
        Append(BlockBuilder().Put<uint64_t>(items.size()).GetBytes());
        Append(std::as_bytes(items));
        return offset;
    }

    Reference WriteData(std::span<const std::byte> bytes) { return DataBit | AppendCounted(bytes); }
    Reference WriteGroup(std::span<const Reference> children) { return AppendCounted(children); }

    Reference WriteSamplings() {
        BlockBuilder block;
        for (const ListedSampling& listed : samplings_) {
            PutSampling(block.Put(static_cast<uint32_t>(listed.maxSamples)), listed.sampling);
        }
        return WriteData(block.GetBytes());
    }

    Reference WriteMetadataTable() {
        BlockBuilder block;
        // The entry for index 0 is left out, as the reader supplies it. One byte is enough for a
        // length, since longer texts never enter the table.
        for (const std::string_view text : std::span(metadataTable_).subspan(1)) block.PutText(text, 1);
        return WriteData(block.GetBytes());
    }

    /// Enters the metadata in the table while there is room for it.
    uint8_t GetMetadataIndex(const Metadata& metadata) {
        const std::string_view text = metadata.GetText();
        const size_t index = std::ranges::find(metadataTable_, text) - metadataTable_.begin();
        if (text.size() > UINT8_MAX || index == InlineMetadata) return InlineMetadata;
        if (index == metadataTable_.size()) metadataTable_.push_back(text);
        return static_cast<uint8_t>(index);
    }

    WrittenObject WriteObject(const OutputObject& object) {
        const WrittenProperty properties = WriteCompound(object.GetProperties());
        std::vector<Reference> group{properties.group};
        BlockBuilder headers;
        BlockBuilder hashed;
        for (const OutputObject& child : object.GetChildren()) {
            // The child goes first because its reference and hashes are needed here.
            const WrittenObject written = WriteObject(child);
            group.push_back(written.group);
            // The hash takes the metadata's text and not its index, so it does not depend on the
            // order in which the table was filled.
            hashed.PutText(child.GetName()).PutText(child.GetMetadata().GetText()).Put(written.hashes);

            const uint8_t metadataIndex = GetMetadataIndex(child.GetMetadata());
            headers.PutText(child.GetName()).Put(metadataIndex);
            if (metadataIndex == InlineMetadata) headers.PutText(child.GetMetadata().GetText());
        }
        const std::array hashes{properties.hash, ComputeDigest(hashed.GetBytes())};
        // Written even without children, for the hashes; an object's group therefore has at least
        // two references.
        group.push_back(WriteData(headers.Put(hashes).GetBytes()));
        return {WriteGroup(group), hashes};
    }

    WrittenProperty WriteCompound(const OutputProperty& compound) {
        std::vector<Reference> group;
        BlockBuilder headers;
        BlockBuilder hashed;
        for (const OutputProperty& member : compound.GetMembers()) {
            const PropertyHeader& header = member.GetHeader();
            const WrittenProperty written = header.IsCompound() ? WriteCompound(member) : WriteSamples(member);
            group.push_back(written.group);
            hashed.PutText(header.name).PutText(header.metadata.GetText()).Put(header.kind).Put(written.hash);
            PutPropertyHeader(headers, header);
        }
        // The headers must be the last child. Without members there is neither block nor group,
        // and the reference is `EmptyGroup`.
        if (!group.empty()) group.push_back(WriteData(headers.GetBytes()));
        return {WriteGroup(group), ComputeDigest(hashed.GetBytes())};
    }

    WrittenProperty WriteSamples(const OutputProperty& property) {
        const PropertyHeader& header = property.GetHeader();
        std::vector<Reference> group;
        BlockBuilder hashed;
        // The sampling is hashed by its content, so its place in the list does not matter.
        PutSampling(hashed.Put(header.type).Put(header.samples), samplings_[header.samplingIndex].sampling);
        // A slot is a stored sample; samples that repeat the one before add nothing here but are
        // covered by the range hashed above.
        for (const OutputProperty::Slot& slot : property.GetSlots()) {
            hashed.Put(slot.key);
            for (const uint64_t size : slot.dimensions) hashed.Put(size);

            group.push_back(slot.reference);
            if (header.kind != PropertyKind::Array) continue;
            // One dimension follows from the payload's size when elements have a fixed size, which
            // text has not. Arrays of other ranks need the block.
            const bool isImplied = slot.dimensions.size() == 1 && !header.type.IsText();
            group.push_back(isImplied ? EmptyData : WriteData(std::as_bytes(std::span(slot.dimensions))));
        }
        return {WriteGroup(group), ComputeDigest(hashed.GetBytes())};
    }

    void PutPropertyHeader(BlockBuilder& block, const PropertyHeader& header) {
        const SampleRange& samples = header.samples;
        // Three cases: constant and always changing are told by the flags alone, and any other
        // range needs its first and last change stored.
        const bool hasChanges = !samples.IsConstant() && !samples.IsAlwaysChanging();
        const bool hasSampling = header.samplingIndex != 0;
        const uint8_t metadataIndex = GetMetadataIndex(header.metadata);
        const uint32_t integerWidth = GetIntegerWidth(header);
        const size_t integerSize = size_t(1) << integerWidth;

        const uint32_t flags = Flags::Kind.Holding(header.kind) | Flags::IntegerWidth.Holding(integerWidth) |
                               Flags::MetadataIndex.Holding(metadataIndex);
        if (header.IsCompound()) {
            block.Put(flags);
        } else {
            block.Put(flags | Flags::Pod.Holding(header.type.pod) | Flags::Extent.Holding(header.type.extent) |
                      Flags::HasSampling.Holding(hasSampling) | Flags::HasChanges.Holding(hasChanges) |
                      Flags::IsConstant.Holding(samples.IsConstant()));
            // The order from here on must match `TakePropertyHeader` in the reader.
            block.Put(samples.count, integerSize);
            if (hasChanges) block.Put(samples.firstChange, integerSize).Put(samples.lastChange, integerSize);
            if (hasSampling) block.Put(header.samplingIndex, integerSize);
        }
        block.PutText(header.name, integerSize);
        if (metadataIndex == InlineMetadata) block.PutText(header.metadata.GetText(), integerSize);
    }

    OutputFile file_;
    std::span<const ListedSampling> samplings_;
    // Begins with the empty text, so index 0 means no metadata.
    std::vector<std::string_view> metadataTable_{std::string_view()};
};

}  // namespace

std::unique_ptr<IArchiveWriter> CreateWriter(const std::string& path) {
    return std::make_unique<Writer>(path);
}

}  // namespace Quorvel::Alembic::Ogawa
