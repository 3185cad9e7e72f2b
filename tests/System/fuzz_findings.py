#!/usr/bin/env python3
"""The short fuzzing pass names a fault inside libhdf5 and fails on every other: stacks as the sanitizers and
libFuzzer print them, cut down to the frames that matter.

Usage: fuzz_findings.py ROOT (the checkout)."""

import importlib.util
import sys
import unittest

ROOT = "/home/dev/plumara"
HDF5 = "(/lib/x86_64-linux-gnu/libhdf5_serial.so.103+0x{:x})"
HDF5_CPP = "(/lib/x86_64-linux-gnu/libhdf5_serial_cpp.so.103+0x{:x})"
HARNESS = "(/home/dev/plumara/build/fuzz/bin/fuzz_capture+0x{:x})"


def ours(function, file):
    return f"in {function} {ROOT}/build/fuzz/../../{file}:10:4"


def stack(*frames):
    lines = []
    for index, frame in enumerate(frames):
        lines.append(f"    #{index} 0x7f0000{index:06x} {frame.format(0x1000 + index)}")
    return "\n".join(lines)


READ_RECORDS = ours("ReadRecords<MeshRecord>(H5::H5File const&)", "src/Ruvo/solver/Capture/StateCaptureFile.cpp")
CAPTURE = ours("Quorvel::Ruvo::StateCapture::CreateFromFile()", "src/Ruvo/solver/Capture/StateCapture.cpp")
HAS_LINK = ours("Quorvel::Ruvo::HasLink(H5::H5File const&)", "src/Ruvo/solver/Capture/StateCaptureFile.cpp")
CLOSE = ours("Quorvel::Alembic::Hdf5::Handle::Close()", "src/Alembic/Hdf5/Library.cpp")
LIST_LINKS = ours("Quorvel::Alembic::Hdf5::ListLinks[abi:cxx11](long)", "src/Alembic/Hdf5/Groups.cpp")
TREE_READER = ours("Quorvel::Alembic::Hdf5::ReadArchive(std::string const&, unsigned long)",
                   "src/Alembic/Hdf5/Reader.cpp")
FIND_MISFIT = ours("FindMisfit(H5::H5File const&)", "src/Ruvo/solver/Capture/StateCaptureFile.cpp")
HARNESS_ENTRY = ours("LLVMFuzzerTestOneInput", "tests/Fuzz/FuzzCapture.cpp")
HAS_MEMBER = ours("Quorvel::Ruvo::HasMember(long, long, unsigned int)", "src/Ruvo/solver/Capture/StoredRecords.cpp")
LIST_ATTRIBUTES = ours("Quorvel::Alembic::Hdf5::ListAttributes(long)", "src/Alembic/Hdf5/Groups.cpp")
VISIT_LINK = ours("Quorvel::Alembic::Hdf5::AddLink(long, char const*, H5L_info_t const*, void*)",
                  "src/Alembic/Hdf5/Groups.cpp")
# A member's name, as libhdf5 allocates it for us.
MEMBER_NAME = ["in malloc " + HARNESS, "in H5MM_xstrdup " + HDF5, "in H5T__get_member_name " + HDF5,
               "in H5Tget_member_name " + HDF5, HAS_MEMBER]
DATA_READ = [
    "in H5D__read " + HDF5,
    "in H5Dread " + HDF5,
    "in H5::DataSet::read(void*, H5::DataType const&) const " + HDF5_CPP,
    READ_RECORDS,
    CAPTURE,
    HARNESS_ENTRY,
]

