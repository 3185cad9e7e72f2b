/*
 * Feeds cut, altered and hand-made archives to the reader and checks that each is refused with an
 * ArchiveError or read to its end, without a crash, a hang or an HDF5 identifier left open. Visit
 * is the common path: it interprets the curves, lists the whole archive and turns a refusal into
 * text, so one search for a phrase serves both outcomes. Ogawa traps are edited in memory through
 * RawOgawa and then written out, while HDF5 traps change a fresh copy on disk through the HDF5
 * library. The later tests cover HDF5's own closing at exit, a valid file that resembles a trap,
 * and the counting of identifiers.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <filesystem>
#include <functional>

#include "Alembic/Hdf5/Attributes.h"
#include "Alembic/Schemas/CurvesReader.h"
#include "RawOgawa.h"
#include "Support/Alembic/ArchiveTools.h"
#include "Support/Foundation/Sanitizers.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Hdf5/Hdf5Identifiers.h"

namespace Quorvel::Alembic {
namespace {

using namespace Testing;
using namespace std::string_literals;
using Hdf5::Handle;
using testing::Eq;
using testing::HasSubstr;
using testing::Not;

// Goes through the tree for the sake of its errors alone: the values are thrown away, and widths
// that cannot be read are accepted as an outcome.
void InterpretCurves(const InputObject& object) {
    for (const InputObject& child : object.GetChildren()) InterpretCurves(child);
    const std::optional<CurvesReader> curves = CurvesReader::Open(object);
    if (!curves) return;
    curves->ReadPointCounts(curves->GetPositions().GetSampleCount() - 1);
    if (const auto widths = curves->GetWidths()) {
        std::vector<float> values(widths->GetCount(0));
        std::ignore = widths->Read(0, std::span(values));
    }
}

/// Visits all of a file, and gives the reason for refusing it, or else its listing.
std::string Visit(const std::string& path) {
    // Only ArchiveError counts as a refusal. Another exception, such as std::bad_alloc, leaves
    // this function and fails the test.
    try {
        InterpretCurves(InputArchive::Open(path).top);
        return ListArchive(path);
    } catch (const ArchiveError& error) {
        return "refused: "s + error.what();
    }
}

class AlembicHostileFile : public testing::Test {
protected:
    std::string VisitBytes(std::string_view bytes) const {
        std::filesystem::remove(path);
        WriteFile(path, bytes);
        return Visit(path);
    }

    /// The identifiers of every kind that HDF5 holds and did not when the test began.
    std::string LeftOpen() const { return Hdf5Identifiers::Count().DescribeChangeSince(atStart); }

    // Counted before the test body runs, so LeftOpen() gives an empty text as long as the test has
    // closed all it opened.
    const Hdf5Identifiers atStart = Hdf5Identifiers::Count();
    const TemporaryFolder folder;
    const std::string path = folder.File("hostile.abc");
};

TEST_F(AlembicHostileFile, CollectedOnesDoNoHarm) {
    const std::string collection = SharedPath("alembic/hostile");
    if (collection.empty()) GTEST_SKIP() << "The collection of malformed archives is not on this machine";
    for (const auto& entry : std::filesystem::directory_iterator(collection)) Visit(entry.path());
}

TEST_F(AlembicHostileFile, DamagedHdf5FilesAreToldApartByTheirRootAlone) {
    const std::string collection = SharedPath("review/damaged/alembic-hdf5");
    if (collection.empty()) GTEST_SKIP() << "The collection of damaged HDF5 files is not on this machine";
    for (const auto& entry : std::filesystem::directory_iterator(collection)) {
        SCOPED_TRACE(entry.path().filename().string());
#if defined(PLUMARA_ADDRESS_SANITIZER)
        // Its root's header asks for more memory than there is, at which the address sanitizer ends the process.
        if (entry.path().filename() == "crash-ba3ccf8123a3727efa64d22b0d6a773284fb7a1f") continue;
#endif
        try {
            InputArchive::ReadMetadata(entry.path());
        } catch (const ArchiveError&) {
        }
        EXPECT_EQ(LeftOpen(), "");
    }
}

TEST_F(AlembicHostileFile, OtherThingsAreRefused) {
    // Opening a pipe to read it waits for a writer, and there is none. A reader that opened it in
    // the ordinary way would hang here.
    const std::string pipe = folder.File("pipe");
    mkfifo(pipe.c_str(), S_IRWXU);
    WriteFile(path, "Some text");
    for (const std::string& other : {path, pipe, folder.Path(), folder.File("missing")}) {
        EXPECT_FALSE(InputArchive::Identify(other));
        EXPECT_THAT(Visit(other), HasSubstr("refused"));
    }
}

TEST_F(AlembicHostileFile, TruncatedOnesAreRefused) {
    for (const char* name : {"animated_curves", "user_properties_hdf5"}) {
        const std::string bytes = ReadFile(AlembicFixture(name));
        // Cuts at every length up to 16 and then in growing steps: 16, 18, 20 and so on to 32,
        // then 35. The beginning is thus covered closely without trying each length of a large
        // file, and the full length is never reached.
        for (size_t size = 0; size < bytes.size(); size += 1 + size / 16) {
            EXPECT_THAT(VisitBytes(bytes.substr(0, size)), HasSubstr("refused")) << name << " cut at " << size;
        }
    }
}

TEST_F(AlembicHostileFile, ChangedBytesDoNoHarm) {
    constexpr size_t Stride = 13;
    for (const char* name : {"animated_curves", "geom_params", "user_properties"}) {
        const std::string sound = ReadFile(AlembicFixture(name));
        for (size_t at = 0; at < sound.size(); at += Stride) {
            std::string bytes = sound;
            // The stride is odd, so even and odd positions alternate. Odd ones have all their bits
            // inverted; even ones have a single bit flipped, bit 0 at position 0, bit 5 at 26, bit
            // 2 at 52, and in time each of the eight. The outcome is not checked, since a changed
            // value can still leave a readable archive.
            bytes[at] ^= at % 2 ? 0xFF : 1 << (at / 2 % 8);
            VisitBytes(bytes);
        }
    }
}

/// Gives the top object one property, of these header bytes and this group.
void SetOnlyProperty(RawOgawa& file, const std::string& header, uint64_t group) {
    // A compound's group lists its properties and ends with the block of their headers.
    const uint64_t compound = file.AppendGroup({group, file.AppendData(header)});
    file.Set(file.Field({2, 0}), compound);
}

TEST_F(AlembicHostileFile, HandMadeOgawaTrapsAreSeenThrough) {
    // Static, because the traps are plain function pointers and their lambdas cannot capture. The
    // literals with the suffix s keep their zero bytes, at which an ordinary string would end.
    static const std::string hashes(32, '\0');
    static const std::string childHeader = "\1\0\0\0a\0"s;
    static const std::string constantBytes = "\x1A\x18\0\0\xFF\xFF\xFF\xFF\1\0\0\0p"s;
    static const std::string oneByte = std::string(16, '\0') + "\7";
    // Each trap pairs a phrase expected from Visit with the change that causes it. In "past the
    // end" a group claims 2^61 + 2 children of 8 bytes each. That makes 2^64 + 16 bytes, which
    // wraps to 16 in 64 bits, so a check that simply multiplies would let it pass.
    const std::pair<const char*, void (*)(RawOgawa&)> traps[] = {
        {"not written to its end", [](RawOgawa& file) { file.bytes[5] = 0; }},
        {"reached twice",
         [](RawOgawa& file) {
             // Makes the top object its own child, a loop that would never end.
             file.Set(file.Field({2, 1}), file.Get(file.Field({2})));
         }},
        {"past the end", [](RawOgawa& file) { file.Set(file.Get(file.Field({2})), (uint64_t(1) << 61) + 2); }},
        {"Objects are nested too deeply",
         [](RawOgawa& file) {
             uint64_t object = file.AppendGroup({0, file.AppendData(hashes)});
             // Built from the inside out, as a group needs the position of its child. Without a
             // limit on depth, a recursive reader could run out of stack.
             for (int i = 0; i < 50'000; ++i)
                 object = file.AppendGroup({0, object, file.AppendData(childHeader + hashes)});
             file.Set(file.Field({2}), object);
         }},
        {"Properties are nested too deeply",
         [](RawOgawa& file) {
             uint64_t compound = 0;
             for (int i = 0; i < 50'000; ++i) compound = file.AppendGroup({compound, file.AppendData("\0\0\0\0\1c"s)});
             file.Set(file.Field({2, 0}), compound);
         }},
        {"overlap",
         [](RawOgawa& file) {
             // One block of about 16 KB serves as the header of 100 compounds, so a small file
             // would unfold into about 1.6 MB of names.
             const uint64_t sharedHeader = file.AppendData("\4\0\0\0\0\x40"s + std::string(0x4000, 'n'));
             uint64_t compound = 0;
             for (int i = 0; i < 100; ++i) compound = file.AppendGroup({compound, sharedHeader});
             file.Set(file.Field({2, 0}), compound);
         }},
        {"same name",
         [](RawOgawa& file) {
             const uint64_t compound = file.AppendGroup({0, 0, file.AppendData("\0\0\0\0\1c\0\0\0\0\1c"s)});
             file.Set(file.Field({2, 0}), compound);
         }},
        {"same 1..4294967294",
         [](RawOgawa& file) {
             // Not a refusal but a piece of the listing. The property claims 4,294,967,295 equal
             // samples and stores one, so the listing must give the repeats as a range instead of
             // going through them.
             SetOnlyProperty(file, constantBytes, file.AppendGroup({file.AppendData(oneByte), RawOgawa::DataBit}));
         }},
        {"sample is missing",
         [](RawOgawa& file) {
             const uint64_t group = file.AppendGroup({file.AppendData(oneByte), RawOgawa::DataBit});
             SetOnlyProperty(file, "\x1A\x10" + constantBytes.substr(2), group);
         }},
        {"dimensions of a sample disagree",
         [](RawOgawa& file) {
             // Two dimensions of 2^64 - 1 multiply to 1 in 64 bits, which would agree with the
             // single value stored.
             const uint64_t wrapsToOne = file.AppendData(std::string(16, '\xFF'));
             SetOnlyProperty(file, constantBytes, file.AppendGroup({file.AppendData(oneByte), wrapsToOne}));
         }},
    };
    for (const auto& [outcome, set] : traps) {
        RawOgawa file(AlembicFixture("roots_cache"));
        set(file);
        EXPECT_THAT(VisitBytes(file.bytes), HasSubstr(outcome));
    }
}

Handle OpenCurves(hid_t file) {
    return Handle(H5Gopen2(file, "ABC/Hair/.prop/.geom", H5P_DEFAULT));
}

/// Replaces the first positions by a dataset of that length, type and storage which holds nothing.
void ReplacePositions(hid_t file, size_t length, Pod pod, const std::function<void(hid_t)>& configure) {
    // Nothing is written to the new dataset, so its length is a mere claim: size_t(3) << 38 floats
    // would take about 3.3 TB.
    const Handle settings(H5Pcreate(H5P_DATASET_CREATE));
    configure(settings);
    // The old link has to go first, as HDF5 does not create a dataset under a name in use.
    H5Ldelete(OpenCurves(file), "P.smp0", H5P_DEFAULT);
    Handle(H5Dcreate2(OpenCurves(file), "P.smp0", Hdf5::MakeType(pod), Hdf5::MakeListSpace(length), H5P_DEFAULT,
                      settings, H5P_DEFAULT))
        .Close();
}

void ReplaceHeader(hid_t file, const std::vector<uint32_t>& words) {
    H5Adelete(OpenCurves(file), "P.info");
    Hdf5::WriteList(OpenCurves(file), "P.info", words);
}

TEST_F(AlembicHostileFile, HandMadeHdf5TrapsAreSeenThrough) {
    static constexpr uint32_t PointArray = 0x32A;
    const std::pair<const char*, void (*)(hid_t)> traps[] = {
        {"not an Alembic archive", [](hid_t file) { H5Adelete(file, "abc_version"); }},
        {"reached twice",
         [](hid_t file) { H5Lcreate_hard(file, "ABC", file, "ABC/Hair/loop", H5P_DEFAULT, H5P_DEFAULT); }},
        {"soft or external", [](hid_t file) { H5Lcreate_soft("/ABC", file, "ABC/soft", H5P_DEFAULT, H5P_DEFAULT); }},
        {"soft or external",
         [](hid_t file) { H5Lcreate_external("other", "/", file, "ABC/x", H5P_DEFAULT, H5P_DEFAULT); }},
        {"too deeply",
         [](hid_t file) {
             std::string name = "ABC";
             // Makes one group more than MaximumDepth, each inside the one before.
             for (int i = 0; i <= MaximumDepth; ++i) {
                 H5Gclose(H5Gcreate2(file, (name += "/g").c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
             }
         }},
        {"name is not valid", [](hid_t file) { Hdf5::WriteList(OpenCurves(file), "/ABC.info", std::vector{0u}); }},
        {"header is damaged", [](hid_t file) { ReplaceHeader(file, std::vector(40, PointArray)); }},
        {"outside its samples",
         [](hid_t file) {
             // Three samples whose changes would run from 2 back to 1.
             ReplaceHeader(file, {PointArray, 3, 2, 1});
         }},
        {"same 1..4294967294",
         [](hid_t file) {
             ReplaceHeader(file, {PointArray, UINT32_MAX});
         }},
        {"cannot read",
         [](hid_t file) {
             // Here nearly all samples claim to differ, so each would need a dataset of its own.
             // The reader must stop at one that is not there.
             ReplaceHeader(file, {PointArray, UINT32_MAX, 1, UINT32_MAX - 1});
         }},
        {"declared type", [](hid_t file) { ReplacePositions(file, 27, Pod::F64, [](hid_t) {}); }},
        {"claims more values", [](hid_t file) { ReplacePositions(file, size_t(3) << 38, Pod::F32, [](hid_t) {}); }},
        {"another file",
         [](hid_t file) {
             // The size is right, 27 floats of 4 bytes being 108, so only the storage in another
             // file can be the reason for refusal.
             ReplacePositions(file, 27, Pod::F32, [](hid_t settings) { H5Pset_external(settings, "other", 0, 108); });
         }},
    };
    CopyArchive(AlembicFixture("hair_export"), path, Backend::Hdf5);
    const std::string metadata = InputArchive::Open(path).top.GetMetadata().GetText();
    // Makes sure that the comparison below has real metadata to compare, not two empty texts.
    ASSERT_THAT(metadata, HasSubstr("_ai_Application"));
    for (const auto& [outcome, set] : traps) {
        SCOPED_TRACE(outcome);
        // Every trap starts from a fresh copy. The handle passed to it is a temporary, so the file
        // is closed again before Visit opens it.
        CopyArchive(AlembicFixture("hair_export"), path, Backend::Hdf5);
        set(Handle(H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT)));
        EXPECT_THAT(Visit(path), HasSubstr(outcome));
        EXPECT_EQ(LeftOpen(), "");
        // Only the root tells whether a file is an archive; the traps below it are not met.
        if (outcome == "not an Alembic archive"s) {
            EXPECT_THROW(InputArchive::ReadMetadata(path), ArchiveError);
        } else {
            EXPECT_EQ(InputArchive::ReadMetadata(path).GetText(), metadata);
        }
        EXPECT_EQ(LeftOpen(), "");
    }
}

// The address sanitizer ends the process at a request for more memory than there is, so this runs in the release
// build alone.
#if !defined(PLUMARA_ADDRESS_SANITIZER)
/// The error stream of a process that runs `body` and exits, as HDF5 closes at its exit.
std::string GetErrorsAtExit(const std::function<void()>& body, const std::string& errorsPath) {
    // Text still in the buffer would be copied by fork and could be written twice.
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen(errorsPath.c_str(), "w", stderr)) std::_Exit(2);
        body();
        // std::exit runs the exit handlers, among them the one in which HDF5 closes itself;
        // std::_Exit would skip them and leave nothing to observe.
        std::exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return ReadFile(errorsPath);
}

/// Where the length of the continuation of the root's header lies, in a file of HDF5's second superblock and object
/// header versions, as we write them; 0 when there is none.
size_t FindRootContinuationLength(const std::string& bytes) {
    constexpr size_t RootAddressAt = 36, ContinuationType = 0x10;
    const auto read = [&](size_t at, size_t size) {
        uint64_t value = 0;
        // A number that would reach past the end reads as 0. The bytes are copied as they lie,
        // which suits a little-endian machine.
        if (at + size <= bytes.size()) std::memcpy(&value, bytes.data() + at, size);
        return value;
    };
    if (bytes.size() < 48 || bytes[8] != 2) return 0;
    size_t at = read(RootAddressAt, 8);
    if (bytes.compare(at, 4, "OHDR") != 0) return 0;
    const auto flags = uint8_t(read(at + 5, 1));
    // Skips the signature, version and flags, then the optional times and attribute limits. With
    // flags 0x21 that is 6 + 16 = 22 bytes; the size of the chunk then takes 2 bytes, and the
    // messages begin at byte 24.
    at += 6 + (flags & 0x20 ? 16 : 0) + (flags & 0x10 ? 4 : 0);
    const size_t sizeBytes = size_t(1) << (flags & 3), end = at + sizeBytes + read(at, sizeBytes);
    for (at += sizeBytes; at + 4 <= end;) {
        const uint64_t type = read(at, 1), size = read(at + 1, 2);
        const size_t data = at + 4 + (flags & 0x04 ? 2 : 0);
        // A continuation message holds an address of 8 bytes and then the length.
        if (type == ContinuationType) return data + 8;
        at = data + size;
    }
    return 0;
}

TEST_F(AlembicHostileFile, AHeaderThatAsksForMoreMemoryThanThereIsLeavesHdf5ToCloseQuietly) {
    CopyArchive(AlembicFixture("hair_export"), path, Backend::Hdf5);
    std::string bytes = ReadFile(path);
    const size_t length = FindRootContinuationLength(bytes);
    // Position 0 would mean overwriting the file's signature, and the test would then pass for the
    // wrong reason.
    ASSERT_NE(length, 0u);
    // The replacement is as long as the number it overwrites, so nothing after it moves.
    bytes.replace(length, sizeof(uint64_t), "\x89HDF\r\n\x1a\n");
    std::filesystem::remove(path);
    WriteFile(path, bytes);

    const std::string errors = GetErrorsAtExit(
        [&] {
            EXPECT_THROW(InputArchive::ReadMetadata(path), ArchiveError);
            EXPECT_EQ(LeftOpen(), "");
        },
        folder.File("errors.txt"));
    // HDF5 prints this phrase when it gives up closing itself at exit.
    EXPECT_THAT(errors, Not(HasSubstr("infinite loop"))) << errors;
}
#endif

TEST_F(AlembicHostileFile, DeflatedSamplesAreNotMistakenForTraps) {
    const std::vector<float> zeros(300'000);
    CopyArchive(AlembicFixture("hair_export"), path, Backend::Hdf5);
    {
        const Handle file(H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT));
        ReplacePositions(file, zeros.size(), Pod::F32, [&](hid_t settings) {
            // All 1.2 MB of zeros form one chunk, which deflate shrinks to a small part of that.
            // The dataset then claims far more than it stores, like the trap above, yet it is
            // valid and must give 100,000 points.
            const hsize_t chunk = zeros.size();
            H5Pset_chunk(settings, 1, &chunk);
            H5Pset_deflate(settings, 9);
        });
        const Handle dataset(H5Dopen2(OpenCurves(file), "P.smp0", H5P_DEFAULT));
        H5Dwrite(dataset, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, zeros.data());
    }
    const InputArchive archive = InputArchive::Open(path);
    const CurvesReader curves = CurvesReader::Open(archive.top.GetChildren().at(0)).value();
    EXPECT_EQ(curves.GetPositions().Read<Geometry::Vector3f>().size(), zeros.size() / 3);
}

// The check that every harness and hostile-file test makes after a case: an identifier of any kind left open is seen,
// not only those of files and the objects in them.
TEST(Hdf5Identifiers, AnyKindLeftOpenIsSeen) {
    const std::pair<const char*, std::function<hid_t()>> kinds[] = {
        {"dataspaces", [] { return H5Screate(H5S_SCALAR); }},
        {"datatypes", [] { return H5Tcopy(H5T_NATIVE_INT); }},
        {"property lists", [] { return H5Pcreate(H5P_FILE_ACCESS); }},
    };
    for (const auto& [kind, open] : kinds) {
        SCOPED_TRACE(kind);
        const Hdf5Identifiers before = Hdf5Identifiers::Count();
        std::vector<hid_t> opened(1000);
        for (hid_t& identifier : opened) identifier = open();
        EXPECT_THAT(Hdf5Identifiers::Count().DescribeChangeSince(before), Eq(kind + " 1000"s));
        // H5Idec_ref releases an identifier of whichever kind, so no closing function is needed
        // for each.
        for (const hid_t identifier : opened) H5Idec_ref(identifier);
        EXPECT_EQ(Hdf5Identifiers::Count().DescribeChangeSince(before), "");
    }
}

}  // namespace
}  // namespace Quorvel::Alembic
