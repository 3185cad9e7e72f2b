#pragma once

#include <string>

#include "Core/OperatorDefinition.h"

namespace Quorvel::Core {

/// Every kind of operator by type id or name, and the settings of the groom files that name them.
class IOperatorDefinitionLibrary {
public:
    static constexpr const char* RadiusParameterName = "radius";
    /// Of a sphere: the polygons around its equator.
    static constexpr const char* SegmentsParameterName = "segments";
    static constexpr int SegmentsDefaultValue = 48;

    /// The definitions of the objects that a groom can grow on.
    static const OperatorDefinition& GetPolygonMeshOperatorDefinition();
    static const OperatorDefinition& GetCurvesOperatorDefinition();
    static const OperatorDefinition& GetPolylineMeshOperatorDefinition();
    static const OperatorDefinition& GetSphereOperatorDefinition();

    /// Null when there is no such definition.
    virtual const OperatorDefinition* GetDefinition(OperatorTypeId type) const = 0;
    virtual const OperatorDefinition* GetDefinition(const char* name) const = 0;

    /// The extension of groom files, with its point.
    virtual const wchar_t* GetFileExtension() const = 0;

    /// The XML root element of groom files.
    virtual const char* GetRootElementName() const = 0;

    /// The folder that the environment names, or else the one for all users.
    virtual std::wstring GetDefaultGroomsPath() = 0;

    virtual std::wstring GetCurrentGroomsPath() = 0;
    virtual void SetCurrentGroomsPath(std::wstring path) = 0;

    virtual ~IOperatorDefinitionLibrary() = default;
};

}  // namespace Quorvel::Core
