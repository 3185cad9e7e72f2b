/*
 * Names later samples and builds the HDF5 type of each Pod.
 */
#include "Alembic/Hdf5/Layout.h"

#include <fmt/core.h>

namespace Quorvel::Alembic::Hdf5 {

// Pads to at least four digits: 7 becomes "0007", 12345 stays whole.
std::string GetLaterSampleName(uint32_t sample) {
    return fmt::format("{:04}", sample);
}

Handle MakeType(Pod pod) {
    // In the order of Pod.
    const hid_t baseTypes[] = {H5T_STD_U8LE,   H5T_STD_U8LE,   H5T_STD_I8LE,  H5T_STD_U16LE, H5T_STD_I16LE,
                               H5T_STD_U32LE,  H5T_STD_I32LE,  H5T_STD_U64LE, H5T_STD_I64LE, H5T_IEEE_F32LE,
                               H5T_IEEE_F32LE, H5T_IEEE_F64LE, H5T_STD_I8LE,  H5T_STD_I32LE};
    Handle type(H5Tcopy(baseTypes[static_cast<size_t>(pod)]));
    // The precision tells Bool from U8, which has the same base type.
    if (pod == Pod::Bool) Checked(H5Tset_precision(type, 1));
    if (pod == Pod::F16) {
        constexpr size_t SignBit = 15, ExponentBits = 5, MantissaBits = 10;
        // The fields must move into the low 16 bits before the size may shrink to 2 bytes.
        Checked(H5Tset_fields(type, SignBit, MantissaBits, ExponentBits, 0, MantissaBits));
        Checked(H5Tset_size(type, GetPodSize(pod)));
    }
    return type;
}

}  // namespace Quorvel::Alembic::Hdf5
