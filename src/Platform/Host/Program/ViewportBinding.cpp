/*
 * Gives scripts the viewport: its size and camera, pictures of it, and mouse and key input. All
 * functions share the one view from GetViewport, so a camera set by one call holds for the next.
 * Functions that deal in pixels first go through GetSteadyView, which frames the scene once if no
 * camera is set and then holds it. Most work runs inside Act, whose callback reports success and
 * leaves its results in captured variables.
 */
#include <new>

#include "Platform/Host/Application/Failure.h"
#include "Platform/Host/Documents/EvaluationFailure.h"
#include "Platform/Host/Program/Binding.h"
#include "Platform/Host/Tools/Hand.h"
#include "Platform/Host/View/Viewport.h"

namespace Host {
namespace {

using namespace py::literals;

/// Leaves the camera where it is from now on.
void HoldCamera(BaseDraw& view) {
    // Setting the camera to its own position and target moves nothing, but from then on it counts
    // as set and no longer follows the scene.
    view.LookAt(view.GetMg().off, view.GetTarget());
}

/// Pixels mean nothing while the camera still follows the scene.
BaseDraw& GetSteadyView() {
    BaseDraw& view = GetViewport();
    // A camera set by a script is left alone. Otherwise a pixel from `project` and a later `drag`
    // to it must use the same view, so the framing is done once and kept.
    if (!view.IsCameraSet()) {
        FrameDocument(view);
        HoldCamera(view);
    }
    return view;
}

int GetQualifiers(bool shift, bool ctrl) {
    return (shift ? QSHIFT : 0) | (ctrl ? QCTRL : 0);
}

void SetView(int width, int height, bool parallel) {
    // The size comes first: if it is refused, the projection stays as it was.
    if (!GetViewport().SetSize(width, height))
        throw ScriptError("A view's sides have 2 to " + String::IntToString(BaseView::MaximumSize) + " pixels");
    GetViewport().GetSceneCamera()->SetProjection(parallel ? Pparallel : Pperspective);
}

void FrameScene(const Triple& direction) {
    Act([&](String*) {
        // Framing alone would let the camera go on following the scene, so it is held at once.
        FrameDocument(GetViewport(), ToVector(direction));
        HoldCamera(GetViewport());
        return true;
    });
}

std::pair<double, double> Project(const Triple& point) {
    Vector pixel;
    Act([&](String*) {
        // Only x and y are handed back; the depth of the point is dropped.
        pixel = GetSteadyView().WS(ToVector(point));
        return true;
    });
    return {pixel.x, pixel.y};
}

void Draw(const py::object& path) {
    const Filename file = ToFilename(path);
    // A picture under another format's name would be taken for that format.
    if (!file.GetSuffix().IsEmpty() && !file.CheckSuffix("png"))
        throw ScriptError("Cannot draw " + file.GetString() + ": the viewport is written as PNG only; name it .png");
    Act([&](String* error) {
        // The tool's cursor must be gone before the picture is taken, or it would be drawn into
        // it.
        RemoveCursor();
        // A picture of what a failed object left over would pass for the scene.
        if (const String failure = FindEvaluationFailure(GetScriptDocument()); !failure.IsEmpty())
            return Fail(error, failure);
        String failure;
        // Caught inside the callback so that the script gets a host.Error with the file's name;
        // left to the binding, it would become a bare MemoryError.
        try {
            const BaseBitmap picture = TakePicture(GetViewport(), &failure);
            // Tested before Save, so that a failed picture does not replace a file that is already
            // there.
            if (!failure.IsEmpty()) return Fail(error, "Cannot draw " + file.GetString() + ": " + failure);
            String reason;
            return picture.Save(file, &reason) || Fail(error, "Cannot write " + file.GetString() + ": " + reason);
        } catch (const std::bad_alloc&) {
            // The picture itself, or what the objects drew into the view, did not fit.
            return Fail(error, "Cannot draw " + file.GetString() + ": out of memory");
        }
    });
}

bool Drag(const std::vector<std::pair<double, double>>& path, bool shift, bool ctrl, double pressure, bool escape) {
    MouseGesture gesture{.path = {}, .qualifiers = GetQualifiers(shift, ctrl), .escapes = escape};
    // The one pressure applies to the whole path: (10, 10) and (50, 10) at 0.5 become (10, 10,
    // 0.5) and (50, 10, 0.5).
    for (const auto& [x, y] : path) gesture.path.push_back({x, y, pressure});
    bool isTaken = false;
    Act([&](String*) {
        // Called for its effect alone: the camera must stand still before pixels are turned into a
        // gesture.
        GetSteadyView();
        // A gesture that nothing takes is no error; the script sees False.
        isTaken = DragMouse(gesture);
        return true;
    });
    return isTaken;
}

bool Type(const std::string& key, bool shift, bool ctrl) {
    // The size counts bytes, so an empty key and a character beyond ASCII, such as one of two
    // bytes in UTF-8, are refused. That leaves exactly one byte for `key[0]` below: "a" gives 97.
    if (key != "delete" && key != "backspace" && key.size() != 1) throw ScriptError("There is no key \"" + key + "\"");
    const int code = key == "delete" ? KEY_DELETE : key == "backspace" ? KEY_BACKSPACE : key[0];
    bool isTaken = false;
    Act([&](String*) {
        isTaken = PressKey(code, GetQualifiers(shift, ctrl));
        return true;
    });
    return isTaken;
}

}  // namespace

void BindViewport(py::module_& module) {
    module.def("set_view", SetView, "width"_a = BaseView::DefaultWidth, "height"_a = BaseView::DefaultHeight,
               "parallel"_a = false, "Sets the viewport's size and projection.");
    // Needs no HoldCamera, since LookAt is the very call that sets the camera.
    module.def(
        "look_at",
        [](const Triple& eye, const Triple& target) { GetViewport().LookAt(ToVector(eye), ToVector(target)); }, "eye"_a,
        "target"_a = Triple{0, 0, 0}, "Sets the camera.");
    module.def("frame_scene", FrameScene,
               "direction"_a = Triple{DefaultViewSide.x, DefaultViewSide.y, DefaultViewSide.z},
               "Sets the camera so that it shows the whole scene from a side.");
    module.def("project", Project, "point"_a, "The pixel of a world point. Like drag, it sets the camera if need be.");
    module.def("draw", Draw, "path"_a,
               "Writes the viewport as a PNG file (named .png or without a suffix), framing the scene unless a camera "
               "is set.");
    module.def("drag", Drag, "pixels"_a, "shift"_a = false, "ctrl"_a = false, "pressure"_a = 0.0, "escape"_a = false,
               "Presses at the first (x, y), drags through the others and lets go; False when nothing took it.");
    module.def("press_key", Type, "key"_a, "shift"_a = false, "ctrl"_a = false,
               "Presses a character's key, \"delete\" or \"backspace\"; False when nothing took it.");
}

}  // namespace Host
