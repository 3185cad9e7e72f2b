/*
 * Writes an archive in two phases. While samples come in, arrays go straight into datasets in a
 * waiting group and scalars stay in memory; either way the caller gets an index as its reference.
 * `Finish` then writes the root's lists and the tree, and uses those references to link each array
 * and write each scalar where it belongs. Last, it removes the waiting group and closes first the
 * HDF5 file, then the output below it. Nothing can be stored after that.
 */
#include "Alembic/Hdf5/Writer.h"

#include "Alembic/Backend.h"
#include "Alembic/Hdf5/Attributes.h"
#include "Alembic/Hdf5/OutputDriver.h"
#include "Alembic/OutputObject.h"

namespace Quorvel::Alembic::Hdf5 {
namespace {

/// Array samples wait in this group, named by number, until the tree that links to them is written.
constexpr const char* WaitingRoomName = "samples";

/// Creation settings without time stamps, so that equal content gives equal files.
Handle MakeSettings(hid_t settingsClass) {
    Handle settings(H5Pcreate(settingsClass));
    Checked(H5Pset_obj_track_times(settings, false));
    return settings;
}

Handle CreateFile(const std::string& path, const OutputDriver& driver, OutputFile& output) {
    // The layout of HDF5 1.8: every reader of archives knows it, and attributes may be large and many.
    const Handle access(H5Pcreate(H5P_FILE_ACCESS));
    Checked(H5Pset_libver_bounds(access, H5F_LIBVER_V18, H5F_LIBVER_V18));
    // The driver is part of the access settings, so it has to be in place before the file is
    // created with them.
    driver.Install(access, output);
    return Handle(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, MakeSettings(H5P_FILE_CREATE), access));
}

Handle CreateGroup(hid_t parent, const std::string& name, const Handle& settings = MakeSettings(H5P_GROUP_CREATE)) {
    return Handle(H5Gcreate2(parent, name.c_str(), H5P_DEFAULT, settings, H5P_DEFAULT));
}

/// The order of objects is that of their links, and the order of properties that of their attributes.
Handle CreateOrderedGroup(hid_t parent, const std::string& name) {
    // HDF5 cannot index an order that it does not track, so both flags are needed. They can only
    // be set when a group is created.
    constexpr unsigned Ordered = H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED;
    const Handle settings = MakeSettings(H5P_GROUP_CREATE);
    Checked(H5Pset_link_creation_order(settings, Ordered));
    Checked(H5Pset_attr_creation_order(settings, Ordered));
    return CreateGroup(parent, name, settings);
}

// What is left out tells the reader the kind. A uniform sampling has a cycle and its time, an
// acyclic one a mark and its times, and any other has the count, the cycle and the times.
void WriteSampling(hid_t root, size_t index, const TimeSampling& sampling) {
    const std::string prefix = std::to_string(index);
    const auto timeCount = static_cast<uint32_t>(sampling.GetStoredTimes().size());
    if (!sampling.IsUniform()) {
        WriteNumber(root, prefix + TimesPerCycleSuffix, sampling.IsAcyclic() ? AcyclicTimesPerCycle : timeCount);
    }
    if (!sampling.IsAcyclic()) WriteNumber(root, prefix + CycleSuffix, sampling.GetCycle());
    WriteList(root, prefix + TimesSuffix, sampling.GetStoredTimes());
}

// The reader tells the words apart by their number. Ten samples that change from 3 to 7 with
// sampling 2 give flags, 10, 3, 7, 2; ten constant ones give flags, 10, 2; a single sample with
// sampling 0 gives the flags alone.
std::vector<uint32_t> EncodeHeader(const PropertyHeader& header) {
    if (header.IsCompound()) return {0};
    const SampleRange& samples = header.samples;
    const bool hasSampling = header.samplingIndex != 0;
    std::vector<uint32_t> words{Flags::Kind.Holding(header.kind) | Flags::Pod.Holding(header.type.pod) |
                                Flags::Extent.Holding(header.type.extent) | Flags::HasSampling.Holding(hasSampling) |
                                Flags::IsAlwaysChanging.Holding(samples.IsAlwaysChanging())};
    // No count is written for one sample or none: the reader looks whether the first sample
    // exists.
    if (samples.count > 1) words.push_back(samples.count);
    if (!samples.IsConstant() && !samples.IsAlwaysChanging()) {
        words.push_back(samples.firstChange);
        words.push_back(samples.lastChange);
    }
    // This word must stay last, because the reader takes it off the end.
    if (hasSampling) words.push_back(header.samplingIndex);
    return words;
}

void WriteHeader(hid_t owner, const PropertyHeader& header) {
    WriteList(owner, header.name + HeaderSuffix, EncodeHeader(header));
    // The reader takes a missing attribute for empty metadata.
    if (!header.metadata.GetText().empty()) WriteText(owner, header.name + MetadataSuffix, header.metadata.GetText());
}

void WriteScalar(hid_t group, const std::string& name, DataType type, std::span<const std::byte> payload) {
    // No length is passed on here, so the payload must hold the final zero of the string.
    if (type == StringType) return WriteText(group, name, reinterpret_cast<const char*>(payload.data()));
    // A single number gets a scalar space, anything else a list. Three values of 4 bytes are a
    // payload of 12 bytes and so a list of 3.
    const bool isOneNumber = type.extent == 1 && !type.IsText();
    const Handle space = isOneNumber ? MakeScalarSpace() : MakeListSpace(payload.size() / GetPodSize(type.pod));
    WriteAttribute(group, name, MakeType(type.pod), space, payload.data());
}

class Writer final : public IArchiveWriter {
public:
    explicit Writer(const std::string& path)
        : output_(path), file_(CreateFile(path, driver_, output_)), waitingRoom_(CreateGroup(file_, WaitingRoomName)) {}

