/*
 * Keeps one definition for each of the four objects that a groom can grow on, in a local static
 * that the first call builds, even when threads race, and that later calls return again.
 */
#include "Core/IOperatorDefinitionLibrary.h"

namespace Quorvel::Core {

const OperatorDefinition& IOperatorDefinitionLibrary::GetPolygonMeshOperatorDefinition() {
    static const OperatorDefinition definition("PolygonMesh", StandardOperatorType::PolygonMesh);
    return definition;
}

const OperatorDefinition& IOperatorDefinitionLibrary::GetCurvesOperatorDefinition() {
    static const OperatorDefinition definition("Curves", StandardOperatorType::Curves);
    return definition;
}

const OperatorDefinition& IOperatorDefinitionLibrary::GetPolylineMeshOperatorDefinition() {
    static const OperatorDefinition definition("PolylineMesh", StandardOperatorType::PolylineMesh);
    return definition;
}

const OperatorDefinition& IOperatorDefinitionLibrary::GetSphereOperatorDefinition() {
    // The radius is a distance, so a reader at scale 0.1 turns the default of 50 into 5.
    static const OperatorDefinition definition(
        "Sphere", StandardOperatorType::Sphere,
        {{RadiusParameterName, ParameterType::Float, 50.0f, ParameterUnits::Distance},
         {SegmentsParameterName, ParameterType::Int, SegmentsDefaultValue}});
    return definition;
}

}  // namespace Quorvel::Core
