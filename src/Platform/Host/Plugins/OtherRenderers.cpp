/*
 * Installs two renderers that write a text listing of the evaluated scene instead of an image,
 * each with its object tag. `Install` registers the tag and then the renderer, whose callback
 * `RenderListing` walks the object tree, collects the lines in one string and writes the file at
 * the end.
 */
#include "Platform/Host/Plugins/OtherRenderers.h"

#include <fmt/format.h>

#include "Platform/Host/Application/Files.h"
#include "Platform/Host/Descriptions/DescriptionLibrary.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Documents/Render.h"
#include "Platform/Host/Modeling/Results.h"
#include "Platform/Host/Objects/SegmentedObject.h"
#include "Platform/Host/Plugins/Registry.h"

namespace Host {

namespace {

constexpr const char* RedshiftTagDescription = R"(
choice 9000 "Curve Mode" "Splines" "Hair" default=0
)";

constexpr const char* OctaneTagDescription = R"(
bool 1303 "Hair" default=false
)";

/// Of the objects that a render sees: those switched off, or off in renders, are not drawn.
bool IsRendered(const BaseObject& object) {
    return object.IsVisible(true) && object.GetDeformMode();
}

void ListResultsOf(BaseObject& object, std::string& listing) {
    // One object can give several lines, one for each result, all under its own name. A curve
    // result with 12 points in 3 segments ends in `12 3`, any other result in its point count.
    ForEachResult(object, [&](PointObject& result) {
        const auto* curves = dynamic_cast<const SegmentedObject*>(&result);
        listing +=
            fmt::format("{} {} {}", object.GetName().Utf8(), result.GetTypeName().Utf8(), result.GetPointCount());
        listing += curves ? fmt::format(" {}\n", curves->GetSegmentCount()) : "\n";
    });
}

void ListResults(BaseObject* first, std::string& listing) {
    for (BaseObject* object = first; object; object = object->GetNext()) {
        if (IsRendered(*object)) ListResultsOf(*object, listing);
        // Outside the check above, so the children of an object that is not rendered are still
        // listed if they pass it themselves.
        ListResults(object->GetDown(), listing);
    }
}

bool RenderListing(BaseDocument& evaluated, const Filename& output, String* error) {
    std::string listing;
    ListResults(evaluated.GetFirstObject(), listing);
    return ReplaceFile(output, {listing}, error);
}

bool Install(int rendererId, const char* name, int tagId, const char* tagName, const char* tagDescription) {
    // `Redshift` gives the description name `TRedshift`, under which the text is added before the
    // tag refers to it.
    const String descriptionName = String("T") + name;
    AddDescriptionText(descriptionName, tagDescription);
    // The tag comes first: when its id is taken, as on a second call, the renderer is not
    // registered either.
    return RegisterTagPlugin(tagId, tagName, TAG_VISIBLE, {}, descriptionName) &&
           RegisterRenderer(rendererId, name, RenderListing);
}

}  // namespace

bool InstallRedshift() {
    return Install(RedshiftRendererId, "Redshift", RedshiftObjectTag, "Redshift Object", RedshiftTagDescription);
}

bool InstallOctane() {
    return Install(OctaneRendererId, "Octane", OctaneObjectTag, "Octane Object", OctaneTagDescription);
}

}  // namespace Host
