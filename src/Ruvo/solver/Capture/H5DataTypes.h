#pragma once

#include <H5Cpp.h>

#include <string>

namespace Quorvel::Ruvo {

/// A mesh as HDF5 reads and writes it. Files have room for more than these three arrays.
struct MeshRecord {
    hvl_t vertices;
    hvl_t faces;
    hvl_t vertexVelocities;
    char unused[72];
};
static_assert(sizeof(MeshRecord) == 120);

/// The names and the record types of one version of the capture file. Files carry no version number: one is told by the
/// name of its group, and by whether its records convert to these types.
///
/// It is made for each use, because a static one would outlive the HDF5 library.
class H5DataTypes {
public:
    /// The version that introduced each feature.
    enum Version { First = 1, StiffnessVector = 2, InertiaMoment = 3, RadiusVector = 4, Latest = RadiusVector };

    static constexpr const char* CopyMeshDataName = "CopyMeshData";

    /// An unknown version stands for the latest.
    explicit H5DataTypes(int version) : version_(version >= First && version <= Latest ? version : Latest) {}

    int GetVersion() const { return version_; }
    bool Has(Version feature) const { return version_ >= feature; }

    std::string RuvoCaptureDatasetName() const;
    std::string ParticleDatasetName() const { return RuvoCaptureDatasetName() + "/Particles"; }
    std::string ConstraintDatasetName() const { return RuvoCaptureDatasetName() + "/Constraints"; }
    std::string PolygonMeshDatasetName() const { return RuvoCaptureDatasetName() + "/PolygonMeshes"; }
    /// Optional: a file without it restores its particles where their floats put them.
    std::string ParticleRemainderDatasetName() const { return RuvoCaptureDatasetName() + "/ParticleRemainders"; }
    /// Optional: a file without it leaves rod segments with the frames that the solver makes them with.
    std::string RodSegmentDatasetName() const { return RuvoCaptureDatasetName() + "/RodSegments"; }

    H5::CompType ParticleDescriptionType() const;
    H5::CompType ConstraintDescriptionType() const;
    H5::CompType PolygonMeshType() const;
    H5::CompType ParticleRemainderType() const;
    H5::CompType RodSegmentType() const;

private:
    int version_;
};

}  // namespace Quorvel::Ruvo
