/*
 * Builds two nearly equal grooms on one sphere and turns what they produce into bytes that tests
 * can compare. The renderer's modules are loaded before the plug-in starts, and a `FullStack` then
 * fills the active document. `GetOutput` takes the hair and the mesh from the stack it is given
 * but renders the active document, so that document must still be the one the stack was built in.
 * Failed expectations there do not stop it; the part concerned stays empty.
 */
#include "System/SystemScene.h"

#include "Platform/Arnold/Integration/RenderSession.h"
#include "Platform/Arnold/Renderer/Dump.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/NodeTypes.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/Plugins/Module.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/ClumpModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/CurlModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/FrizzModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/GravityModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/LengthModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/NoiseModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Shaping/PropagationModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Foundation/MemoryStream.h"
#include "Support/Foundation/TestPaths.h"

namespace Quorvel::Testing {

namespace {

namespace Id = Plugin::PluginId;

/// The shaping modifiers after the generators, in the order of the stack.
const std::vector<int> ShapingTypes = {
    Id::ClumpModifier,
    Id::CurlModifier,
    Id::FrizzModifier,
    Id::NoiseModifier,
    Id::LengthModifier,
    Id::GravityModifier,
    Id::ChangeWidthModifier,
    Id::DetailModifier,
    Id::MultiplierModifier,
    Id::RotateModifier,
    Id::PushAwayFromSurfaceModifier,
    Id::NormalizeModifier,
    Id::GenerateStrandDataModifier,
    Id::SymmetryModifier,
    Id::OscillatorModifier,
    Id::SurfaceCombModifier,
    Id::ResolveCollisionsModifier,
    Id::GroundStrandsModifier,
    Id::PropagationModifier,
};

/// Guides from the mesh, hair from the guides at the render count, and the shaping modifiers with settings that show.
Groom AddFullGroom(const BaseObject* mesh) {
    Groom groom = AddGroom(mesh, {Id::GuidesFromMeshModifier, Id::HairFromGuidesModifier});
    // The order fixes the indices used below and in the memory test: the generators are 0 and 1,
    // so the clump modifier is 2 and gravity is 7. A type inserted before gravity would shift
    // them. The propagation modifier must stay last, since it is fetched with `back()`.
    for (const int type : ShapingTypes) groom.Add(type, mesh);
    // The id that seeds the propagated strands' ids, as a scene saved with it keeps it.
    BaseObject* propagation = groom.operators.back();
    propagation->GetDataInstance()->SetInt32(Plugin::PropagationModifier::OperatorId, 7);
    // The settings below thus reach a groom that has already been evaluated, as edits to it.
    Evaluate();

    using Plugin::GuidesFromMeshModifier, Plugin::HairFromGuidesModifier, Plugin::ClumpModifier;
    Edit(groom[0], GuidesFromMeshModifier::Count, 80);
    Edit(groom[0], GuidesFromMeshModifier::Length, 20.0);
    Edit(groom[0], GuidesFromMeshModifier::PointCount, 12);
    Edit(groom[1], HairFromGuidesModifier::RenderCount, FullStack::RenderCount);
    // Makes the evaluated hair follow the render count, against which `GetOutput` checks the
    // number of strands.
    Edit(groom[1], HairFromGuidesModifier::UseRenderCount, true);
    Edit(groom[2], ClumpModifier::RandomClumpCount, 40);
    // Pressed after the count is set, so that the clumps are made with 40 and not with the
    // default.
    Press(groom[2], DescID(ClumpModifier::CreateClumpsButton));
    Edit(groom[3], Plugin::CurlModifier::Magnitude, 2.0);
    Edit(groom[4], Plugin::FrizzModifier::Amount, 1.5);
    Edit(groom[5], Plugin::NoiseModifier::Amount, 2.0);
    Edit(groom[6], Plugin::LengthModifier::Randomize, 0.3);
    Edit(groom[7], Plugin::GravityModifier::Force, 3.0);
    // Two more strands for each one, which is why `GetOutput` can expect more than `RenderCount`
    // at the end of the stack.
    Edit(propagation, Plugin::PropagationModifier::Count, 2);
    return groom;
}

// Takes the first of the three plugs that the operator has. An operator with none of them gives
// null, which `GetOutput` reports as a failed expectation.
std::shared_ptr<Plugin::Hair> GetOutputHair(const BaseObject* op) {
    for (const auto plug : {Plugin::PlugId::OutputStrands, Plugin::PlugId::OutputHair, Plugin::PlugId::OutputGuides})
        if (Plugin::PlOperator::FromObject(op)->HasPlug(plug)) return GetPlugHair(op, plug);
    return nullptr;
}

template <class T>
void Append(std::string& bytes, std::span<const T> values) {
    // The raw memory is copied, so outputs compare bit for bit: 0.0 and -0.0 count as different.
    // `T` must hold plain values, since a pointer or padding could change from run to run.
    bytes.append(reinterpret_cast<const char*>(values.data()), values.size_bytes());
}

}  // namespace

void SystemTest::SetUp() {
    for (const char* module : {"C4DtoA/C4DtoA.so", "PlumaraArnoldTranslator/PlumaraArnoldTranslator.so"}) {
        String error;
        // A failure returns from this function at once, so the plug-in is not started without the
        // renderer's modules.
        ASSERT_TRUE(Host::LoadModule(BuildPath("plugins/" + std::string(module)), &error)) << error;
    }
    PluginTest::SetUp();
}

FullStack::FullStack() {
    const BaseObject* sphere = GetActiveDocument()->InsertObject(BaseObject::Alloc(Osphere));
    strands = AddFullGroom(sphere);
    mesh = AddFullGroom(sphere);
    // Added after the common stack, so the indices of both grooms name the same modifiers and the
    // same edits fit either one.
    mesh.Add(Id::MeshFromStrandsModifier, sphere);
    Evaluate();
}

StackOutput GetOutput(const FullStack& stack) {
    StackOutput output;
    MemoryStream saved;
    const std::shared_ptr<Plugin::Hair> hair = GetOutputHair(stack.strands.operators.back());
    // Each strand and the two that propagate from it.
    EXPECT_TRUE(hair && hair->GetStrandCount() > FullStack::RenderCount);
    // An expectation lets the function go on, so null is checked again. The hair then stays empty,
    // and the mesh and the render are still collected.
    if (hair) {
        EXPECT_TRUE(hair->Save(*saved.Writer()));
    }
    output.hair = std::move(saved.bytes);

    // The converted mesh is read from the deformed cache of the hair object, not from an
    // operator's plug. Either cache may be absent, hence the check at each step.
    const BaseObject* cache = stack.mesh.hair->GetCache();
    const BaseObject* mesh = cache ? cache->GetDeformCache() : nullptr;
    EXPECT_TRUE(mesh && mesh->IsInstanceOf(Opolygon));
    if (mesh && mesh->IsInstanceOf(Opolygon)) {
        const auto& polygons = static_cast<const PolygonObject&>(*mesh);
        Append(output.mesh, polygons.GetPointR());
        // The polygons follow the points, so that two meshes with equal positions but different
        // connections still differ.
        Append(output.mesh, polygons.GetPolygonR());
    }

    Arnold::RenderSession session;
    EXPECT_GT(session.Update(*GetActiveDocument()), 0);
    // Dumped while the session is alive, as the universe is reached through its context.
    output.render = Arnold::DumpNodes(session.GetContext().universe);
    // The strands as curves and the other groom as its mesh.
    EXPECT_TRUE(output.render.find("\ncurves ") != std::string::npos || output.render.starts_with("curves "));
    EXPECT_NE(output.render.find("polymesh "), std::string::npos);
    return output;
}

}  // namespace Quorvel::Testing
