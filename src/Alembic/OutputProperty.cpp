/*
 * Builds a tree of properties and appends samples to its leaves. Each new payload goes to the
 * writer at once, and only its digest, dimensions and reference stay in slots_. The header's
 * sample range maps sample numbers to these slots, so the two must change together.
 */
#include "Alembic/OutputProperty.h"

namespace Quorvel::Alembic {

OutputProperty::OutputProperty(IArchiveWriter& writer, PropertyHeader header)
    : writer_(writer), header_(std::move(header)) {}

OutputProperty& OutputProperty::AddCompound(std::string name, Metadata metadata) {
    return Add({std::move(name), std::move(metadata)});
}

OutputProperty& OutputProperty::AddScalar(std::string name, DataType type, Metadata metadata, uint32_t sampling) {
    return Add({std::move(name), std::move(metadata), PropertyKind::Scalar, type, sampling});
}

OutputProperty& OutputProperty::AddArray(std::string name, DataType type, Metadata metadata, uint32_t sampling) {
    return Add({std::move(name), std::move(metadata), PropertyKind::Array, type, sampling});
}

OutputProperty& OutputProperty::Add(PropertyHeader header) {
    Check(header_.IsCompound(), "Only a compound property has members");
    Check(header.type.extent > 0, "A property's elements hold no values");
    memberNames_.Add(header.name);
    // A list never moves its elements, so references returned for earlier members stay valid.
    return members_.emplace_back(writer_, std::move(header));
}

void OutputProperty::WriteString(const std::string& text) {
    // The added 1 takes in the terminator that CountElements looks for: "ab" gives 3 bytes.
    Write(StringType, std::as_bytes(std::span(text.c_str(), text.size() + 1)));
}

void OutputProperty::Write(DataType type, std::span<const std::byte> payload, Dimensions dimensions) {
    Check(!header_.IsCompound() && type == header_.type, "A sample is not of its property's type");
    dimensions = ResolveDimensions(header_.kind, std::move(dimensions), CountElements(type, payload));
    const Digest key = ComputeDigest(payload);
    // Dimensions are resolved by now, so a plain list equals one that declares its length. Only
    // the last slot is compared: A B A takes three slots.
    if (!slots_.empty() && slots_.back().key == key && slots_.back().dimensions == dimensions) return Repeat();

    // Storing comes before any change to the range or slots, so an exception here leaves both as
    // they were.
    const uint64_t reference = writer_.Store(header_, key, payload);
    SampleRange& samples = header_.samples;
    if (samples.count > 0) {
        if (samples.IsConstant()) samples.firstChange = samples.count;
        samples.lastChange = samples.count;
        // Repeats have slots of their own once a change follows them.
        slots_.resize(samples.GetSlot(samples.count), Slot(slots_.back()));
    }
    slots_.push_back({key, std::move(dimensions), reference});
    ++samples.count;
}

void OutputProperty::Repeat() {
    Check(!slots_.empty(), "There is no sample to repeat");
    // No slot is needed yet, because GetSlot maps samples after lastChange to the last slot.
    ++header_.samples.count;
}

}  // namespace Quorvel::Alembic
