/*
 * Holds the reader and both writers to a set of fixture archives. Each fixture is listed and
 * compared with its stored listing, then copied with CopyArchive and compared again, first by
 * listing and then by what the copy's file contains. For the latter, RawOgawa gives access to the
 * blocks of an Ogawa file, and Hdf5Content gathers an HDF5 file into a map that can be compared
 * path by path. Differences that are accepted are taken out before the comparison, each at one
 * marked place.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <hdf5.h>

#include <filesystem>
#include <map>

#include "Alembic/Hdf5/Groups.h"
#include "RawOgawa.h"
#include "Support/Alembic/ArchiveTools.h"

namespace Quorvel::Alembic {
namespace {

using namespace Testing;
using Hdf5::Handle;

const std::string OgawaFixtures[] = {"static_curves", "animated_curves",   "nested_xforms",
                                     "geom_params",   "user_properties",   "mesh_only",
                                     "hair_export",   "hair_export_groom", "roots_cache"};
const std::string Hdf5Fixtures[] = {"animated_curves_hdf5", "hair_export_hdf5", "user_properties_hdf5"};

// Keeps the line break itself. The text must contain one, as substr throws when find returns npos.
std::string WithoutFirstLine(const std::string& text) {
    return text.substr(text.find('\n'));
}

TEST(AlembicFixtures, ReadAsTheLibraryReadsThem) {
    for (const std::string& name : OgawaFixtures)
        EXPECT_EQ(ListArchive(AlembicFixture(name)), AlembicFixtureListing(name));
    for (const std::string& name : Hdf5Fixtures) {
        EXPECT_EQ(ListArchive(AlembicFixture(name), true), AlembicFixtureListing(name));
    }
}

TEST(AlembicFixtures, GiveTheArchivesMetadataWithoutTheirTree) {
    std::vector<std::string> names(std::begin(OgawaFixtures), std::end(OgawaFixtures));
    names.insert(names.end(), std::begin(Hdf5Fixtures), std::end(Hdf5Fixtures));
    for (const std::string& name : names) {
        const std::string path = AlembicFixture(name);
        EXPECT_EQ(InputArchive::ReadMetadata(path).GetText(), InputArchive::Open(path).top.GetMetadata().GetText())
            << name;
    }
    const std::filesystem::path listing =
        std::filesystem::path(AlembicFixture("hair_export")).replace_extension(".txt");
    EXPECT_THROW(InputArchive::ReadMetadata(listing), ArchiveError);
}

TEST(AlembicFixtures, KeepTheirContentAndOrderInBothBackEnds) {
    const TemporaryFolder folder;
    const std::string copy = folder.File("copy.abc");
    for (const std::string& name : OgawaFixtures) {
        for (const Backend backend : {Backend::Ogawa, Backend::Hdf5}) {
            CopyArchive(AlembicFixture(name), copy, backend);
            // Both back ends write to the same file name, so only the content can tell Identify
            // which one it was.
            EXPECT_EQ(InputArchive::Identify(copy), backend);
            EXPECT_EQ(WithoutFirstLine(ListArchive(copy)), WithoutFirstLine(AlembicFixtureListing(name)));
        }
    }
}

/// The shape of the tree with every sample block, key included, and every dimensions block.
std::string DescribeBlocks(const RawOgawa& file, uint64_t group) {
    const std::vector<uint64_t> children = file.Children(group);
    // The first child decides for the whole group: if it is data, the blocks are samples and are
    // printed in full, otherwise data blocks appear by size alone. A group of one empty group and
    // a block of 40 bytes gives "(()40 bytes", a line break and ")".
    const bool holdsSamples = !children.empty() && (children.front() & RawOgawa::DataBit);
    std::string text = "(";
    for (const uint64_t child : children) {
        if (holdsSamples) {
            text += testing::PrintToString(file.Data(child)) + '\n';
        } else {
            text += child & RawOgawa::DataBit ? fmt::format("{} bytes\n", file.Data(child).size())
                                              : DescribeBlocks(file, child);
        }
    }
    return text + ')';
}

TEST(AlembicFixtures, OgawaCopiesHaveTheLibrarysBlocksAndKeys) {
    const TemporaryFolder folder;
    for (const std::string& name : OgawaFixtures) {
        if (name == "user_properties") continue;  // The library's keys of wide strings cover only a part of them.
        CopyArchive(AlembicFixture(name), folder.File(name), Backend::Ogawa);
        const RawOgawa theirs(AlembicFixture(name));
        const RawOgawa ours(folder.File(name));
        EXPECT_EQ(ours.bytes.substr(0, 8), theirs.bytes.substr(0, 8));
        // Child 2 is left out because it is the tree of objects, which is compared below by its
        // shape and samples.
        for (const int child : {0, 1, 3, 4}) {
            EXPECT_EQ(ours.Data(ours.Get(ours.Field({child}))), theirs.Data(theirs.Get(theirs.Field({child}))));
        }
        EXPECT_EQ(DescribeBlocks(ours, ours.Get(ours.Field({2}))),
                  DescribeBlocks(theirs, theirs.Get(theirs.Field({2}))));
    }
}

/// Every attribute and dataset of an HDF5 file by path: its exact type, the class of its dataspace, and its bytes.
class Hdf5Content : public std::map<std::string, std::string> {
public:
    // Everything is read here, and the temporary handles then close the file. The root's path is
    // empty, so its attribute abc_version is stored as "@abc_version", and the group ABC below it
    // has the path "/ABC".
    explicit Hdf5Content(const std::string& path) {
        Add(Handle(H5Gopen2(Handle(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT)), "/", H5P_DEFAULT)), "");
    }

private:
    template <class Read>
    static std::string Describe(const Handle& type, const Handle& space, Read read) {
        size_t size = 0;
        // The first call has no buffer and only asks for the size; the second fills the string.
        H5Tencode(type, nullptr, &size);
        std::string encodedType(size, '\0');
        H5Tencode(type, encodedType.data(), &size);
        std::string values(H5Sget_simple_extent_npoints(space) * H5Tget_size(type), '\0');
        read(type, values.data());
        // The class and rank of the dataspace tell a scalar from a list of one value, whose bytes
        // would be the same.
        return fmt::format("{} {} {} {}", encodedType, int(H5Sget_simple_extent_type(space)),
                           H5Sget_simple_extent_ndims(space), values);
    }

    void AddAttribute(hid_t owner, const std::string& name, const std::string& path) {
        const Handle attribute(H5Aopen(owner, name.c_str(), H5P_DEFAULT));
        (*this)[path + '@' + name] =
            Describe(Handle(H5Aget_type(attribute)), Handle(H5Aget_space(attribute)), [&](hid_t type, char* values) {
                H5Aread(attribute, type, values);
                // Where the two lowest bits are 3 they become 2, for instance 0x2B becomes 0x2A.
                // This is done to both files, so a header with 3 equals one with 2, while any
                // other difference in it still counts.
                const bool isScalarLike = name.ends_with(".info") && (values[0] & 3) == 3;
                if (isScalarLike) values[0] ^= 1;
            });
    }

    void Add(const Handle& object, const std::string& path) {
        if (H5Iget_type(object) == H5I_DATASET) {
            (*this)[path] = Describe(
                Handle(H5Dget_type(object)), Handle(H5Dget_space(object)),
                [&](hid_t type, char* values) { H5Dread(object, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values); });
            if (path.find("wstrings") == path.npos) AddAttribute(object, "key", path);
            return;
        }
        for (const std::string& name : Hdf5::ListAttributes(object)) AddAttribute(object, name, path);
        // Follows every link without noting where it has been, so the links must form a tree.
        for (const std::string& name : Hdf5::ListLinks(object)) {
            Add(Handle(H5Oopen(object, name.c_str(), H5P_DEFAULT)), path + '/' + name);
        }
    }
};

TEST(AlembicFixtures, Hdf5CopiesHaveTheLibrarysAttributesAndDatasets) {
    const TemporaryFolder folder;
    for (const std::string name : {"hair_export_hdf5", "user_properties_hdf5"}) {
        CopyArchive(AlembicFixture(name), folder.File(name), Backend::Hdf5);
        Hdf5Content theirs(AlembicFixture(name));
        theirs.erase("@abc_ref_hierarchy");
        Hdf5Content ours(folder.File(name));
        // For a path that we lack, ours[path] adds an empty text, which equals no description and
        // so fails the check. The loop after this one finds paths that only our copy has.
        for (const auto& [path, content] : theirs) EXPECT_EQ(ours[path], content) << name << path;
        for (const auto& [path, content] : ours) EXPECT_TRUE(theirs.contains(path)) << name << path;

        const Handle file(H5Fopen(folder.File(name).c_str(), H5F_ACC_RDONLY, H5P_DEFAULT));
        unsigned order = 0;
        // Creation order is a setting of the group, which the map of attributes and datasets does
        // not show.
        H5Pget_link_creation_order(Handle(H5Gget_create_plist(Handle(H5Gopen2(file, "ABC", H5P_DEFAULT)))), &order);
        EXPECT_EQ(order, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
    }
}

}  // namespace
}  // namespace Quorvel::Alembic
