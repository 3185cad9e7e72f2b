#pragma once

#include <functional>

#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/Values/BaseContainer.h"

enum class MOUSEDRAGRESULT { ESCAPE = 1, FINISHED = 2, CONTINUE = 3 };

namespace Host {

/// What a hand does from pressing a button to letting it go.
struct MouseGesture {
    struct Point {
        double x = 0, y = 0;
        double pressure = 0;
    };

    /// The pixel of the press, then each that the cursor moves to.
    std::vector<Point> path;
    int button = BFM_INPUT_MOUSELEFT;
    int qualifiers = 0;
    /// The drag ends with the escape key.
    bool escapes = false;
    /// Called once the tool has dealt with the move to a point of the path, with the point's index.
    std::function<void(int point)> afterMove = {};
};

}  // namespace Host

/// Plays a gesture to the tool that has the mouse.
class EditorWindow {
public:
    EditorWindow() = default;
    explicit EditorWindow(Host::MouseGesture gesture) : gesture_(std::move(gesture)) {}

    /// Begins a drag with `KEY_MLEFT` or `KEY_MRIGHT`; one with a button that is not held ends at once.
    void MouseDragStart(int button, double x, double y);
    /// `CONTINUE` with the next movement, and the qualifiers and the pressure in `channels`, while there is one.
    MOUSEDRAGRESULT MouseDrag(double* dx, double* dy, BaseContainer* channels);
    MOUSEDRAGRESULT MouseDragEnd();

private:
    Host::MouseGesture gesture_;
    bool isDragging_ = false;
    int position_ = 0;
    double x_ = 0, y_ = 0;
};
