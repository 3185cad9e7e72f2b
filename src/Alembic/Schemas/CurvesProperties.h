#pragma once

/// The names of the properties in the compound of a curves object.
namespace Quorvel::Alembic::CurvesProperties {

inline constexpr const char* Bounds = ".selfBnds";
inline constexpr const char* Positions = "P";
inline constexpr const char* PointCounts = "nVertices";
inline constexpr const char* BasisAndType = "curveBasisAndType";
inline constexpr const char* Velocities = ".velocities";
inline constexpr const char* TextureCoordinates = "uv";
inline constexpr const char* Normals = "N";
inline constexpr const char* Widths = "width";
inline constexpr const char* Parameters = ".arbGeomParams";
inline constexpr const char* UserProperties = ".userProperties";

}  // namespace Quorvel::Alembic::CurvesProperties
