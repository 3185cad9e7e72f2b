// Damage to HDF5 files made through the library itself, so that the file stays one that the library can open and
// the loader, not the library, has to see what is wrong.

#include <hdf5.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Mutators.h"

namespace Quorvel::Testing {
namespace {

/// Closes an identifier of any kind when it goes.
class Id {
public:
    explicit Id(hid_t id = H5I_INVALID_HID) : id_(id) {}
    ~Id() {
        // H5Idec_ref closes an object with its last reference whatever its kind, so files,
        // datasets, types and property lists need no close call of their own.
        if (id_ >= 0) H5Idec_ref(id_);
    }
    Id(const Id&) = delete;
    Id& operator=(const Id&) = delete;
    Id(Id&& other) noexcept : id_(std::exchange(other.id_, H5I_INVALID_HID)) {}
    // Swapping hands the old identifier to `other`, whose destructor releases it; in
    // `contents.type = Id(...)` that is at the end of the statement.
    Id& operator=(Id&& other) noexcept {
        std::swap(id_, other.id_);
        return *this;
    }
    operator hid_t() const { return id_; }
    bool IsValid() const { return id_ >= 0; }

private:
    hid_t id_;
};

/// A dataset, group or attribute: `attribute` is empty for the first two.
struct Target {
    // The path from the root without a leading slash, such as "hair/points", as H5Lvisit gives it;
    // "/" stands for the root group and occurs only with an attribute.
    std::string object;
    std::string attribute;
    bool isDataset = false;
};

// `data` carries the list and the path of the owner, which the library does not tell the callback.
// Returning 0 goes on to the next attribute.
herr_t AddAttribute(hid_t, const char* name, const H5A_info_t*, void* data) {
    auto& [targets, object] = *static_cast<std::pair<std::vector<Target>*, std::string>*>(data);
    targets->push_back({object, name, false});
    return 0;
}

void AddAttributes(hid_t file, const std::string& object, std::vector<Target>& targets) {
    const Id opened(H5Oopen(file, object.c_str(), H5P_DEFAULT));
    if (!opened.IsValid()) return;
    std::pair<std::vector<Target>*, std::string> data{&targets, object};
    H5Aiterate2(opened, H5_INDEX_NAME, H5_ITER_INC, nullptr, AddAttribute, &data);
}

// Soft and external links are passed over, so the changes stay within this file. An object with
// two hard links is listed under both names. A failed open returns 0 as well, since a negative
// value would end the walk.
herr_t AddLink(hid_t file, const char* name, const H5L_info_t* info, void* data) {
    if (info->type != H5L_TYPE_HARD) return 0;
    auto& targets = *static_cast<std::vector<Target>*>(data);
    const Id object(H5Oopen(file, name, H5P_DEFAULT));
    if (!object.IsValid()) return 0;
    targets.push_back({name, "", H5Iget_type(object) == H5I_DATASET});
    AddAttributes(file, name, targets);
    return 0;
}

// H5Lvisit reports links and so never the root itself, whose attributes are added first. Both
// walks go by name, so for the same file the same random numbers choose the same targets.
std::vector<Target> FindTargets(hid_t file) {
    std::vector<Target> targets;
    AddAttributes(file, "/", targets);
    H5Lvisit(file, H5_INDEX_NAME, H5_ITER_INC, AddLink, &targets);
    return targets;
}

/// The type, space and values of a dataset or attribute, as the file stores them.
struct Contents {
    Id type;
    Id space;
    std::vector<unsigned char> bytes;
    // Starts as true, so that contents that could not be read are not taken for bytes to change or
    // copy.
    bool hasPointers = true;  ///< Variable-length values, whose bytes are pointers of the library's, or none at all.