    // The reference's meaning depends on the property's kind: for a scalar it is an index into
    // `scalars_`, for an array the name of a dataset in the waiting room. The two are counted
    // separately, so a scalar and an array can both have reference 0.
    uint64_t Store(const PropertyHeader& property, const Digest& key, std::span<const std::byte> payload) override {
        if (property.kind == PropertyKind::Scalar) {
            scalars_.emplace_back(payload.begin(), payload.end());
            return scalars_.size() - 1;
        }
        const LibraryLock lock;
        const Handle type = MakeType(property.type.pod);
        // The dataset is a flat list of single values, whatever the element type or the
        // dimensions: 24 bytes of 4-byte values have length 6. The tree stores the dimensions
        // later, beside the link.
        const Handle dataset(H5Dcreate2(waitingRoom_, std::to_string(arrayCount_).c_str(), type,
                                        MakeListSpace(payload.size() / GetPodSize(property.type.pod)), H5P_DEFAULT,
                                        MakeSettings(H5P_DATASET_CREATE), H5P_DEFAULT));
        // An empty sample still gets its dataset, since the tree needs something to link to.
        if (!payload.empty()) Checked(H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, payload.data()));
        WriteAttribute(dataset, KeyName, MakeType(Pod::U8), MakeListSpace(sizeof key), key.data());
        // The driver keeps failed writes from HDF5, so the calls above can succeed although the
        // data did not reach the file. The output is therefore asked before a reference is given
        // out.
        output_.CheckWrites();
        return arrayCount_++;
    }

