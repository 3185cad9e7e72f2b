/*
 * Creates, checks, reads and writes HDF5 attributes. Readers compare the stored type and size with
 * what is expected before they copy values, and both writers end in WriteAttribute.
 */
#include "Alembic/Hdf5/Attributes.h"

#include <cstring>

namespace Quorvel::Alembic::Hdf5 {

Handle MakeScalarSpace() {
    return Handle(H5Screate(H5S_SCALAR));
}

Handle MakeListSpace(size_t count) {
    const hsize_t length = count;
    return Handle(count == 0 ? H5Screate(H5S_NULL) : H5Screate_simple(1, &length, nullptr));
}

uint64_t MeasureValues(const Handle& type, const Handle& space, Pod pod, uint64_t limit) {
    Check(H5Tequal(type, MakeType(pod)) > 0, "Stored values are not of the declared type");
    const uint64_t count = Checked(H5Sget_simple_extent_npoints(space));
    // Dividing the limit avoids the overflow that multiplying a huge claimed count could cause: a
    // limit of 10 bytes admits two 4-byte values.
    Check(count <= limit / GetPodSize(pod), "The file claims more values than it holds");
    return count * GetPodSize(pod);
}

bool HasAttribute(hid_t owner, const std::string& name) {
    return Checked(H5Aexists(owner, name.c_str())) > 0;
}

std::vector<std::byte> ReadAttribute(hid_t owner, const std::string& name, Pod pod) {
    const Handle attribute(H5Aopen(owner, name.c_str(), H5P_DEFAULT));
    const Handle type(H5Aget_type(attribute));
    // The attribute's storage size is the limit, so a false count cannot cause a huge allocation.
    std::vector<std::byte> bytes(
        MeasureValues(type, Handle(H5Aget_space(attribute)), pod, H5Aget_storage_size(attribute)));
    if (!bytes.empty()) Checked(H5Aread(attribute, type, bytes.data()));
    return bytes;
}

std::string ReadText(hid_t owner, const std::string& name) {
    const Handle attribute(H5Aopen(owner, name.c_str(), H5P_DEFAULT));
    const Handle type(H5Aget_type(attribute));
    // For a variable-length string HDF5 would write a pointer into the buffer instead of
    // characters.
    Check(H5Tget_class(type) == H5T_STRING && H5Tis_variable_str(type) == 0 &&
              H5Sget_simple_extent_npoints(Handle(H5Aget_space(attribute))) == 1,
          "An attribute is not a text");
    std::string text(H5Tget_size(type), '\0');
    Checked(H5Aread(attribute, type, text.data()));
    // Cuts the padding at the first null; a text that fills its whole size still ends at the
    // string's own terminator.
    text.resize(std::strlen(text.c_str()));
    return text;
}

void WriteAttribute(hid_t owner, const std::string& name, const Handle& type, const Handle& space, const void* values) {
    const Handle attribute(H5Acreate2(owner, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT));
    Checked(H5Awrite(attribute, type, values));
}

void WriteText(hid_t owner, const std::string& name, const std::string& text) {
    const Handle type(H5Tcopy(H5T_C_S1));
    // HDF5 refuses strings of size 0, so an empty text is stored as one null character, which
    // ReadText turns back into an empty text.
    Checked(H5Tset_size(type, std::max<size_t>(text.size(), 1)));
    WriteAttribute(owner, name, type, MakeScalarSpace(), text.c_str());
}

}  // namespace Quorvel::Alembic::Hdf5
