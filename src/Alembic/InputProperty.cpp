/*
 * Holds either a compound with its members or a property with samples, depending on the
 * constructor. Requests for a sample turn its number into a slot, ask the source for the slot's
 * shape, and only then read the payload. Time samplings are not owned but pointed to, in a list
 * that belongs to the archive.
 */
#include "Alembic/InputProperty.h"

#include <algorithm>

#include "Alembic/SiblingNames.h"

namespace Quorvel::Alembic {

InputProperty::InputProperty(PropertyHeader header, std::vector<InputProperty> members)
    : header_(std::move(header)), members_(std::move(members)) {
    SiblingNames names;
    for (const InputProperty& member : members_) names.Add(member.GetName());
}

InputProperty::InputProperty(PropertyHeader header, std::span<const ListedSampling> samplings,
                             std::unique_ptr<ISampleSource> source)
    : header_(std::move(header)), source_(std::move(source)) {
    Check(header_.samples.IsValid(), "A property's changes lie outside its samples");
    // This must precede the indexing below, as the index comes from the file.
    Check(header_.samplingIndex < samplings.size(), "A property's time sampling does not exist");
    // The list must outlive this property and must not reallocate, or the pointer dangles.
    sampling_ = &samplings[header_.samplingIndex].sampling;
    Check(sampling_->Covers(GetSampleCount()), "A property has more samples than times");
}

const InputProperty* InputProperty::Find(std::string_view name) const {
    // The result points into `members_` and lives no longer than this property.
    const auto found = std::ranges::find(members_, name, &InputProperty::GetName);
    return found == members_.end() ? nullptr : &*found;
}

const InputProperty* InputProperty::FindArray(std::string_view name, DataType type) const {
    const InputProperty* member = Find(name);
    // An array of the right type but without samples counts as not found, so a caller can read
    // sample 0 of what it gets.
    return member && member->IsArrayOf(type) ? member : nullptr;
}

bool InputProperty::IsArrayOf(DataType type) const {
    return header_.kind == PropertyKind::Array && header_.type == type && GetSampleCount() > 0;
}

size_t InputProperty::GetElementCount(uint32_t sample) const {
    // Text elements differ in length, so the payload's size alone, which is all that is read here,
    // cannot give their count.
    Check(!header_.type.IsText(), "A property holds text where numbers are expected");
    const uint32_t slot = GetSlot(sample);
    ISampleSource::Shape shape = source_->GetShape(slot);
    const uint64_t count = CountElements(header_.type, shape.payloadSize);
    // The result is dropped: the call is made only to check the dimensions against the count.
    ResolveDimensions(header_.kind, std::move(shape.dimensions), count);
    return count;
}

uint64_t InputProperty::GetPayloadSize(uint32_t sample) const {
    const uint32_t slot = GetSlot(sample);
    return source_->GetShape(slot).payloadSize;
}

std::vector<std::string> InputProperty::ReadStrings(uint32_t sample) const {
    Check(header_.type.pod == Pod::String, "A property does not hold strings");
    const std::vector<std::byte> payload = ReadSample(sample).payload;
    std::vector<std::string> strings;
    // Strings lie one after another, each with a final zero. For "ab" and "c" the payload has 5
    // bytes, and `at` goes from 0 to 3 and then to 5, where the loop ends.
    for (size_t at = 0; at < payload.size(); at += strings.back().size() + 1) {
        strings.emplace_back(reinterpret_cast<const char*>(&payload[at]));
    }
    return strings;
}

Sample InputProperty::ReadSample(uint32_t sample) const {
    const uint32_t slot = GetSlot(sample);
    ISampleSource::Shape shape = source_->GetShape(slot);
    std::vector<std::byte> payload(shape.payloadSize);
    if (!payload.empty()) source_->Read(slot, payload);
    // The count is taken from the bytes and not from their number, which would not be enough for
    // text.
    const uint64_t count = CountElements(header_.type, payload);
    return {ResolveDimensions(header_.kind, std::move(shape.dimensions), count), std::move(payload)};
}

uint32_t InputProperty::GetSlot(uint32_t sample) const {
    Check(GetSampleCount() > 0, "A property has no samples");
    return header_.samples.GetSlot(sample);
}

void InputProperty::Read(uint32_t sample, DataType type, std::span<std::byte> payload,
                         const InputFile::PieceVisitor& visit) const {
    Check(type == header_.type, "A property is not of the expected type");
    // The buffer must fit exactly: 4 elements of 12 bytes need 48 bytes. For an empty sample the
    // source is not asked, and `visit` is not called.
    Check(GetElementCount(sample) * type.GetElementSize() == payload.size(), "A sample is not of the expected length");
    if (!payload.empty()) source_->Read(GetSlot(sample), payload, visit);
}

}  // namespace Quorvel::Alembic