CASES = {
    # A group's local heap read from nowhere while a link is looked up.
    "a lookup that reads from nowhere": (
        "==1==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000010\n"
        + stack(
            "in H5HL_protect " + HDF5,
            "in H5G__stab_lookup " + HDF5,
            "in H5Lexists " + HDF5,
            ours("Quorvel::Ruvo::HasLink(H5::H5File const&)", "src/Ruvo/solver/Capture/StateCaptureFile.cpp"),
            CAPTURE,
            HARNESS_ENTRY,
        )
        + "\nSUMMARY: AddressSanitizer: SEGV",
        "hdf5",
    ),
    # A dataset's header that asks for exabytes as it is opened.
    "a header that asks for more memory than there is": (
        "==1== ERROR: libFuzzer: out-of-memory (malloc(4244635487))\n"
        + stack(
            "in __sanitizer_print_stack_trace " + HARNESS,
            "in malloc " + HARNESS,
            "in H5C_protect " + HDF5,
            "in H5O_protect " + HDF5,
            "in H5Dopen2 " + HDF5,
            "in H5::H5Location::openDataSet(char const*) const " + HDF5_CPP,
            FIND_MISFIT,
            CAPTURE,
            HARNESS_ENTRY,
        ),
        "hdf5",
    ),
    # Records converted past HDF5's buffer, as when the file's own record type goes to the read unchecked.
    "an overflow inside a read of data": (
        "==1==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x7f03f2bfe814\n"
        + stack("in memmove " + HARNESS, "in H5T__conv_struct_opt " + HDF5, "in H5T_convert " + HDF5, *DATA_READ)
        + "\n0x7f03f2bfe814 is located 12 bytes to the right of 1048584-byte region\nallocated by thread T0 here:\n"
        + stack("in malloc " + HARNESS, "in H5D__typeinfo_init " + HDF5),
        "ours",
    ),
    # Sequences whose lengths come from the file, unbounded.
    "a request for more memory than there is inside a read of data": (
        "==1== ERROR: libFuzzer: out-of-memory (malloc(4630614024))\n"
        + stack("in malloc " + HARNESS, "in H5T__vlen_seq_alloc " + HDF5, "in H5T__conv_vlen " + HDF5, *DATA_READ),
        "ours",
    ),
    # A read that converts for ever.
    "a timeout inside a read of data": (
        "==1== ERROR: libFuzzer: timeout after 21 seconds\n"
        + stack(
            "in __sanitizer_print_stack_trace " + HARNESS,
            "in fuzzer::Fuzzer::AlarmCallback() crtstuff.c",
            "(/lib/x86_64-linux-gnu/libc.so.6+0x3c04f)",
            "in H5T__conv_struct_opt " + HDF5,
            "in H5T_convert " + HDF5,
            *DATA_READ,
        ),
        "ours",
    ),
    # Where the alarm finds the process tells nothing of the loop that kept it there: a timeout is never forgiven,
    # even where it lands in HDF5's global heap.
    "a timeout inside the global heap": (
        "==1== ERROR: libFuzzer: timeout after 21 seconds\n"
        + stack(
            "in __sanitizer_print_stack_trace " + HARNESS,
            "in fuzzer::Fuzzer::AlarmCallback() crtstuff.c",
            "(/lib/x86_64-linux-gnu/libc.so.6+0x3c04f)",
            HDF5,
            "in H5C_protect " + HDF5,
            "in H5HG__protect " + HDF5,
            "in H5HG_read " + HDF5,
            "in H5T__conv_vlen " + HDF5,
            *DATA_READ,
        ),
        "ours",
    ),
    # Our own loop, whose every turn looks a name up: the alarm lands inside libhdf5, under a call that reads no data.
    "a timeout of our own loop of lookups": (
        "==1== ERROR: libFuzzer: timeout after 5 seconds\n"
        + stack(
            "in __sanitizer_print_stack_trace " + HARNESS,
            "in fuzzer::PrintStackTrace() " + HARNESS,
            "in fuzzer::Fuzzer::AlarmCallback() " + HARNESS,
            "(/lib/x86_64-linux-gnu/libc.so.6+0x3c04f)",
            "in H5FL_blk_malloc " + HDF5,
            "in H5G_name_set " + HDF5,
            "in H5G_traverse " + HDF5,
            "in H5Lexists " + HDF5,
            HAS_LINK,
            CAPTURE,
            HARNESS_ENTRY,
        ),
        "ours",
    ),
    # The global heap is read only by a read of data, whose fault is ours however deep it lies.
    "a fault inside the global heap": (
        "==1==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000008\n"
        + stack("in H5HG_read " + HDF5, "in H5T__conv_vlen " + HDF5, "in H5T_convert " + HDF5, *DATA_READ),
        "ours",
    ),
    # A name that we freed, then handed to a lookup: the fault lies in libhdf5, the freeing and the allocation in ours.
    "a lookup of a name that we freed": (
        "==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x606000006080\n"
        "READ of size 3 at 0x606000006080 thread T0\n"
        + stack(
            "in strlen " + HARNESS,
            HDF5,
            "in H5G_traverse " + HDF5,
            "in H5Lexists " + HDF5,
            HAS_LINK,
            CAPTURE,
            HARNESS_ENTRY,
        )
        + "\n\n0x606000006080 is located 0 bytes inside of 64-byte region\nfreed by thread T0 here:\n"
        + stack("in free " + HARNESS, CAPTURE, HARNESS_ENTRY)
        + "\n\npreviously allocated by thread T0 here:\n"
        + stack("in malloc " + HARNESS, CAPTURE, HARNESS_ENTRY)
        + "\n\nSUMMARY: AddressSanitizer: heap-use-after-free in strlen",
        "ours",
    ),
    # A buffer of ours, shorter than the length that we gave with it.
    "a name written past a buffer of ours": (
        "==1==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x6020000086d8\nWRITE of size 50\n"
        + stack(
            "in __interceptor_memcpy " + HARNESS,
            "in H5A__get_name " + HDF5,
            "in H5Aget_name " + HDF5,
            ours("Quorvel::Alembic::Hdf5::ListAttributes(long)", "src/Alembic/Hdf5/Groups.cpp"),
            HARNESS_ENTRY,
        )
        + "\n\n0x6020000086d8 is located 0 bytes to the right of 8-byte region\nallocated by thread T0 here:\n"
        + stack(
            "in malloc " + HARNESS,
            ours("Quorvel::Alembic::Hdf5::ListAttributes(long)", "src/Alembic/Hdf5/Groups.cpp"),
            HARNESS_ENTRY,
        ),
        "ours",
    ),
    # Memory that libhdf5 allocated and freed itself, as it walked a damaged group, and that it frees again.
    "a double free inside libhdf5": (
        "==1==ERROR: AddressSanitizer: attempting double-free on 0x602000001230 in thread T0:\n"
        + stack("in free " + HARNESS, "in H5MM_xfree " + HDF5, "in H5F_dest " + HDF5, "in H5Idec_ref " + HDF5, CLOSE)
        + "\n\nfreed by thread T0 here:\n"
        + stack("in free " + HARNESS, "in H5MM_xfree " + HDF5, "in H5G__link_iterate " + HDF5, "in H5Literate " + HDF5,
                LIST_LINKS)
        + "\n\npreviously allocated by thread T0 here:\n"
        + stack("in malloc " + HARNESS, "in H5MM_malloc " + HDF5, "in H5Fopen " + HDF5, TREE_READER),
        "hdf5",
    ),
    # The same, but the memory was ours.
    "a free inside libhdf5 of memory of ours": (
        "==1==ERROR: AddressSanitizer: attempting double-free on 0x602000001230 in thread T0:\n"
        + stack("in free " + HARNESS, "in H5MM_xfree " + HDF5, "in H5Idec_ref " + HDF5, CLOSE)
        + "\n\nfreed by thread T0 here:\n"
        + stack("in free " + HARNESS, "in H5MM_xfree " + HDF5, "in H5Literate " + HDF5, LIST_LINKS)
        + "\n\npreviously allocated by thread T0 here:\n"
        + stack("in malloc " + HARNESS, LIST_LINKS),
        "ours",
    ),
    # The record type of a damaged dataset, copied as the dataset is opened: HDF5 divides by a size of nought.
    "a division by zero as a dataset is opened": (
        "==1==ERROR: AddressSanitizer: FPE on unknown address 0x7f3c2f0e51a2 (pc 0x7f3c2f0e51a2 T0)\n"
        + stack(
            "in H5T_copy " + HDF5,
            "in H5O_dtype_copy " + HDF5,
            "in H5D__open_oid " + HDF5,
            "in H5Dopen2 " + HDF5,
            "in H5::H5Location::openDataSet(char const*) const " + HDF5_CPP,
            FIND_MISFIT,
            CAPTURE,
            HARNESS_ENTRY,
        )
        + "\nSUMMARY: AddressSanitizer: FPE in H5T_copy",
        "hdf5",
    ),
    # A member name that libhdf5 allocated for us, freed twice through H5free_memory: the memory was handed over, so
    # both frees are ours although every stack reaches libhdf5 first.
    "a name freed twice through H5free_memory": (
        "==1==ERROR: AddressSanitizer: attempting double-free on 0x602000001230 in thread T0:\n"
        + stack("in free " + HARNESS, "in H5MM_xfree " + HDF5, "in H5free_memory " + HDF5, HAS_MEMBER, CAPTURE)
        + "\n\nfreed by thread T0 here:\n"
        + stack("in free " + HARNESS, "in H5MM_xfree " + HDF5, "in H5free_memory " + HDF5, HAS_MEMBER, CAPTURE)
        + "\n\npreviously allocated by thread T0 here:\n"
        + stack(*MEMBER_NAME, CAPTURE),
        "ours",
    ),
    # The same name, used by a lookup after H5free_memory: the fault lies deep in libhdf5.
    "a lookup of a name after H5free_memory": (
        "==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x606000006080\n"
        "READ of size 3 at 0x606000006080 thread T0\n"
        + stack("in strlen " + HARNESS, "in H5G_traverse " + HDF5, "in H5Lexists " + HDF5, HAS_MEMBER, CAPTURE)
        + "\n\n0x606000006080 is located 0 bytes inside of 9-byte region\nfreed by thread T0 here:\n"
        + stack("in free " + HARNESS, "in H5MM_xfree " + HDF5, "in H5free_memory " + HDF5, HAS_MEMBER, CAPTURE)
        + "\n\npreviously allocated by thread T0 here:\n"
        + stack(*MEMBER_NAME, CAPTURE)
        + "\n\nSUMMARY: AddressSanitizer: heap-use-after-free in strlen",
        "ours",
    ),
    # 8 bytes from H5allocate_memory, handed to H5Aget_name as 64: libhdf5 writes past them.
    "a buffer of H5allocate_memory given as longer than it is": (
        "==1==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x6020000086d8\nWRITE of size 50\n"
        + stack("in __interceptor_memcpy " + HARNESS, "in H5A__get_name " + HDF5, "in H5Aget_name " + HDF5,
                LIST_ATTRIBUTES, HARNESS_ENTRY)
        + "\n\n0x6020000086d8 is located 0 bytes to the right of 8-byte region\nallocated by thread T0 here:\n"
        + stack("in malloc " + HARNESS, "in H5MM_malloc " + HDF5, "in H5allocate_memory " + HDF5, LIST_ATTRIBUTES,
                HARNESS_ENTRY),
        "ours",
    ),
    # A callback of ours for H5Literate that walks the same group again, for ever: whole stacks show our callback
    # between calls of libhdf5, frame pointers alone only the innermost frames, and either is a recursion of ours.
    "an endless recursion through an iteration's callback, whole stacks": (
        "==1==ERROR: AddressSanitizer: stack-overflow on address 0x7ffd3f2a6ff8 (pc 0x7f0000000000 T0)\n"
        + stack(*(["in H5FL_reg_malloc " + HDF5, "in H5G__link_iterate " + HDF5, "in H5Literate " + HDF5,
                   VISIT_LINK] * 40), LIST_LINKS, HARNESS_ENTRY)
        + "\nSUMMARY: AddressSanitizer: stack-overflow",
        "ours",
    ),
    "an endless recursion through an iteration's callback, frame pointers": (
        "==1==ERROR: AddressSanitizer: stack-overflow on address 0x7ffd3f2a6ff8 (pc 0x7f0000000000 T0)\n"
        + stack("in H5FL_reg_malloc " + HDF5, "in H5G__link_iterate " + HDF5)
        + "\nSUMMARY: AddressSanitizer: stack-overflow",
        "ours",
    ),
    # Where the overflow is reported as a plain fault on the stack's guard page.
    "an endless recursion through an iteration's callback, seen as a fault": (
        "==1==ERROR: AddressSanitizer: SEGV on unknown address 0x7ffd3f2a6ff8 (pc 0x7f0000000000 T0)\n"
        + stack(*(["in H5G__link_iterate " + HDF5, "in H5Literate " + HDF5, VISIT_LINK] * 3), LIST_LINKS,
                HARNESS_ENTRY)
        + "\nSUMMARY: AddressSanitizer: SEGV",
        "ours",
    ),
    # A fault on a thread of its own: the stack of where the thread began is not one of the memory's.
    "a lookup that reads from nowhere on another thread": (
        "==1==ERROR: AddressSanitizer: SEGV on unknown address 0x000000000010 (pc 0x7f0000000000 T1)\n"
        + stack("in H5HL_protect " + HDF5, "in H5G__stab_lookup " + HDF5, "in H5Lexists " + HDF5, HAS_LINK, CAPTURE)
        + "\n\nThread T1 created by T0 here:\n"
        + stack("in pthread_create " + HARNESS, ours("Quorvel::Parallel::Start()", "src/NativeTools/Parallel.cpp")),
        "hdf5",
    ),
    # A name that libhdf5 allocated for us, which we never freed: the leaks of the library's own allocations are
    # suppressed before they are reported.
    "a leak of a name handed to us": (
        "==1==ERROR: LeakSanitizer: detected memory leaks\n\nDirect leak of 9 byte(s) in 1 object(s) allocated from:\n"
        + stack(
            "in malloc " + HARNESS,
            "in H5MM_xstrdup " + HDF5,
            "in H5T__get_member_name " + HDF5,
            "in H5Tget_member_name " + HDF5,
            ours("Quorvel::Ruvo::HasMember(long, long, unsigned int)", "src/Ruvo/solver/Capture/StoredRecords.cpp"),
            CAPTURE,
        ),
        "ours",
    ),
    # Allocations are traced by frame pointers while fuzzing, so their stacks stop in libhdf5 unseen.
    "a stack that stops inside libhdf5": (
        "==1==ERROR: AddressSanitizer: requested allocation size 0x800000000000060 exceeds maximum supported size\n"
        + stack("in malloc " + HARNESS, "in H5C_protect " + HDF5)
        + "\nSUMMARY: AddressSanitizer: allocation-size-too-big",
        "ours",
    ),
    # A callback of ours that libhdf5 calls while it walks the file.
    "a fault in our code that libhdf5 calls": (
        "==1==ERROR: AddressSanitizer: heap-buffer-overflow\n"
        + stack(
            ours("Quorvel::Alembic::Hdf5::VisitLink(long, char const*)", "src/Alembic/Hdf5/Walk.cpp"),
            "in H5G__link_iterate " + HDF5,
            "in H5Literate2 " + HDF5,
            ours("Quorvel::Alembic::Hdf5::Walk(long)", "src/Alembic/Hdf5/Walk.cpp"),
        ),
        "ours",
    ),
    "a fault in our code alone": (
        "==1==ERROR: AddressSanitizer: SEGV\n"
        + stack("in std::vector<float>::operator[] /usr/include/c++/12/bits/stl_vector.h:1123", READ_RECORDS),
        "ours",
    ),
    "a log without a stack": ("==1== ERROR: libFuzzer: out-of-memory (used: 4100Mb; exceeds: 4096Mb)\n", "ours"),
}


def load_classifier(checkout):
    spec = importlib.util.spec_from_file_location("fuzz_finding", f"{checkout}/scripts/fuzz_finding.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class FuzzFindings(unittest.TestCase):
    def test_names_only_faults_inside_libhdf5(self):
        for name, (log, expected) in CASES.items():
            with self.subTest(name):
                self.assertEqual("hdf5" if classifier.lies_inside_hdf5(log, ROOT) else "ours", expected)


if __name__ == "__main__":
    classifier = load_classifier(sys.argv.pop(1))
    unittest.main()
