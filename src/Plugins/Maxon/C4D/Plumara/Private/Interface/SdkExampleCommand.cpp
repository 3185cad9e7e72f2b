/*
 * Reads the hair of the active object, prints its counts and, on request, turns it into a new
 * document object. ExecuteSubID first obtains the hair interface and stops if there is none; then
 * one of two helpers makes a detached object, which Place names, positions and inserts. The spline
 * is built from the strand points, while the polygon object is copied from the caches that the
 * host keeps on the object.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/SdkExampleCommand.h"

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/C4DUtilities.h"
#include "Plugins/Maxon/C4D/Plumara/HairInterface.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedCommand.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using Quorvel::Plumara::IHair;

/// A segment for each strand; null for a hair without points.
std::unique_ptr<BaseObject> GenerateSingleSplineFromHair(const IHair& hair) {
    if (hair.GetStrandCount() == 0 || hair.GetVertexCount() == 0) return nullptr;
    std::unique_ptr<SplineObject> spline = SplineObject::Alloc(0, SPLINETYPE::LINEAR);
    // The points lie in one array, strand after strand, and a segment holds only the length of its
    // strand, not where it starts.
    if (!spline->ResizeObject(hair.GetVertexCount(), hair.GetStrandCount())) return nullptr;

    const std::span<Vector> points = spline->GetPointW();
    size_t next = 0;
    for (int strand = 0; strand < hair.GetStrandCount(); ++strand) {
        const size_t first = next;
        // The array was sized by GetVertexCount, so points beyond it are dropped rather than
        // written past the end. Strands of 3 and 4 points fill indices 0 to 2 and 3 to 6, and give
        // segments of 3 and 4.
        for (const Geometry::Vector3f& point : hair.GetStrandPoints(strand, IHair::Object))
            if (next < points.size()) points[next++] = Vector(point.x(), point.y(), point.z());
        spline->GetSegmentW()[strand] = {static_cast<int>(next - first), false};
    }
    return spline;
}

/// What a mesh-from-strands modifier has made of the hair, if there is one.
std::unique_ptr<BaseObject> ExtractPolygonFromHairObject(const BaseObject& object) {
    const BaseObject* cache = object.GetCache();
    const BaseObject* mesh = cache && cache->IsInstanceOf(Opolygon) ? cache->GetDeformCache() : nullptr;
    // The cache belongs to the hair object, so only a clone may be put into the document.
    return mesh && mesh->IsInstanceOf(Opolygon) ? mesh->GetClone() : nullptr;
}

/// Puts the result where the hair object is, without its scale.
void Place(BaseDocument& doc, std::unique_ptr<BaseObject> result, const BaseObject& source, const char* kind) {
    result->SetName(source.GetName() + " as " + kind);
    GePrint(String("Created ") + kind + ": " + result->GetName());
    // The way through angles keeps only the rotation: scale and position are lost, and the next
    // line puts the position back.
    Matrix placement = HPBToMatrix(MatrixToHPB(source.GetMg()));
    placement.off = source.GetMg().off;
    result->SetMg(placement);

    // InsertObject takes ownership, so from here on only the returned pointer may be used. The
    // undo step for a new object is recorded after its insertion.
    BaseObject* inserted = doc.InsertObject(std::move(result));
    doc.StartUndo();
    doc.AddUndo(UNDOTYPE::NEWOBJ, inserted);
    doc.EndUndo();
}

}  // namespace

bool PlumaraSdkExampleCommand::ExecuteSubID(BaseDocument* doc, int subId, GeDialog*) {
    BaseObject* object = doc->GetActiveObject();
    const auto hair = Plugins::Plumara::GetHairInterface(object);
    if (!hair.value) {
        GePrint(hair.error);
        return false;
    }
    GePrint(String("Strand Count: ") + String::IntToString(hair.value->GetStrandCount()));

    if (subId == MakeSpline) {
        if (auto spline = GenerateSingleSplineFromHair(*hair.value)) Place(*doc, std::move(spline), *object, "Spline");
    } else if (subId == ExtractPolygons) {
        if (auto polygons = ExtractPolygonFromHairObject(*object)) {
            Place(*doc, std::move(polygons), *object, "Polygon");
        } else {
            GePrint("Plumara Hair object is not generating polygon. Add a Mesh From Strands modifier.");
        }
    } else if (subId > ExtractPolygons) {
        GePrint("Unknown sub-command");
    }

    // Reached by each sub-command once there is a hair. A missing distribution mesh is only
    // printed, and the result remains true.
    const auto mesh = Plugins::Plumara::GetDistributionMeshInterface(object);
    GePrint(!mesh.value ? String(mesh.error)
                        : String("Distribution mesh has ") + String::IntToString(mesh.value->GetPolygonCount()) +
                              " polys, " + String::IntToString(mesh.value->GetTriangleCount()) + " triangles");
    return true;
}

bool RegisterPlumaraPlumaraSdkExampleCommand() {
    return RegisterCommandPlugin(PluginId::SdkExampleCommand, "Plumara Sdk Example", PLUGINFLAG_HIDEPLUGINMENU, nullptr,
                                 "Call this command with a Plumara Hair Object selected",
                                 std::make_unique<GuardedCommand<PlumaraSdkExampleCommand>>());
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