    hssize_t Count() const { return space.IsValid() ? std::max<hssize_t>(H5Sget_simple_extent_npoints(space), 0) : 0; }
};

/// More than a sound file of the tests holds; a count beyond it came from an earlier change and is left alone.
constexpr std::size_t MaximumBytes = std::size_t(16) << 20;

// Reads with the stored type as the memory type, so nothing is converted and `bytes` holds the
// values packed in the file's own byte order. A target that no longer opens gives an invalid type
// and leaves `hasPointers` set, and the callers turn back.
Contents Read(hid_t file, const Target& target) {
    Contents contents;
    if (target.attribute.empty()) {
        const Id set(H5Dopen2(file, target.object.c_str(), H5P_DEFAULT));
        if (!set.IsValid()) return contents;
        contents.type = Id(H5Dget_type(set));
        contents.space = Id(H5Dget_space(set));
        contents.hasPointers = contents.type < 0 || H5Tdetect_class(contents.type, H5T_VLEN) > 0 ||
                               H5Tis_variable_str(contents.type) > 0 ||
                               H5Tdetect_class(contents.type, H5T_REFERENCE) > 0;
        // A dataset whose length DamageCount raised to 2^36 would ask for 256 GiB at four bytes a
        // value; it is treated like one with pointers, so its values are not fetched.
        contents.hasPointers |= std::size_t(contents.Count()) * H5Tget_size(contents.type) > MaximumBytes;
        if (!contents.hasPointers) contents.bytes.resize(std::size_t(contents.Count()) * H5Tget_size(contents.type));
        if (!contents.hasPointers && !contents.bytes.empty())
            H5Dread(set, contents.type, H5S_ALL, H5S_ALL, H5P_DEFAULT, contents.bytes.data());
    } else {
        const Id attribute(
            H5Aopen_by_name(file, target.object.c_str(), target.attribute.c_str(), H5P_DEFAULT, H5P_DEFAULT));
        if (!attribute.IsValid()) return contents;
        contents.type = Id(H5Aget_type(attribute));
        contents.space = Id(H5Aget_space(attribute));
        contents.hasPointers = contents.type < 0 || H5Tdetect_class(contents.type, H5T_VLEN) > 0 ||
                               H5Tis_variable_str(contents.type) > 0 ||
                               H5Tdetect_class(contents.type, H5T_REFERENCE) > 0;
        if (!contents.hasPointers) contents.bytes.resize(std::size_t(contents.Count()) * H5Tget_size(contents.type));
        if (!contents.hasPointers && !contents.bytes.empty()) H5Aread(attribute, contents.type, contents.bytes.data());
    }
    return contents;
}

/// Replaces a dataset or attribute by one of this type and length, which holds `bytes` when they are given.
void Replace(hid_t file, const Target& target, hid_t type, hsize_t count, const std::vector<unsigned char>* bytes) {
    // The new space has one dimension: a 4 by 3 dataset comes back as 12 values in a row when the
    // count is kept.
    const Id space(H5Screate_simple(1, &count, nullptr));
    if (target.attribute.empty()) {
        const std::string::size_type slash = target.object.rfind('/');
        const std::string parent = slash == std::string::npos || slash == 0 ? "/" : target.object.substr(0, slash);
        const Id group(H5Oopen(file, parent.c_str(), H5P_DEFAULT));
        const std::string name = target.object.substr(slash == std::string::npos ? 0 : slash + 1);
        // The name has to be free before H5Dcreate2 can take it. The new dataset starts without
        // the attributes of the old one.
        H5Ldelete(group, name.c_str(), H5P_DEFAULT);
        const Id set(H5Dcreate2(group, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
        if (bytes && !bytes->empty()) H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes->data());
    } else {
        const Id object(H5Oopen(file, target.object.c_str(), H5P_DEFAULT));
        H5Adelete(object, target.attribute.c_str());
        const Id attribute(H5Acreate2(object, target.attribute.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT));
        if (bytes && !bytes->empty()) H5Awrite(attribute, type, bytes->data());
    }
}

// Overwrites in place, keeping shape and attributes. `contents` must come from `Read` on this
// target with its bytes filled, because the library takes as many bytes as type and space call
// for.
void Write(hid_t file, const Target& target, const Contents& contents) {
    if (target.attribute.empty()) {
        const Id set(H5Dopen2(file, target.object.c_str(), H5P_DEFAULT));
        H5Dwrite(set, contents.type, H5S_ALL, H5S_ALL, H5P_DEFAULT, contents.bytes.data());
    } else {
        const Id attribute(
            H5Aopen_by_name(file, target.object.c_str(), target.attribute.c_str(), H5P_DEFAULT, H5P_DEFAULT));
        H5Awrite(attribute, contents.type, contents.bytes.data());
    }
}

bool IsNumber(hid_t type) {
    const H5T_class_t kind = H5Tget_class(type);
    return kind == H5T_INTEGER || kind == H5T_FLOAT;
}

/// Sets a few values, or a few bytes of a compound value, to patterns that no count or index should be believed in.
void DamageValues(hid_t file, const std::vector<Target>& targets, Random& random) {
    std::vector<Target> plain;
    for (const Target& target : targets) {
        if (!target.attribute.empty() || target.isDataset) plain.push_back(target);
    }
    if (plain.empty()) return;
    const Target& target = plain[random() % plain.size()];
    Contents contents = Read(file, target);
    if (contents.hasPointers || contents.bytes.empty()) return;
    const std::size_t size = H5Tget_size(contents.type);
    // Members of compounds are at most eight bytes wide; the pattern goes over one such word of the value.
    const std::size_t width = std::min<std::size_t>(size, random() % 2 ? 4 : 8);
    for (int count = 1 + int(random() % 4); count > 0; --count) {
        const std::size_t value = random() % (contents.bytes.size() / size);
        // For a 12-byte compound and a width of 4 the word starts at byte 0 to 8, so it may
        // straddle two members but never leaves the value.
        const std::size_t offset = value * size + (size > width ? random() % (size - width + 1) : 0);
        unsigned char* at = contents.bytes.data() + offset;
        // Over a little-endian 32-bit integer the fixed patterns give -1, 2147483647, -2147483648
        // and 1073741824; over a 32-bit float the same bits are two NaNs, -0 and 2.
        switch (random() % 5) {
            case 0: std::memset(at, 0xFF, width); break;                        // -1, or a NaN
            case 1: std::memset(at, 0xFF, width), at[width - 1] = 0x7F; break;  // The largest, in little-endian
            case 2: std::memset(at, 0, width), at[width - 1] = 0x80; break;     // The smallest
            case 3: std::memset(at, 0, width), at[width - 1] = 0x40; break;     // Huge, yet positive
            default:
                for (std::size_t k = 0; k < width; ++k) at[k] = static_cast<unsigned char>(random());
                break;
        }
    }
    Write(file, target, contents);
}

/// Gives a dataset or attribute another length, keeping the values that still fit.
void DamageCount(hid_t file, const std::vector<Target>& targets, Random& random) {
    std::vector<Target> valued;
    for (const Target& target : targets) {
        if (!target.attribute.empty() || target.isDataset) valued.push_back(target);
    }
    if (valued.empty()) return;
    const Target& target = valued[random() % valued.size()];
    Contents contents = Read(file, target);
    if (!contents.type.IsValid()) return;
    const auto count = hsize_t(contents.Count());
    // A dataset may claim far more values than it stores: the library gives fill values for the rest.
    const std::vector<hsize_t> counts = {0,
                                         1,
                                         count > 0 ? count - 1 : 2,
                                         count + 1,
                                         2 * count + 3,
                                         target.attribute.empty() ? hsize_t(1) << 36 : count + 100};
    // With 10 values the choices are 0, 1, 9, 11, 23 and, for a dataset, 2^36, or 110 for an
    // attribute, whose values `Read` fetches without a cap.
    const hsize_t changed = counts[random() % counts.size()];
    const std::size_t size = H5Tget_size(contents.type);
    std::vector<unsigned char> bytes;
    // Old values are carried over up to count + 100, with zeros behind them. Beyond that nothing
    // is written: a buffer for 2^36 values would take 64 GiB even at one byte each, and 500 values
    // grown to 1003 are not copied either.
    if (!contents.hasPointers && changed <= count + 100) {
        bytes.assign(std::size_t(changed) * size, 0);
        if (!bytes.empty() && !contents.bytes.empty())
            std::memcpy(bytes.data(), contents.bytes.data(), std::min(bytes.size(), contents.bytes.size()));
    }
    const Id type(H5Tcopy(contents.type));
    Replace(file, target, type, changed, bytes.empty() ? nullptr : &bytes);
}

/// Gives a dataset or attribute another type of as many values, converted where both are numbers.
void DamageType(hid_t file, const std::vector<Target>& targets, Random& random) {
    std::vector<Target> valued;
    for (const Target& target : targets) {
        if (!target.attribute.empty() || target.isDataset) valued.push_back(target);
    }
    if (valued.empty()) return;
    const Target& target = valued[random() % valued.size()];
    Contents contents = Read(file, target);
    if (!contents.type.IsValid()) return;

    std::vector<Id> types;
    // Copies, because Id releases what it holds and the predefined types belong to the library.
    for (const hid_t number :
         {H5T_STD_I8LE, H5T_STD_U16LE, H5T_STD_I32LE, H5T_STD_U32LE, H5T_STD_I64BE, H5T_IEEE_F32LE, H5T_IEEE_F64BE})
        types.emplace_back(H5Tcopy(number));
    types.emplace_back(H5Tcopy(H5T_C_S1));
    H5Tset_size(types.back(), 3);
    types.emplace_back(H5Tcopy(H5T_C_S1));
    H5Tset_size(types.back(), H5T_VARIABLE);
    types.emplace_back(H5Tcreate(H5T_COMPOUND, 4));
    H5Tinsert(types.back(), "a", 0, H5T_NATIVE_INT);
    const hsize_t three = 3;
    types.emplace_back(H5Tarray_create2(H5T_NATIVE_FLOAT, 1, &three));
    const Id& type = types[random() % types.size()];

    const auto count = hsize_t(contents.Count());
    std::vector<unsigned char> bytes;
    if (!contents.hasPointers && IsNumber(contents.type) && IsNumber(type) && !contents.bytes.empty()) {
        // H5Tconvert works in place on packed values, so the buffer needs room for the wider type:
        // 10 one-byte integers on their way to doubles fill the first 10 of 80 bytes before, and
        // all 80 after.
        const std::size_t size = std::max(H5Tget_size(contents.type), H5Tget_size(type));
        bytes.assign(std::size_t(count) * size, 0);
        std::memcpy(bytes.data(), contents.bytes.data(), contents.bytes.size());
        // After a failed conversion the resize below fills the buffer with zeros, so its length
        // still fits the new type; after a successful one it cuts off what a narrower type leaves
        // over.
        if (H5Tconvert(contents.type, type, count, bytes.data(), nullptr, H5P_DEFAULT) < 0) bytes.clear();
        bytes.resize(std::size_t(count) * H5Tget_size(type));
    }
    Replace(file, target, type, count, bytes.empty() ? nullptr : &bytes);
}

/// Renames, or removes, a dataset, group or attribute. A new name may be that of a sibling, which it replaces.
void DamageName(hid_t file, const std::vector<Target>& targets, Random& random) {
    if (targets.empty()) return;
    const Target& target = targets[random() % targets.size()];
    const Target& other = targets[random() % targets.size()];
    const int choice = int(random() % 4);
    if (target.attribute.empty()) {
        if (choice == 0) {
            H5Ldelete(file, target.object.c_str(), H5P_DEFAULT);
            return;
        }
        const std::string::size_type slash = target.object.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : target.object.substr(0, slash + 1);
        std::string name = target.object.substr(parent.size());
        if (choice == 1) name += "x";
        if (choice == 2 && name.size() > 1) name.pop_back();
        // Only the last part of the other path is taken, so the object stays in its group.
        if (choice == 3 && other.attribute.empty()) name = other.object.substr(other.object.rfind('/') + 1);
        // The name is unchanged when `other` is an attribute or the target itself, or when a
        // single letter cannot be shortened. Going on would delete the target, since source and
        // destination are the same.
        if (parent + name == target.object) return;
        // H5Lmove does not overwrite, so whatever has the new name is deleted first; when nothing
        // has it, the call merely fails.
        H5Ldelete(file, (parent + name).c_str(), H5P_DEFAULT);
        H5Lmove(file, target.object.c_str(), file, (parent + name).c_str(), H5P_DEFAULT, H5P_DEFAULT);
    } else {
        const Id object(H5Oopen(file, target.object.c_str(), H5P_DEFAULT));
        if (choice == 0) {
            H5Adelete(object, target.attribute.c_str());
            return;
        }
        std::string name = target.attribute;
        if (choice == 1) name += "x";
        if (choice == 2 && name.size() > 1) name.pop_back();
        if (choice == 3 && !other.attribute.empty()) name = other.attribute;
        if (name == target.attribute) return;
        H5Adelete(object, name.c_str());
        H5Arename(object, target.attribute.c_str(), name.c_str());
    }
}

/// Puts a group where a dataset was, or a dataset of a few integers where a group was, under the same name.
void DamageKind(hid_t file, const std::vector<Target>& targets, Random& random) {
    std::vector<const Target*> objects;
    for (const Target& target : targets) {
        if (target.attribute.empty()) objects.push_back(&target);
    }
    if (objects.empty()) return;
    const Target& target = *objects[random() % objects.size()];
    // The deletion fails when an earlier change already took the object away, and nothing is then
    // put in its place. With a group, the paths of everything below it go too.
    if (H5Ldelete(file, target.object.c_str(), H5P_DEFAULT) < 0) return;
    if (target.isDataset) {
        Id(H5Gcreate2(file, target.object.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    } else {
        const std::vector<int> values = {1, -1, 2};
        const hsize_t count = values.size();
        const Id space(H5Screate_simple(1, &count, nullptr));
        const Id set(
            H5Dcreate2(file, target.object.c_str(), H5T_STD_I32LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
        H5Dwrite(set, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    }
}

Mutator OnHdf5(std::string name, void (*change)(hid_t, const std::vector<Target>&, Random&)) {
    return {std::move(name), [change](const std::string& path, Random& random) {
                // Changes may fail, on names that are gone for instance, and the library would
                // print its error stack each time. The setting outlasts this call.
                H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
                const Id access(H5Pcreate(H5P_FILE_ACCESS));
                // Closing the file then also closes whatever is still open in it, so no identifier
                // left behind keeps the file open past the return.
                H5Pset_fclose_degree(access, H5F_CLOSE_STRONG);
                const Id file(H5Fopen(path.c_str(), H5F_ACC_RDWR, access));
                if (!file.IsValid()) return false;
                // Listed once: a second change works from the same list, though the first may have
                // renamed or removed its target, so the changes must cope with names that no
                // longer open.
                const std::vector<Target> targets = FindTargets(file);
                for (int count = 1 + int(random() % 2); count > 0; --count) change(file, targets, random);
                return false;
            }};
}

}  // namespace

std::vector<Mutator> Hdf5Mutators() {
    return {OnHdf5("hdf5-values", DamageValues), OnHdf5("hdf5-count", DamageCount), OnHdf5("hdf5-type", DamageType),
            OnHdf5("hdf5-name", DamageName), OnHdf5("hdf5-kind", DamageKind)};
}

}  // namespace Quorvel::Testing
