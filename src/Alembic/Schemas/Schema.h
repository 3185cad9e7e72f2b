#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "Alembic/InputObject.h"
#include "Alembic/OutputObject.h"

namespace Quorvel::Alembic {

/// A kind of object: one that is tagged with a title and keeps its properties in one compound.
struct Schema {
    std::string_view title;
    std::string_view compoundName;
    std::string_view baseType = {};

    /// Whether the object is tagged as one of this kind, by the strict rule that programs use to tell kinds apart.
    bool Matches(const InputObject& object) const;

    /// The compound of the schema's properties; null when the object has none.
    const InputProperty* FindCompound(const InputObject& object) const;

    /// Adds a tagged child to `parent` and returns the compound for its properties.
    OutputProperty& AddObject(OutputObject& parent, std::string name) const {
        return AddCompound(AddChild(parent, std::move(name)));
    }

    /// Adds a tagged child to `parent`, without the compound.
    OutputObject& AddChild(OutputObject& parent, std::string name) const;

    /// Adds the compound for the schema's properties to an object that `AddChild` made.
    OutputProperty& AddCompound(OutputObject& object) const;
};

inline constexpr std::string_view GeometryBaseType = "AbcGeom_GeomBase_v1";

inline constexpr Schema CurvesSchema{"AbcGeom_Curve_v2", ".geom", GeometryBaseType};
inline constexpr Schema PolygonMeshSchema{"AbcGeom_PolyMesh_v1", ".geom", GeometryBaseType};
inline constexpr Schema SubdivisionSurfaceSchema{"AbcGeom_SubD_v1", ".geom", GeometryBaseType};
inline constexpr Schema NurbsPatchSchema{"AbcGeom_NuPatch_v2", ".geom", GeometryBaseType};
inline constexpr Schema PointsSchema{"AbcGeom_Points_v1", ".geom", GeometryBaseType};
inline constexpr Schema TransformSchema{"AbcGeom_Xform_v3", ".xform"};

}  // namespace Quorvel::Alembic
