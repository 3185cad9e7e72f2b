#include "Support/Hdf5/Hdf5Identifiers.h"

#include <hdf5.h>

#include <fmt/format.h>

namespace Quorvel::Testing {
namespace {

struct ObjectKind {
    const char* name;
    unsigned flag;
};
constexpr ObjectKind ObjectKinds[] = {
    {"files", H5F_OBJ_FILE}, {"groups", H5F_OBJ_GROUP}, {"datasets", H5F_OBJ_DATASET}, {"attributes", H5F_OBJ_ATTR}};

/// A kind of identifier that belongs to no file. libhdf5 1.10 refuses to count these through its public calls, but
/// it numbers each kind in the order made, never reusing a number, and an identifier is its kind in the top bits
/// above that number: so those made since a point are told by making one there and one now, and asking of each
/// number between whether it is still open.
struct LooseKind {
    const char* name;
    H5I_type_t type;
    hid_t (*make)();
    herr_t (*close)(hid_t);
};
const LooseKind LooseKinds[] = {
    {"datatypes", H5I_DATATYPE, [] { return H5Tcopy(H5T_NATIVE_INT); }, H5Tclose},
    {"dataspaces", H5I_DATASPACE, [] { return H5Screate(H5S_SCALAR); }, H5Sclose},
    {"property lists", H5I_GENPROP_LST, [] { return H5Pcreate(H5P_FILE_ACCESS); }, H5Pclose},
    {"error stacks", H5I_ERROR_STACK, [] { return H5Ecreate_stack(); }, H5Eclose_stack},
};
static_assert(std::size(ObjectKinds) == std::tuple_size_v<decltype(Hdf5Identifiers::objects)>);

constexpr int SerialBits = int(sizeof(hid_t)) * 8 - 8;
constexpr int64_t SerialMask = (int64_t(1) << SerialBits) - 1;

/// The number that the next identifier of this kind would take.
int64_t NextSerial(const LooseKind& kind) {
    const hid_t made = kind.make();
    if (made < 0) return 0;
    kind.close(made);
    return (int64_t(made) & SerialMask) + 1;
}

int64_t CountOpenBetween(const LooseKind& kind, int64_t first, int64_t end) {
    int64_t open = 0;
    const hid_t top = hid_t(kind.type) << SerialBits;
    H5E_BEGIN_TRY {
        for (int64_t serial = first; serial < end; ++serial) open += H5Iis_valid(top | hid_t(serial)) > 0;
    }
    H5E_END_TRY;
    return open;
}

}  // namespace

Hdf5Identifiers Hdf5Identifiers::Count() {
    H5open();
    Hdf5Identifiers identifiers;
    for (size_t i = 0; i < std::size(ObjectKinds); ++i) {
        identifiers.objects[i] = H5Fget_obj_count(H5F_OBJ_ALL, ObjectKinds[i].flag);
    }
    for (size_t i = 0; i < std::size(LooseKinds); ++i) identifiers.serials[i] = NextSerial(LooseKinds[i]);
    return identifiers;
}

std::string Hdf5Identifiers::DescribeChangeSince(const Hdf5Identifiers& before) const {
    std::string change;
    const auto add = [&](const char* name, int64_t count) {
        if (count != 0) change += fmt::format("{}{} {}", change.empty() ? "" : ", ", name, count);
    };
    for (size_t i = 0; i < std::size(ObjectKinds); ++i) add(ObjectKinds[i].name, objects[i] - before.objects[i]);
    // The probe that `before` made and closed is the last number below the first made since.
    for (size_t i = 0; i < std::size(LooseKinds); ++i) {
        add(LooseKinds[i].name, CountOpenBetween(LooseKinds[i], before.serials[i], serials[i] - 1));
    }
    return change;
}

}  // namespace Quorvel::Testing
