#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Alembic/Schemas/CurvesWriter.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"
#include "Plumara/Private/Exchange/PackedStrands.h"

namespace Quorvel::Plumara {

/// Writes the samples of one hair as a curves object.
///
/// Points, normals, velocities, channels and root frames are written with every sample. All else describes the strands,
/// and is written with the first sample and again whenever their point counts change.
class HairCurvesWriter {
public:
    HairCurvesWriter(const AlembicExporter& settings, Alembic::OutputObject& parent, std::string name,
                     uint32_t sampling);

    /// `velocities` count only when the settings ask for them. `readBack` is given with every sample or with none.
    void Write(const PackedStrands& strands, const Xform3f& transform, Span<const Vector3f> velocities,
               const std::optional<Xform3d>& readBack);

private:
    struct Channel {
        IHair::StrandDataType type;
        int index;
        Alembic::OutputProperty* parameter;
    };

    /// Storage for the arrays that a sample points to.
    struct Description {
        Core::Array<float> widths;
        Core::Array<Vector2f> textureCoordinates;
    };

    void WriteGroomProperties();
    void PrepareStrandData(const IHair& hair);
    void ExportStrandData(const PackedStrands& strands);
    void DescribeWidths(const PackedStrands& strands, Description& storage, Alembic::CurvesSample& sample);
    void DescribeTextureCoordinates(const PackedStrands& strands, Description& storage, Alembic::CurvesSample& sample);
    void WriteStrandParameters(const PackedStrands& strands);
    void WriteStrandFrames(const PackedStrands& strands, const Xform3f& transform);
    void WriteReferenceLength(const IHair& hair, const Xform3f& transform);
    void WriteReadBackTransform(const std::optional<Xform3d>& readBack);

    template <class Values>
    void WriteStrandParameter(const std::string& name, const Values& values, std::string_view interpretation = {});

    const AlembicExporter& settings_;
    Alembic::CurvesWriter curves_;
    std::vector<int> pointCounts_;
    std::vector<Channel> channels_;
    std::map<std::string, Alembic::OutputProperty*> strandParameters_;
    Alembic::OutputProperty* strandFrames_ = nullptr;  ///< Set at the first sample of hair that has frames.
    /// The strand count and transform of each sample written before the first that has frames.
    std::vector<std::pair<int, Xform3f>> samplesWithoutFrames_;
    Alembic::OutputProperty* referenceLength_ = nullptr;  ///< Set at the first sample whose hair has one.
    Alembic::OutputProperty* readBack_ = nullptr;         ///< Set at the first sample that has one.
    std::optional<float> largestWidth_;                   ///< Set once widths are written.
    std::optional<IHair::StrandDataType> textureType_;    ///< Set once texture coordinates are written.
    Core::Array<Vector3f> positions_;                     ///< Kept for its memory.
};

/// Transforms points in place, on all threads, and gives their bounds from before.
Box3f TransformAll(const Xform3f& transform, Span<Vector3f> points);

}  // namespace Quorvel::Plumara
