#include "Alembic/Hdf5/Groups.h"

#include "Alembic/Hdf5/Attributes.h"

namespace Quorvel::Alembic::Hdf5 {
namespace {

template <class Information>
herr_t CollectName(hid_t, const char* name, const Information*, void* names) noexcept {
    try {
        static_cast<std::vector<std::string>*>(names)->emplace_back(name);
        return H5_ITER_CONT;
    } catch (const std::bad_alloc&) {
        return H5_ITER_ERROR;
    }
}

H5_index_t GetBestOrder(hid_t group, herr_t (*getOrderFlags)(hid_t, unsigned*)) {
    unsigned flags = 0;
    Checked(getOrderFlags(Handle(H5Gget_create_plist(group)), &flags));
    return flags & H5P_CRT_ORDER_TRACKED ? H5_INDEX_CRT_ORDER : H5_INDEX_NAME;
}

/// HDF5 frees memory that it never allocated when a damaged link or attribute stops it while it lists them, and again
/// when it closes the file; it fails soundly when it meets one while it looks a name up. So a group's names are looked
/// up before they are listed: this one, which no archive gives, makes it decode them all.
constexpr const char* UnusedName = "\x7f";

}  // namespace

bool HasLink(hid_t group, const std::string& name) {
    return Checked(H5Lexists(group, name.c_str(), H5P_DEFAULT)) > 0;
}

haddr_t ResolveLink(hid_t group, const std::string& name) {
    H5L_info_t link;
    Checked(H5Lget_info(group, name.c_str(), &link, H5P_DEFAULT));
    Check(link.type == H5L_TYPE_HARD, "The file holds a soft or external link");
    return link.u.address;
}

Handle OpenAt(hid_t location, haddr_t address, H5I_type_t kind) {
    Handle object(H5Oopen_by_addr(location, address));
    Check(H5Iget_type(object) == kind, "A link leads to the wrong kind of thing");
    return object;
}

std::vector<std::string> ListLinks(hid_t group) {
    std::vector<std::string> names;
    const H5_index_t order = GetBestOrder(group, H5Pget_link_creation_order);
    HasLink(group, UnusedName);
    Checked(H5Literate(group, order, H5_ITER_INC, nullptr, CollectName<H5L_info_t>, &names));
    return names;
}

std::vector<std::string> ListAttributes(hid_t group) {
    std::vector<std::string> names;
    const H5_index_t order = GetBestOrder(group, H5Pget_attr_creation_order);
    HasAttribute(group, UnusedName);
    Checked(H5Aiterate2(group, order, H5_ITER_INC, nullptr, CollectName<H5A_info_t>, &names));
    return names;
}

}  // namespace Quorvel::Alembic::Hdf5
