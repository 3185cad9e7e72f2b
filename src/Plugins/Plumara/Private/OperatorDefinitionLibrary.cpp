#include "Plugins/Plumara/Private/OperatorDefinitionLibrary.h"

#include "Plugins/Plumara/Private/GuideClusterer.h"
#include "Plugins/Plumara/Private/GuidesFromCurvesGenerator.h"
#include "Plugins/Plumara/Private/GuidesFromHairGenerator.h"
#include "Plugins/Plumara/Private/HairClusterer.h"
#include "Plumara/Private/Editing/GuidesEditor.h"
#include "Plumara/Private/Generators/GuidesFromMeshGenerator.h"
#include "Plumara/Private/Generators/HairFromGuides/HairFromGuidesGenerator.h"
#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"
#include "Plumara/Private/Operators/Cache/Cacher.h"
#include "Plumara/Private/Operators/Clump/Clumper.h"
#include "Plumara/Private/Operators/Collision/PushAwayFromSurface.h"
#include "Plumara/Private/Operators/Collision/ResolveCollisions.h"
#include "Plumara/Private/Operators/Comb/StrandRotator.h"
#include "Plumara/Private/Operators/Comb/SurfaceComber.h"
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"
#include "Plumara/Private/Operators/Grounding/HairGrounder.h"
#include "Plumara/Private/Operators/Motion/AdoptExternalGuides.h"
#include "Plumara/Private/Operators/Motion/Oscillator.h"
#include "Plumara/Private/Operators/Propagation/Propagator.h"
#include "Plumara/Private/Operators/Scatter/Scatter.h"
#include "Plumara/Private/Operators/Shaping/Curler.h"
#include "Plumara/Private/Operators/Shaping/Detailer.h"
#include "Plumara/Private/Operators/Shaping/Frizzer.h"
#include "Plumara/Private/Operators/Shaping/Gravity.h"
#include "Plumara/Private/Operators/Shaping/Lengthener.h"
#include "Plumara/Private/Operators/Shaping/Multiplier.h"
#include "Plumara/Private/Operators/Shaping/NormalizeStrands.h"
#include "Plumara/Private/Operators/Shaping/RenderSettingsOperator.h"
#include "Plumara/Private/Operators/Shaping/Symmetry.h"
#include "Plumara/Private/Operators/Shaping/WidthChanger.h"
#include "Plumara/Private/Operators/Weave/Weaver.h"

namespace Quorvel::Plugins::Plumara {

using namespace Quorvel::Plumara;

OperatorDefinitionLibrary::OperatorDefinitionLibrary(std::wstring fileExtension, std::string rootElementName,
                                                     std::wstring productFolderName, std::wstring groomsFolderName,
                                                     std::string environmentVariableName)
    : OperatorDefinitionLibraryBase(std::move(fileExtension), std::move(rootElementName), std::move(productFolderName),
                                    std::move(groomsFolderName), std::move(environmentVariableName)) {
    AddDefinition(GetPolygonMeshOperatorDefinition());
    AddDefinition(GetPolylineMeshOperatorDefinition());
    AddDefinition(GetCurvesOperatorDefinition());
    AddDefinition(GetSphereOperatorDefinition());

    AddDefinition(Cacher::GetOperatorDefinition());
    AddDefinition(Curler::GetOperatorDefinition());
    AddDefinition(Detailer::GetOperatorDefinition());
    AddDefinition(Frizzer::GetOperatorDefinition());
    AddDefinition(GuideDataGenerator::GetOperatorDefinition());
    AddDefinition(Gravity::GetOperatorDefinition());
    AddDefinition(GuideClusterer::GetOperatorDefinition());
    AddDefinition(GuidesEditor::GetOperatorDefinition());
    AddDefinition(GuidesFromCurvesGenerator::GetOperatorDefinition());
    AddDefinition(GuidesFromHairGenerator::GetOperatorDefinition());
    AddDefinition(GuidesFromMeshGenerator::GetOperatorDefinition());
    AddDefinition(HairClusterer::GetOperatorDefinition());
    AddDefinition(HairFromGuidesGenerator::GetOperatorDefinition());
    AddDefinition(HairGrounder::GetOperatorDefinition());
    AddDefinition(Lengthener::GetOperatorDefinition());
    AddDefinition(MeshFromHairGenerator::GetOperatorDefinition());
    AddDefinition(Multiplier::GetOperatorDefinition());
    AddDefinition(Propagator::GetOperatorDefinition());
    AddDefinition(PushAwayFromSurface::GetOperatorDefinition());
    AddDefinition(RenderSettingsOperator::GetOperatorDefinition());
    AddDefinition(SurfaceComber::GetOperatorDefinition());
    AddDefinition(StrandRotator::GetOperatorDefinition());
    AddDefinition(Symmetry::GetOperatorDefinition());
    AddDefinition(ResolveCollisions::GetOperatorDefinition());
    AddDefinition(NormalizeStrands::GetOperatorDefinition());
    AddDefinition(Weaver::GetOperatorDefinition());
    AddDefinition(AdoptExternalGuides::GetOperatorDefinition());
    AddDefinition(Clumper::GetOperatorDefinition());
    AddDefinition(Oscillator::GetOperatorDefinition());
    AddDefinition(WidthChanger::GetOperatorDefinition());
    AddDefinition(Scatter::GetOperatorDefinition());
}

OperatorDefinitionLibrary& OperatorDefinitionLibraryInstance() {
    static OperatorDefinitionLibrary library(L".plgroom", "Groom", L"Plumara", L"Grooms", "PLUMARA_GROOMS_DIR");
    return library;
}

}  // namespace Quorvel::Plugins::Plumara
