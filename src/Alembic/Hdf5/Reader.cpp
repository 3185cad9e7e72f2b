/*
 * Walks the HDF5 tree from the root down and builds the archive's objects and properties in
 * memory. Objects are groups linked from their parent's group, and properties are declared by
 * attributes on the group of their compound. One reader object keeps the open file, the groups
 * already entered and the time samplings, which have to be read before the tree because properties
 * point into them. No sample is read here: a property gets a source that shares the open file and
 * reads later. Both entry points hold the library lock until the reader is gone.
 */
#include "Alembic/Hdf5/Reader.h"

#include <unordered_set>

#include "Alembic/Hdf5/Attributes.h"
#include "Alembic/Hdf5/Groups.h"
#include "Alembic/Hdf5/SampleSource.h"

namespace Quorvel::Alembic::Hdf5 {
namespace {

template <class T>
std::optional<T> ReadNumber(hid_t owner, const std::string& name) {
    // An empty list gives nothing, so the callers choose their own default or treat the number as
    // absent.
    const std::vector<T> numbers = ReadNumbers<T>(owner, name);
    Check(numbers.size() <= 1, "An attribute holds a list where one number is expected");
    return numbers.empty() ? std::nullopt : std::optional(numbers.front());
}

Metadata ReadMetadata(hid_t owner, const std::string& propertyName) {
    const std::string name = propertyName + MetadataSuffix;
    return HasAttribute(owner, name) ? Metadata::Parse(ReadText(owner, name)) : Metadata();
}

// Nothing here means that no sampling has this index. The writer leaves out at most one of the two
// numbers: a uniform sampling has only a cycle, an acyclic one only the mark in place of the times
// per cycle.
std::optional<TimeSampling> ReadSampling(hid_t root, size_t index) {
    const std::string prefix = std::to_string(index);
    const auto timesPerCycle = ReadNumber<uint32_t>(root, prefix + TimesPerCycleSuffix);
    const auto cycle = ReadNumber<double>(root, prefix + CycleSuffix);
    if (!timesPerCycle && !cycle) return std::nullopt;

    std::vector<double> times = ReadNumbers<double>(root, prefix + TimesSuffix);
    if (timesPerCycle == AcyclicTimesPerCycle) return TimeSampling(TimeSampling::Acyclic, std::move(times));
    // A missing count stands for one time per cycle, so a uniform sampling must come with exactly
    // one time.
    Check(times.size() == timesPerCycle.value_or(1), "A time sampling has the wrong number of times");
    // A stored count of 1 gives a cycle of 1 whatever cycle stands beside it. Without a count the
    // stored cycle holds: a lone cycle of 0.5 stays 0.5.
    return TimeSampling(timesPerCycle == 1u ? 1 : cycle.value_or(1), std::move(times));
}

std::vector<ListedSampling> ReadSamplings(hid_t root) {
    // Sampling 0 is not stored in the file, so the list starts with a default entry and the search
    // starts at index 1. It ends at the first index that is missing.
    std::vector<ListedSampling> samplings(1);
    while (auto sampling = ReadSampling(root, samplings.size())) samplings.push_back({std::move(*sampling)});

    // This list may be shorter or longer than that of the samplings: entries without a partner are
    // ignored, and negative ones become 0.
    const std::vector<int64_t> maxSamples = ReadNumbers<int64_t>(root, MaxSamplesName);
    for (size_t i = 0; i < std::min(samplings.size(), maxSamples.size()); ++i) {
        samplings[i].maxSamples = std::max<int64_t>(maxSamples[i], 0);
    }
    return samplings;
}

/// From the numbers that stand between a header's flags and its sampling index.
SampleRange DecodeSampleRange(std::span<const uint32_t> numbers, uint32_t flags, bool hasFirstSample) {
    // Without numbers there is one sample or none, and only the first sample's presence tells
    // which. The numbers 10, 3, 7 mean ten samples, the first change at 3 and the last at 7. A
    // lone 10 means ten samples, and the flag tells whether each of them changes.
    if (numbers.empty()) return {hasFirstSample};
    if (numbers.size() == 3) return {numbers[0], numbers[1], numbers[2]};
    Check(numbers.size() == 1, "A property's header is damaged");
    return Flags::IsAlwaysChanging.Get(flags) ? SampleRange::AlwaysChanging(numbers[0]) : SampleRange{numbers[0]};
}

// The words are the flags, then no, one or three numbers for the samples, then the sampling index
// if the flags announce it. So flags, 10, 3, 7, 2 give sampling 2 and the range 10, 3, 7.
PropertyHeader ReadPropertyHeader(hid_t compound, const std::string& name) {
    // HDF5 would take a name with a '/' for a path.
    Check(IsValidName(name), "A property's name is not valid");
    const std::vector<uint32_t> words = ReadNumbers<uint32_t>(compound, name + HeaderSuffix);
    Check(!words.empty(), "A property's header is damaged");
    const uint32_t flags = words.front();

    PropertyHeader header{name, ReadMetadata(compound, name)};
    // A kind code above that of an array is taken for an array.
    header.kind = std::min(static_cast<PropertyKind>(Flags::Kind.Get(flags)), PropertyKind::Array);
    if (header.IsCompound()) return header;

    header.type = DataType::FromCodes(Flags::Pod.Get(flags), Flags::Extent.Get(flags));
    std::span<const uint32_t> numbers = std::span(words).subspan(1);
    // The index has to come off the end first, as the count of the numbers that remain decides how
    // they are decoded.
    if (Flags::HasSampling.Get(flags)) {
        Check(!numbers.empty(), "A property's header is damaged");
        header.samplingIndex = numbers.back();
        numbers = numbers.first(numbers.size() - 1);
    }
    // The first sample of a scalar is an attribute, that of an array a link to a dataset.
    const auto has = header.kind == PropertyKind::Scalar ? HasAttribute : HasLink;
    header.samples = DecodeSampleRange(numbers, flags, has(compound, name + FirstSampleSuffix));
    return header;
}

// Serves for one read: both public methods need an rvalue, and `Read` moves the samplings out.
class TreeReader {
public:
    // The handle is shared with the sample sources, which keep the file open after this reader is
    // gone.
    explicit TreeReader(const std::string& path)
        : file_(std::make_shared<Handle>(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT))) {}