    void Finish(const OutputObject& top, std::span<const ListedSampling> samplings) override {
        const LibraryLock lock;
        WriteList(file_, VersionName, std::vector{LayoutVersion});
        WriteList(file_, ReleaseName, std::vector{FormatRelease});
        std::vector<int64_t> maxSamples;
        for (const ListedSampling& listed : samplings) maxSamples.push_back(listed.maxSamples);
        WriteList(file_, MaxSamplesName, maxSamples);
        // Sampling 0 is not written, as the reader supplies it. Its entry in the list of maxima
        // above is written all the same, which keeps that list's positions equal to the sampling
        // indices.
        for (size_t i = 1; i < samplings.size(); ++i) WriteSampling(file_, i, samplings[i].sampling);
        WriteObject(file_, top);

        // HDF5 frees an object when its last link is gone and no handle is open. Datasets that the
        // tree links to thus survive the deletion, which has to come after `WriteObject`; those
        // without another link go with the group.
        waitingRoom_.Close();
        Checked(H5Ldelete(file_, WaitingRoomName, H5P_DEFAULT));
        // HDF5 may still write buffered data while it closes, so the output must stay open until
        // this is done.
        Check(file_.Close(), "HDF5 cannot close the file");
        output_.Close();
    }

private:
    void WriteObject(hid_t parent, const OutputObject& object) {
        const Handle group = CreateOrderedGroup(parent, object.GetName());
        // The object's metadata is stored under the name of its property compound, on the object's
        // own group, where the reader looks for it.
        WriteHeader(group, {PropertiesName, object.GetMetadata()});
        WriteMembers(CreateOrderedGroup(group, PropertiesName), object.GetProperties());
        for (const OutputObject& child : object.GetChildren()) WriteObject(group, child);
    }

    void WriteMembers(hid_t group, const OutputProperty& compound) {
        for (const OutputProperty& member : compound.GetMembers()) {
            const PropertyHeader& header = member.GetHeader();
            WriteHeader(group, header);
            if (header.IsCompound()) WriteMembers(CreateOrderedGroup(group, header.name), member);
            // A property without samples leaves only its header. `WriteSamples` takes the first
            // slot unasked, so it must not be called for one.
            if (header.samples.count > 0) WriteSamples(group, header, member.GetSlots());
        }
    }

    void WriteSamples(hid_t group, const PropertyHeader& header, std::span<const OutputProperty::Slot> slots) {
        WriteSample(group, header.name + FirstSampleSuffix, header, slots.front());
        // A constant property has nothing but its first sample, and gets no group for later ones.
        if (header.samples.IsConstant()) return;
        const Handle later = CreateGroup(group, header.name + LaterSamplesSuffix);
        for (uint32_t slot = 1; slot < slots.size(); ++slot) {
            WriteSample(later, GetLaterSampleName(header.samples.GetSample(slot)), header, slots[slot]);
        }
    }

    void WriteSample(hid_t group, const std::string& name, const PropertyHeader& header,
                     const OutputProperty::Slot& slot) {
        if (header.kind == PropertyKind::Scalar) return WriteScalar(group, name, header.type, scalars_[slot.reference]);
        const std::string waiting = std::to_string(slot.reference);
        // A hard link costs no copy, so slots with the same reference share one dataset.
        Checked(H5Lcreate_hard(waitingRoom_, waiting.c_str(), group, name.c_str(), H5P_DEFAULT, H5P_DEFAULT));
        // The length of a plain list follows from its dataset. Text is the exception: its dataset
        // counts characters and not strings, so even a single dimension has to be written.
        if (slot.dimensions.size() > 1 || header.type.IsText()) {
            WriteList(group, name + DimensionsSuffix,
                      std::vector<uint32_t>(slot.dimensions.begin(), slot.dimensions.end()));
        }
    }

    // The order of these members matters. They are built from top to bottom, and the file needs
    // the output and the driver; they are destroyed from bottom to top, so the file closes while
    // both still exist.
    OutputFile output_;
    OutputDriver driver_;
    Handle file_;
    Handle waitingRoom_;
    uint64_t arrayCount_ = 0;
    // Scalars become attributes of their compound's group, which does not exist before `Finish`,
    // so their payloads wait here.
    std::vector<std::vector<std::byte>> scalars_;
};

}  // namespace

std::unique_ptr<IArchiveWriter> CreateWriter(const std::string& path) {
    // The constructor creates the file and a group without taking the lock itself.
    const LibraryLock lock;
    return std::make_unique<Writer>(path);
}

}  // namespace Quorvel::Alembic::Hdf5
