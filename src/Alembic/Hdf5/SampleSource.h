#pragma once

#include <memory>
#include <string>

#include "Alembic/Hdf5/Library.h"
#include "Alembic/ISampleSource.h"

namespace Quorvel::Alembic::Hdf5 {

/// The samples of one property of an HDF5 archive.
class SampleSource final : public ISampleSource {
public:
    /// `compound` is the address of the group that declares the property.
    SampleSource(std::shared_ptr<const Handle> file, haddr_t compound, PropertyHeader header);

    Shape GetShape(uint32_t slot) const override;
    void Read(uint32_t slot, std::span<std::byte> payload, const InputFile::PieceVisitor& visit) const override;

private:
    /// A sample is the attribute or the dataset of this name in this group.
    struct Place {
        Handle group;
        std::string name;
    };

    Place Locate(uint32_t slot) const;
    std::vector<std::byte> ReadScalar(const Place& place) const;
    uint64_t MeasureDataset(const Handle& dataset) const;

    std::shared_ptr<const Handle> file_;
    haddr_t compound_;
    PropertyHeader header_;
};

}  // namespace Quorvel::Alembic::Hdf5
