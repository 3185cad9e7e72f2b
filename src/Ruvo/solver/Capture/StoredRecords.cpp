#include "Ruvo/solver/Capture/StoredRecords.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

namespace Quorvel::Ruvo {
namespace {

/// The most that deflate can shrink data by.
constexpr hsize_t MaximumCompression = 1032;

/// Owns an identifier that an HDF5 query returned; a failed query leaves it negative.
class Owned {
public:
    explicit Owned(hid_t id) : id_(id) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (id_ >= 0) H5Idec_ref(id_);
    }

    bool IsValid() const { return id_ >= 0; }
    operator hid_t() const { return id_; }

private:
    hid_t id_;
};

bool IsFullWidth(hid_t type) {
    return H5Tget_offset(type) == 0 && H5Tget_precision(type) == 8 * H5Tget_size(type);
}

bool HaveSameMember(hid_t stored, hid_t expected, unsigned member) {
    const std::unique_ptr<char, herr_t (*)(void*)> name(H5Tget_member_name(expected, member), H5free_memory);
    const int index = name ? H5Tget_member_index(stored, name.get()) : -1;
    if (index < 0 || H5Tget_member_offset(stored, index) != H5Tget_member_offset(expected, member)) return false;
    const Owned storedMember(H5Tget_member_type(stored, index)), expectedMember(H5Tget_member_type(expected, member));
    return storedMember.IsValid() && expectedMember.IsValid() && HasShapeOf(storedMember, expectedMember);
}

/// Refuses what would make HDF5 open other files or load a filter plug-in; tells whether there is a filter at all.
bool IsFiltered(const H5::DSetCreatPropList& settings) {
    const H5D_layout_t layout = H5Pget_layout(settings.getId());
    if (layout != H5D_CONTIGUOUS && layout != H5D_COMPACT && layout != H5D_CHUNKED)
        throw std::runtime_error("Capture dataset is stored in an unknown way");
    if (H5Pget_external_count(settings.getId()) != 0) throw std::runtime_error("Capture dataset is in another file");
    const int filterCount = H5Pget_nfilters(settings.getId());
    for (int i = 0; i < filterCount; ++i) {
        const H5Z_filter_t filter = H5Pget_filter2(settings.getId(), i, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
        if (filter != H5Z_FILTER_DEFLATE && filter != H5Z_FILTER_SHUFFLE && filter != H5Z_FILTER_FLETCHER32)
            throw std::runtime_error("Capture dataset is compressed in an unknown way");
    }
    return filterCount > 0;
}

/// Whether the sequences of a record lie in the file where they lie in memory. A stored sequence is its length, the
/// address of its elements and their index there, so it takes the room of HDF5's descriptor in memory only when the
/// file's addresses are 8 bytes wide; with any other width the members of a record lie elsewhere.
/// Gives the width of the file's sizes too, which its heap of sequences uses.
bool AreSequencesStoredAsInMemory(const H5::DataSet& dataSet, std::size_t& sizeSize) {
    constexpr std::size_t LengthSize = 4, IndexSize = 4;
    const Owned file(H5Iget_file_id(dataSet.getId()));
    const Owned settings(file.IsValid() ? H5Fget_create_plist(file) : H5I_INVALID_HID);
    std::size_t addressSize = 0;
    return settings.IsValid() && H5Pget_sizes(settings, &addressSize, &sizeSize) >= 0 &&
           LengthSize + addressSize + IndexSize == sizeof(hvl_t) && sizeSize <= sizeof(hsize_t);
}

/// A number stored in `size` bytes in little-endian order.
hsize_t ReadStoredNumber(const char* stored, std::size_t size) {
    hsize_t number = 0;
    for (std::size_t k = size; k-- > 0;) number = number << 8 | static_cast<unsigned char>(stored[k]);
    return number;
}

/// A stored sequence begins with its length, as 32 bits, then the address of the heap that holds its elements and
/// their index there.
constexpr std::size_t SequenceHeapAt = 4, SequenceIndexAt = 12;

/// HDF5 steps through the objects of a heap of sequences by the size that each gives, before it reads any: one of
/// free space whose size is nought would keep it there for ever. The heap is walked as HDF5 walks it. Gives the size
/// of each object by its index.
std::map<hsize_t, hsize_t> CheckSequenceHeap(std::ifstream& file, hsize_t fileSize, hsize_t address,
                                             std::size_t sizeSize) {
    const auto damaged = [] { return std::runtime_error("Capture file's heap of sequences is damaged"); };
    const std::size_t headerSize = 8 + sizeSize, objectHeaderSize = 8 + sizeSize;
    std::string header(headerSize, '\0');
    if (address > fileSize || !file.seekg(static_cast<std::streamoff>(address)) ||
        !file.read(header.data(), std::ssize(header)) || !header.starts_with("GCOL"))
        throw damaged();
    const hsize_t size = ReadStoredNumber(&header[8], sizeSize);
    if (size < headerSize || size > fileSize - address) throw damaged();
    std::string heap(size, '\0');
    if (!file.seekg(static_cast<std::streamoff>(address)) || !file.read(heap.data(), std::ssize(heap))) throw damaged();
    std::map<hsize_t, hsize_t> objects;
    for (hsize_t at = headerSize; at + objectHeaderSize <= size;) {
        const hsize_t index = ReadStoredNumber(&heap[at], 2), objectSize = ReadStoredNumber(&heap[at + 8], sizeSize);
        const hsize_t step = index > 0 ? objectHeaderSize + (objectSize + 7) / 8 * 8 : objectSize;
        if (step == 0 || objectSize > size) throw damaged();
        if (index > 0) objects.emplace(index, objectSize);
        at += step;
    }
    return objects;
}

}  // namespace

bool HasShapeOf(hid_t stored, hid_t expected) {
    const H5T_class_t kind = H5Tget_class(expected);
    if (H5Tget_class(stored) != kind || H5Tget_size(stored) != H5Tget_size(expected)) return false;
    switch (kind) {
        case H5T_INTEGER:
        case H5T_FLOAT: return IsFullWidth(stored);
        case H5T_VLEN: {
            const Owned storedElement(H5Tget_super(stored)), expectedElement(H5Tget_super(expected));
            return storedElement.IsValid() && HasShapeOf(storedElement, expectedElement);
        }
        case H5T_COMPOUND: {
            const int count = H5Tget_nmembers(expected);
            if (H5Tget_nmembers(stored) != count) return false;
            for (int member = 0; member < count; ++member)
                if (!HaveSameMember(stored, expected, member)) return false;
            return true;
        }
        default: return false;
    }
}

hsize_t CountStoredRecords(const H5::DataSet& dataSet, hsize_t fileSize) {
    const H5::DataSpace space = dataSet.getSpace();
    if (!space.isSimple() || space.getSimpleExtentNdims() != 1)
        throw std::runtime_error("Capture dataset is not one-dimensional");
    hsize_t count = 0;
    space.getSimpleExtentDims(&count);

    // A dataset can claim any length, and any chunk length, while it stores nothing.
    const H5::DSetCreatPropList settings = dataSet.getCreatePlist();
    const hsize_t limit =
        std::min<hsize_t>(dataSet.getStorageSize(), fileSize) * (IsFiltered(settings) ? MaximumCompression : 1);
    const hsize_t recordSize = dataSet.getDataType().getSize();
    if (recordSize == 0 || count > limit / recordSize)
        throw std::runtime_error("Capture dataset has more records than the file holds");
    if (count > 0 && settings.getLayout() == H5D_CHUNKED) {
        hsize_t chunkLength = 0;
        if (settings.getChunk(1, &chunkLength) != 1 || chunkLength > limit / recordSize)
            throw std::runtime_error("Capture dataset's chunks are damaged");
    }
    return count;
}

StoredSequences MeasureStoredSequences(const H5::DataSet& dataSet, const std::string& fileName, hsize_t count) {
    if (count == 0) return {};
    const H5::DSetCreatPropList settings = dataSet.getCreatePlist();
    const haddr_t offset = H5Dget_offset(dataSet.getId());
    std::size_t sizeSize = 0;
    if (settings.getLayout() != H5D_CONTIGUOUS || settings.getNfilters() != 0 || offset == HADDR_UNDEF ||
        !AreSequencesStoredAsInMemory(dataSet, sizeSize))
        throw std::runtime_error("Capture dataset's sequences are stored in an unknown way");

    const H5::CompType type(dataSet);
    const std::size_t recordSize = type.getSize();
    std::string records(count * recordSize, '\0');
    std::ifstream file(fileName, std::ios::binary);
    if (!file.seekg(static_cast<std::streamoff>(offset)) || !file.read(records.data(), std::ssize(records)))
        throw std::runtime_error("Capture dataset's records lie beyond the file");

    std::vector<std::pair<std::size_t, std::size_t>> sequences;  // Offset and element size of each.
    for (int member = 0; member < type.getNmembers(); ++member) {
        if (type.getMemberClass(member) == H5T_VLEN)
            sequences.emplace_back(type.getMemberOffset(member), type.getMemberVarLenType(member).getSuper().getSize());
    }
    StoredSequences stored;
    stored.lengths.reserve(count * sequences.size());
    std::map<hsize_t, std::map<hsize_t, hsize_t>> heaps;  // The objects of each, by index.
    struct Placed {
        hsize_t heap, index, bytes;
    };
    std::vector<Placed> placed;
    for (hsize_t record = 0; record < count; ++record) {
        for (const auto& [memberOffset, elementSize] : sequences) {
            const char* sequence = &records[record * recordSize + memberOffset];
            const hsize_t length = ReadStoredNumber(sequence, 4);
            stored.lengths.push_back(length);
            stored.bytes += length * elementSize;
            // HDF5 reads the heap of every sequence that has one, however short.
            if (const hsize_t heap = ReadStoredNumber(sequence + SequenceHeapAt, 8); heap != 0) {
                heaps[heap];
                placed.push_back({heap, ReadStoredNumber(sequence + SequenceIndexAt, 4), length * elementSize});
            }
        }
    }
    file.seekg(0, std::ios::end);
    const auto fileSize = static_cast<hsize_t>(std::max<std::streamoff>(file.tellg(), 0));
    for (auto& [heap, objects] : heaps) objects = CheckSequenceHeap(file, fileSize, heap, sizeSize);
    for (const Placed& sequence : placed) {
        const std::map<hsize_t, hsize_t>& objects = heaps.at(sequence.heap);
        const auto object = objects.find(sequence.index);
        stored.inHeaps &= object != objects.end() && object->second <= sequence.bytes;
    }
    return stored;
}

void CheckStoredInteger(const H5::Attribute& attribute) {
    const H5::DataType type = attribute.getDataType();
    const H5::DataSpace space = attribute.getSpace();
    if (type.getClass() != H5T_INTEGER || !IsFullWidth(type.getId()) || type.getSize() > sizeof(long long) ||
        space.getSimpleExtentNpoints() != 1 || attribute.getStorageSize() < type.getSize())
        throw std::runtime_error("Capture attribute is not a single value");
}

}  // namespace Quorvel::Ruvo