    InputArchive Read(uint64_t fileSize) && {
        CheckVersion();
        const int32_t release = ReadNumber<int32_t>(*file_, ReleaseName).value_or(OldestFormatRelease);
        samplings_ = ReadSamplings(*file_);
        InputObject top = ReadObject(*file_, TopObjectName, 0);
        // The properties in `top` hold pointers to elements of `samplings_`. Moving the vector
        // keeps its elements where they are; a copy would leave the pointers dangling.
        return {Backend::Hdf5, release, fileSize, std::move(samplings_), std::move(top)};
    }

    Metadata ReadArchiveMetadata() && {
        CheckVersion();
        const Handle top = OpenAt(*file_, ResolveLink(*file_, TopObjectName), H5I_GROUP);
        return ReadMetadata(top, PropertiesName);
    }

private:
    void CheckVersion() const {
        // A missing version compares unequal too, so it is refused like a wrong one.
        Check(ReadNumber<int32_t>(*file_, VersionName) == LayoutVersion, "The HDF5 file is not an Alembic archive");
    }

    // Hard links can lead to one group by several paths, or back to a parent. Groups are therefore
    // told apart by address, not by name, which also ends any cycle.
    Handle Visit(haddr_t address, int depth) {
        Check(depth <= MaximumDepth, "Groups are nested too deeply");
        Check(visitedGroups_.insert(address).second, "A group is reached twice");
        return OpenAt(*file_, address, H5I_GROUP);
    }

    InputObject ReadObject(hid_t parent, const std::string& name, int depth) {
        Check(IsValidName(name), "An object's name is not valid");
        const Handle group = Visit(ResolveLink(parent, name), depth);
        std::vector<InputObject> children;
        for (const std::string& link : ListLinks(group)) {
            if (link != PropertiesName) children.push_back(ReadObject(group, link, depth + 1));
        }
        // The depth of the properties starts again at 0, so the limit holds for the objects and
        // for each object's compounds separately.
        return {name, ReadMetadata(group, PropertiesName), ReadMembers(group, PropertiesName, 0), std::move(children)};
    }

    std::vector<InputProperty> ReadMembers(hid_t parent, const std::string& name, int depth) {
        // A compound without a group simply has no members.
        if (!HasLink(parent, name)) return {};
        const haddr_t address = ResolveLink(parent, name);
        const Handle group = Visit(address, depth);

        std::vector<InputProperty> members;
        for (const std::string& attribute : ListAttributes(group)) {
            if (!attribute.ends_with(HeaderSuffix)) continue;
            const PropertyHeader header = ReadPropertyHeader(group, attribute.substr(0, attribute.rfind(HeaderSuffix)));
            if (header.IsCompound()) {
                members.emplace_back(header, ReadMembers(group, header.name, depth + 1));
            } else {
                // The source gets the group's address and not the open handle, so a property keeps
                // no group open between reads.
                members.emplace_back(header, samplings_, std::make_unique<SampleSource>(file_, address, header));
            }
        }
        return members;
    }

    std::shared_ptr<const Handle> file_;
    std::unordered_set<haddr_t> visitedGroups_;
    std::vector<ListedSampling> samplings_;
};

}  // namespace

InputArchive ReadArchive(const std::string& path, uint64_t fileSize) {
    const LibraryLock lock;
    return TreeReader(path).Read(fileSize);
}

Metadata ReadArchiveMetadata(const std::string& path) {
    const LibraryLock lock;
    return TreeReader(path).ReadArchiveMetadata();
}

}  // namespace Quorvel::Alembic::Hdf5
