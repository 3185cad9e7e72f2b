/*
 * Finds and reads the samples of one property on demand, with the library lock taken in each
 * public call. A slot first becomes a place, which is an attribute for a scalar and a dataset for
 * an array. A dataset's size is measured against what the file really stores before anyone
 * allocates memory for it. `Read` measures again, since its buffer was sized by an earlier call.
 */
#include "Alembic/Hdf5/SampleSource.h"

#include "Alembic/Hdf5/Attributes.h"
#include "Alembic/Hdf5/Groups.h"

namespace Quorvel::Alembic::Hdf5 {
namespace {

/// The most that deflate can shrink data by.
constexpr uint64_t MaximumCompression = 1032;

Handle OpenDataset(hid_t group, const std::string& name) {
    return OpenAt(group, ResolveLink(group, name), H5I_DATASET);
}

/// Refuses what would make HDF5 open other files or load a filter plug-in; tells whether there is a filter at all.
bool CheckStorage(const Handle& settings) {
    Check(Checked(H5Pget_layout(settings)) != H5D_VIRTUAL && H5Pget_external_count(settings) == 0,
          "A sample is stored in another file");
    const int filterCount = Checked(H5Pget_nfilters(settings));
    for (int i = 0; i < filterCount; ++i) {
        // A failed query returns a negative value, which matches none of the accepted filters and
        // is refused as well.
        const H5Z_filter_t filter = H5Pget_filter2(settings, i, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
        Check(filter == H5Z_FILTER_DEFLATE || filter == H5Z_FILTER_SHUFFLE || filter == H5Z_FILTER_FLETCHER32,
              "A sample is compressed in an unknown way");
    }
    return filterCount > 0;
}

}  // namespace

SampleSource::SampleSource(std::shared_ptr<const Handle> file, haddr_t compound, PropertyHeader header)
    : file_(std::move(file)), compound_(compound), header_(std::move(header)) {}

ISampleSource::Shape SampleSource::GetShape(uint32_t slot) const {
    const LibraryLock lock;
    const Place place = Locate(slot);
    // A scalar is measured by reading it whole, and it has no dimensions.
    if (header_.kind == PropertyKind::Scalar) return {ReadScalar(place).size(), {}};

    const std::vector<uint32_t> dimensions = ReadNumbers<uint32_t>(place.group, place.name + DimensionsSuffix);
    return {MeasureDataset(OpenDataset(place.group, place.name)), {dimensions.begin(), dimensions.end()}};
}

void SampleSource::Read(uint32_t slot, std::span<std::byte> payload, const InputFile::PieceVisitor& visit) const {
    constexpr const char* Changed = "The file changed while it was read";
    {
        // The lock ends with this block, before `visit` runs, so a slow visitor does not keep
        // other threads out of HDF5.
        const LibraryLock lock;
        const Place place = Locate(slot);
        if (header_.kind == PropertyKind::Scalar) {
            const std::vector<std::byte> bytes = ReadScalar(place);
            Check(bytes.size() == payload.size(), Changed);
            std::ranges::copy(bytes, payload.begin());
        } else {
            const Handle dataset = OpenDataset(place.group, place.name);
            // `H5Dread` fills as many bytes as the dataset has now and knows nothing of the
            // buffer's length. Without this check, a dataset that had grown would be written past
            // its end.
            Check(MeasureDataset(dataset) == payload.size(), Changed);
            Checked(H5Dread(dataset, MakeType(header_.type.pod), H5S_ALL, H5S_ALL, H5P_DEFAULT, payload.data()));
        }
    }
    // The library reads a dataset whole.
    if (visit) visit(payload);
}

// Slot 0 lies beside the property's header; later slots lie in a group of their own. There they
// are named by sample number and not by slot, just as the writer names them.
SampleSource::Place SampleSource::Locate(uint32_t slot) const {
    Handle compound = OpenAt(*file_, compound_, H5I_GROUP);
    if (slot == 0) return {std::move(compound), header_.name + FirstSampleSuffix};
    return {OpenAt(compound, ResolveLink(compound, header_.name + LaterSamplesSuffix), H5I_GROUP),
            GetLaterSampleName(header_.samples.GetSample(slot))};
}

std::vector<std::byte> SampleSource::ReadScalar(const Place& place) const {
    // A string's payload includes its final zero, as the writer and `ReadStrings` expect: "abc"
    // gives 4 bytes, and an empty text gives 1.
    if (header_.type != StringType) return ReadAttribute(place.group, place.name, header_.type.pod);
    const std::string text = ReadText(place.group, place.name);
    const auto terminated = std::as_bytes(std::span(text.c_str(), text.size() + 1));
    return {terminated.begin(), terminated.end()};
}

// A dataset can claim any length, and any chunk length, while it stores nothing.
uint64_t SampleSource::MeasureDataset(const Handle& dataset) const {
    const Handle settings(H5Dget_create_plist(dataset));
    const bool isFiltered = CheckStorage(settings);
    hsize_t fileSize = 0;
    Checked(H5Fget_filesize(*file_, &fileSize));
    // Neither the claimed storage nor the file's size is exceeded. With 1000 bytes stored, the
    // limit is 1000 bytes without filters and 1,032,000 with them.
    const uint64_t limit = std::min(H5Dget_storage_size(dataset), fileSize) * (isFiltered ? MaximumCompression : 1);
    const uint64_t size =
        MeasureValues(Handle(H5Dget_type(dataset)), Handle(H5Dget_space(dataset)), header_.type.pod, limit);

    // HDF5 handles filtered data a whole chunk at a time, so the chunk's length is held to the
    // same limit as the data.
    if (size > 0 && H5Pget_layout(settings) == H5D_CHUNKED) {
        hsize_t chunkLength = 0;
        // The result of `H5Pget_chunk` is the number of dimensions, which must be 1. Dividing the
        // limit avoids the overflow that multiplying a huge chunk length could cause: with a limit
        // of 1000 and values of 4 bytes, 250 is the longest chunk.
        Check(H5Pget_chunk(settings, 1, &chunkLength) == 1 && chunkLength <= limit / GetPodSize(header_.type.pod),
              "A sample's chunks are damaged");
    }
    return size;
}

}  // namespace Quorvel::Alembic::Hdf5
