/*
 * Keeps a tree of objects and properties in memory while their samples go to the writer of the
 * chosen backend. Properties refer to time samplings by their index in a shared list. Commit walks
 * the tree to check those indices and count samples, has the writer finish, and only then commits
 * the file.
 */
#include "Alembic/OutputArchive.h"

#include <algorithm>

#include "Alembic/ArchiveError.h"
#include "Alembic/Hdf5/Writer.h"
#include "Alembic/Ogawa/Writer.h"

namespace Quorvel::Alembic {
namespace {

void CountSamples(const OutputProperty& property, std::span<ListedSampling> samplings) {
    for (const OutputProperty& member : property.GetMembers()) CountSamples(member, samplings);

    const PropertyHeader& header = property.GetHeader();
    Check(header.samplingIndex < samplings.size(), "A property's time sampling does not exist");
    ListedSampling& listed = samplings[header.samplingIndex];
    Check(listed.sampling.Covers(header.samples.count), "A property has more samples than times");
    // Equal samples count as their one slot: 10 equal samples give 1, 10 with a change among them
    // give 10, and none give 0. The check above still needs times for all 10.
    const uint32_t count = header.samples.IsConstant() ? header.samples.GetSlotCount() : header.samples.count;
    listed.maxSamples = std::max<uint64_t>(listed.maxSamples, count);
}

void CountSamples(const OutputObject& object, std::span<ListedSampling> samplings) {
    CountSamples(object.GetProperties(), samplings);
    for (const OutputObject& child : object.GetChildren()) CountSamples(child, samplings);
}

}  // namespace

// The list starts with one entry, so index 0, which a property has by default, exists before any
// call of AddTimeSampling.
OutputArchive::OutputArchive(const std::string& path, Backend backend, Metadata metadata)
    : file_(path, Check),
      writer_(backend == Backend::Ogawa ? Ogawa::CreateWriter(file_.GetPath()) : Hdf5::CreateWriter(file_.GetPath())),
      top_(*writer_, TopObjectName, std::move(metadata)),
      samplings_(1) {}

uint32_t OutputArchive::AddTimeSampling(const TimeSampling& sampling) {
    const size_t index = std::ranges::find(samplings_, sampling, &ListedSampling::sampling) - samplings_.begin();
    if (index == samplings_.size()) samplings_.push_back({sampling});
    return static_cast<uint32_t>(index);
}

void OutputArchive::Commit() {
    // This must come before Finish, which is handed the maxSamples gathered here.
    CountSamples(top_, samplings_);
    writer_->Finish(top_, samplings_);
    file_.Commit();
}

}  // namespace Quorvel::Alembic
