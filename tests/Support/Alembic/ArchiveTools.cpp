/*
 * Turns an Alembic archive into text, one fact a line, or into a second archive, by walking the
 * tree that `InputArchive` opens. `ListArchive` drives a `Lister`, whose methods recurse through
 * objects and compound properties and append to one string. `CopyArchive` takes the same walk with
 * `CopyObject` and `CopyMembers`, writing samples as it reads them. Both deal with the time
 * samplings before the objects, because properties refer to samplings by index.
 */
#include "Support/Alembic/ArchiveTools.h"

#include <fmt/format.h>

#include <cstring>
#include <sstream>

#include "Alembic/OutputArchive.h"
#include "Support/Foundation/TemporaryFolder.h"
#include "Support/Foundation/TestPaths.h"

namespace Quorvel::Testing {
namespace {

using namespace Alembic;

// Copies the bytes instead of casting the pointer, since a value inside a byte payload need not be
// aligned for `T`. `T` must be trivially copyable, and `sizeof(T)` bytes must be readable.
template <class T>
T Load(const std::byte* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Printable ASCII stays as it is, except the quote and the backslash, which would make the quoted
// text ambiguous. The rest becomes hex of a fixed width: a line feed gives \x0a, or \U0000000a
// when wide, so a listed string never breaks its line.
std::string Escape(uint32_t character, bool isWide) {
    if (character >= ' ' && character <= '~' && character != '"' && character != '\\') return {char(character)};
    return isWide ? fmt::format("\\U{:08x}", character) : fmt::format("\\x{:02x}", character);
}

std::string Quote(std::string_view text) {
    std::string quoted;
    // Without the cast, a byte such as 0xE9 would turn negative where `char` is signed and print
    // as ffffffe9.
    for (const char character : text) quoted += Escape(static_cast<uint8_t>(character), false);
    return '"' + quoted + '"';
}

/// Good for normal numbers.
double HalfToDouble(uint16_t bits) {
    // 1024 is the implicit leading bit above the ten fraction bits, and 25 is the exponent bias of
    // 15 plus those ten bits. For 0x3C00 the exponent is 15 and the fraction 0, which gives 1024 *
    // 2^-10 = 1.
    return (bits >> 15 ? -1 : 1) * std::ldexp(1024 + (bits & 1023), ((bits >> 10) & 31) - 25);
}

// Nine significant digits tell any two floats apart and seventeen any two doubles, so values that
// differ do not list alike. Kinds without a case of their own are read as one unsigned byte.
std::string PrintNumber(Pod pod, const std::byte* bytes) {
    switch (pod) {
        case Pod::I8: return fmt::to_string(Load<int8_t>(bytes));
        case Pod::U16: return fmt::to_string(Load<uint16_t>(bytes));
        case Pod::I16: return fmt::to_string(Load<int16_t>(bytes));
        case Pod::U32: return fmt::to_string(Load<uint32_t>(bytes));
        case Pod::I32: return fmt::to_string(Load<int32_t>(bytes));
        case Pod::U64: return fmt::to_string(Load<uint64_t>(bytes));
        case Pod::I64: return fmt::to_string(Load<int64_t>(bytes));
        case Pod::F16: return fmt::format("{:.9g}", HalfToDouble(Load<uint16_t>(bytes)));
        case Pod::F32: return fmt::format("{:.9g}", Load<float>(bytes));
        case Pod::F64: return fmt::format("{:.17g}", Load<double>(bytes));
        default: return fmt::to_string(Load<uint8_t>(bytes));
    }
}

// Numbers are printed one by one, each after a space. Text is a run of strings that each end in a
// zero character, so the payload a, b, 0, c, 0 prints as "ab" "c", and a lone zero prints as an
// empty pair of quotes.
std::string PrintValues(DataType type, const std::vector<std::byte>& payload) {
    const bool isWide = type.pod == Pod::WideString;
    std::string values;
    std::string text;
    for (size_t at = 0; at < payload.size(); at += GetPodSize(type.pod)) {
        if (!type.IsText()) {
            values += ' ' + PrintNumber(type.pod, &payload[at]);
        } else if (const uint32_t character = isWide ? Load<uint32_t>(&payload[at]) : Load<uint8_t>(&payload[at])) {
            text += Escape(character, isWide);
        } else {
            // The exchange also empties `text`, ready for the next string.
            values += " \"" + std::exchange(text, {}) + '"';
        }
    }
    return values;
}

// Builds the listing in `text`. Nesting is shown by two spaces for each level of depth, which the
// recursive calls pass down.
struct Lister {
    void Line(int depth, const std::string& line) { text += std::string(2 * depth, ' ') + line + '\n'; }

    void ListSampling(size_t index, const ListedSampling& listed) {
        const TimeSampling& sampling = listed.sampling;
        const std::string cycle =
            fmt::format("{} cycle={:.17g}", sampling.IsUniform() ? "uniform" : "cyclic", sampling.GetCycle());
        Line(0, fmt::format("sampling {} {} max_samples={} : {:.17g}", index, sampling.IsAcyclic() ? "acyclic" : cycle,
                            listed.maxSamples, fmt::join(sampling.GetStoredTimes(), " ")));
    }

    // Lists a sample only where the content changes and sums up the others as ranges. With six
    // samples and slots for 0, 1 and 4, all different, the lines are sample 0, sample 1, same
    // 2..3, sample 4, same 5..5. A slot that repeats the content before it is skipped and falls
    // into such a range too, so a stored repeat lists like one that has no slot.
    void ListSamples(const InputProperty& property, int depth) {
        const PropertyHeader& header = property.GetHeader();
        std::string previous;
        uint32_t unlisted = 0;
        const auto listRepeatsBefore = [&](uint32_t end) {
            if (unlisted < end) Line(depth, fmt::format("same {}..{}", unlisted, end - 1));
        };
        for (uint32_t slot = 0; slot < header.samples.GetSlotCount(); ++slot) {
            const uint32_t index = header.samples.GetSample(slot);
            const Sample sample = property.ReadSample(index);
            const std::string dimensions = fmt::format(" dims={}", fmt::join(sample.dimensions, "x"));
            // The content has at least the colon in it, so it never equals the initial empty
            // `previous`, and the first slot is listed even when its payload is empty.
            const std::string content = (header.kind == PropertyKind::Array ? dimensions : "") + " :" +
                                        PrintValues(header.type, sample.payload);
            if (content == previous) continue;
            listRepeatsBefore(index);
            Line(depth, fmt::format("sample {} t={:.17g}{}", index, property.GetTime(index), content));
            previous = content;
            unlisted = index + 1;
        }
        listRepeatsBefore(header.samples.count);
    }

    void ListMembers(const InputProperty& compound, int depth) {
        // Sorting moves pointers, so the archive's own members keep their order. Sorted by name,
        // two archives that differ only in the order of their properties list alike.
        std::vector<const InputProperty*> members;
        for (const InputProperty& member : compound.GetMembers()) members.push_back(&member);
        if (sortProperties) std::ranges::sort(members, {}, &InputProperty::GetName);
        for (const InputProperty* member : members) {
            const PropertyHeader& header = member->GetHeader();
            if (header.IsCompound()) {
                Line(depth, fmt::format("compound {} meta={}", Quote(header.name), Quote(header.metadata.GetText())));
                ListMembers(*member, depth + 1);
                continue;
            }
            Line(depth,
                 fmt::format("{} {} {}[{}] sampling={} samples={} constant={:d} meta={}",
                             header.kind == PropertyKind::Array ? "array" : "scalar", Quote(header.name),
                             GetPodName(header.type.pod), header.type.extent, header.samplingIndex,
                             header.samples.count, header.samples.IsConstant(), Quote(header.metadata.GetText())));
            ListSamples(*member, depth + 1);
        }
    }

    // The top object comes with an empty path, shown as "/". Passing "/" itself would make its
    // children "//a" instead of "/a". Children are listed in their stored order, whatever
    // `sortProperties` says.
    void ListObject(const InputObject& object, const std::string& path, int depth) {
        Line(depth,
             fmt::format("object {} meta={}", Quote(path.empty() ? "/" : path), Quote(object.GetMetadata().GetText())));
        ListMembers(object.GetProperties(), depth + 1);
        for (const InputObject& child : object.GetChildren())
            ListObject(child, path + '/' + child.GetName(), depth + 1);
    }

    // Must stay the first field: `ListArchive` sets it by position.
    bool sortProperties;
    std::string text = {};
};

void CopyMembers(const InputProperty& from, OutputProperty& to) {
    for (const InputProperty& member : from.GetMembers()) {
        const PropertyHeader& header = member.GetHeader();
        if (header.IsCompound()) {
            CopyMembers(member, to.AddCompound(header.name, header.metadata));
            continue;
        }
        // Both methods take the same arguments, so a member pointer picks one. The sampling index
        // is handed on unchanged, which relies on `CopyArchive` having added the samplings in the
        // input's order.
        const auto add = header.kind == PropertyKind::Array ? &OutputProperty::AddArray : &OutputProperty::AddScalar;
        OutputProperty& copy = (to.*add)(header.name, header.type, header.metadata, header.samplingIndex);
        // Runs over the full sample count, not the slots, so repeated samples are written out
        // again and the copy keeps its length.
        for (uint32_t i = 0; i < member.GetSampleCount(); ++i) {
            const Sample sample = member.ReadSample(i);
            copy.Write(header.type, sample.payload, sample.dimensions);
        }
    }
}

// Children get their metadata as they are added. That of the top object is not copied here:
// `CopyArchive` gives it to the constructor of the output.
void CopyObject(const InputObject& from, OutputObject& to) {
    CopyMembers(from.GetProperties(), to.GetProperties());
    for (const InputObject& child : from.GetChildren())
        CopyObject(child, to.AddChild(child.GetName(), child.GetMetadata()));
}

}  // namespace

std::string AlembicFixture(const std::string& name) {
    return SourcePath("tests/Alembic/Fixtures/" + name + ".abc");
}

std::string AlembicFixtureListing(const std::string& name) {
    std::istringstream lines(ReadFile(SourcePath("tests/Alembic/Fixtures/" + name + ".txt")));
    std::string stored;
    for (std::string line; std::getline(lines, line);) {
        // Lines that start with '=' after their indentation are left out. The others keep their
        // indentation and get a line feed each, as `Lister::Line` writes them, so the result can
        // be compared with a listing as a whole.
        if (line[line.find_first_not_of(' ')] != '=') stored += line + '\n';
    }
    return stored;
}

std::string ListArchive(const std::string& path, bool sortProperties) {
    const InputArchive archive = InputArchive::Open(path);
    Lister lister{sortProperties};
    lister.Line(
        0, fmt::format("archive {} library={}", archive.backend == Backend::Ogawa ? "ogawa" : "hdf5", archive.release));
    for (size_t i = 0; i < archive.samplings.size(); ++i) lister.ListSampling(i, archive.samplings[i]);
    lister.ListObject(archive.top, "", 0);
    return lister.text;
}

// The input is still being read while the output is written, so the paths must name different
// files. Samplings go in first, for the indices that properties carry, and the commit follows the
// last sample. The `maxSamples` of a listed sampling is not handed over.
void CopyArchive(const std::string& from, const std::string& to, Backend backend) {
    const InputArchive input = InputArchive::Open(from);
    OutputArchive output(to, backend, input.top.GetMetadata());
    for (const ListedSampling& listed : input.samplings) output.AddTimeSampling(listed.sampling);
    CopyObject(input.top, output.GetTop());
    output.Commit();
}

}  // namespace Quorvel::Testing
