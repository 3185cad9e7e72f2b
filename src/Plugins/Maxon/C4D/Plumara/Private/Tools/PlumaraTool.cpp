/*
 * Ties a viewport tool to the operator it may edit, and turns pixels into objects and world
 * points. InitTool stores the tool's operator types in a map that the tools share, and the lookups
 * of the selected operator read them from there, so a tool without an entry finds no operator.
 * GetTopmostObject picks an object together with the projection used, and GetWorldCoordinates runs
 * that projection backwards to get the surface point. TakeCursor sorts out the cases that come
 * before a derived tool's own cursor feedback.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Tools/PlumaraTool.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Tools/Input.h"
#include "Platform/Host/View/ViewportSelect.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// By tool id. Filled as the tools are first initialised, so that `GetState` needs no instance of another tool.
std::map<int, std::vector<int>>& GetPluginsIdMap() {
    static std::map<int, std::vector<int>> map;
    return map;
}

/// Row-major, so that `m[row][column]`.
using Square4 = std::array<std::array<double, 4>, 4>;

Square4 ToRows(const Matrix4d& matrix) {
    // The vectors v0 to v3 are the columns of the matrix, so v1.x lands in m[0][1]. Copied as rows
    // instead, they would give the transposed matrix and a wrong inverse.
    const Vector4d* columns[4] = {&matrix.v0, &matrix.v1, &matrix.v2, &matrix.v3};
    Square4 m{};
    for (int column = 0; column < 4; ++column) {
        m[0][column] = columns[column]->x;
        m[1][column] = columns[column]->y;
        m[2][column] = columns[column]->z;
        m[3][column] = columns[column]->w;
    }
    return m;
}

/// The determinant of the 3 x 3 matrix that is left without one row and one column.
double Minor(const Square4& m, int row, int column) {
    int rows[3], columns[3];
    // Collects the three row and column indices that remain; leaving out row 1, for example, gives
    // the rows 0, 2 and 3.
    for (int i = 0, r = 0, c = 0; i < 4; ++i) {
        if (i != row) rows[r++] = i;
        if (i != column) columns[c++] = i;
    }
    const auto at = [&](int r, int c) { return m[rows[r]][columns[c]]; };
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

/// By cofactors; the identity for a singular matrix.
Square4 Invert(const Square4& m) {
    // The sign alternates like a chessboard: the minor at (0, 1) is negated, the one at (1, 1) is
    // not.
    Square4 cofactors{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            cofactors[row][column] = ((row + column) % 2 ? -1 : 1) * Minor(m, row, column);
    double determinant = 0;
    // Expanding along the first row reuses the cofactors that were just computed.
    for (int column = 0; column < 4; ++column) determinant += m[0][column] * cofactors[0][column];
    Square4 inverse{};
    for (int i = 0; i < 4; ++i) inverse[i][i] = 1;
    // This return also keeps the division below from dividing by zero.
    if (determinant == 0) return inverse;
    // Row and column are swapped on purpose, because the inverse is the transpose of the cofactor
    // matrix divided by the determinant.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) inverse[row][column] = cofactors[column][row] / determinant;
    return inverse;
}

}  // namespace

std::vector<int> PlumaraTool::GetOperatorPluginIds(int toolId) {
    // Looking up with find, not with the index operator, keeps a query for an unknown tool from
    // adding an empty entry.
    const auto found = GetPluginsIdMap().find(toolId);
    return found == GetPluginsIdMap().end() ? std::vector<int>{} : found->second;
}

bool PlumaraTool::InitTool(BaseDocument* doc, BaseContainer& data, BaseThread* thread) {
    if (!DescriptionToolData::InitTool(doc, data, thread)) return false;
    // The entry has to be there before the next line, because GetSelectedOperator reads it. On
    // later initialisations try_emplace leaves the existing entry alone.
    GetPluginsIdMap().try_emplace(GetToolPluginId(), GetOperatorPluginIds());
    return GetSelectedOperator(doc) != nullptr;
}

int PlumaraTool::GetState(BaseDocument* doc) {
    return GetSelectedOperator(doc) ? CMD_ENABLED : 0;
}

BaseObject* PlumaraTool::GetSelectedOperatorNode(const BaseDocument* doc) const {
    BaseObject* active = doc ? doc->GetActiveObject() : nullptr;
    if (!active) return nullptr;
    // GetToolPluginId is not declared const, so this const method can call it only through the
    // cast.
    const auto found = GetPluginsIdMap().find(const_cast<PlumaraTool*>(this)->GetToolPluginId());
    if (found == GetPluginsIdMap().end()) return nullptr;
    return std::ranges::find(found->second, active->GetType()) != found->second.end() ? active : nullptr;
}

PlOperator* PlumaraTool::GetSelectedOperator(const BaseDocument* doc) const {
    return PlOperator::FromObject(GetSelectedOperatorNode(doc));
}

PlumaraTool::CursorPlace PlumaraTool::TakeCursor(bool hasOperator, BaseDraw* view, const BaseContainer& info) {
    if (!hasOperator) {
        DisplayInactiveStatusBarMessage();
        return CursorPlace::NoOperator;
    }
    if (info.GetId() == BFM_CURSORINFO_REMOVE) {
        UpdateActiveView(nullptr);
        StatusSetText("");
        return CursorPlace::Left;
    }
    UpdateActiveView(view);
    return CursorPlace::InView;
}

void PlumaraTool::MouseStatus(BaseDocument* doc, BaseDraw* view, int x, int y) {
    String text = String("Mouse (") + String::IntToString(x) + ", " + String::IntToString(y) + ") : ";
    C4DObjectList objects;
    Vector position;
    if (const BaseObject* object = GetTopmostObject(doc, view, x, y, objects, position))
        text += String("Object [") + object->GetName() + "] World (" + String::VectorToString(position) + ")";
    else
        text += "Mouse is not over any object";
    StatusSetText(text);
}

// The position is written only when an object is returned, so a caller must not read it after
// null. The object list is passed to the pick in either case.
BaseObject* PlumaraTool::GetTopmostObject(BaseDocument* doc, BaseDraw* view, int x, int y, C4DObjectList& objects,
                                          Vector& position) {
    Matrix4d projection;
    ViewportSelect::PickObject(view, doc, x, y, 1, &objects, &projection);
    if (objects.GetCount() == 0) return nullptr;
    // A depth of 1 is the far plane: nothing was in front of it.
    const double z = objects.GetZ(0);
    if (z == 1.0) return nullptr;
    position = GetWorldCoordinates(view, projection, x, y, z);
    return objects.GetObject(0);
}

Vector PlumaraTool::GetWorldCoordinates(const BaseDraw* view, const Matrix4d& projection, double x, double y,
                                        double z) {
    int left = 0, top = 0, right = 0, bottom = 0;
    view->GetFrame(&left, &top, &right, &bottom);
    // A frame without width or height would lead to a division by zero in the next step.
    if (left == right || top == bottom) return {};
    // Maps the pixel to the range -1 to 1 across the frame and flips y, which counts downwards in
    // pixels. In a frame from (0, 0) to (800, 600), the pixel (200, 150) becomes (-0.5, 0.5). The
    // depth is passed on unchanged.
    const double device[4] = {(x - left) / (right - left) * 2 - 1, -((y - top) / (bottom - top) * 2 - 1), z, 1};
    const Square4 inverse = Invert(ToRows(projection));
    double p[4] = {};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) p[row] += inverse[row][column] * device[column];
    constexpr double Largest = std::numeric_limits<double>::max();
    // The product is homogeneous, so its fourth part has to be divided out: (2, 4, 6, 2) becomes
    // the point (1, 2, 3). With a fourth part of zero there is no finite point, and the largest
    // double is used for each coordinate.
    const Vector camera = p[3] == 0 ? Vector(Largest, Largest, Largest) : Vector(p[0], p[1], p[2]) * (1 / p[3]);
    // The point is still in the camera's space here; the view's matrix takes it to world space.
    return view->GetMg() * camera;
}

String PlumaraTool::GetToolName() {
    const auto plugin = FindPlugin(GetToolPluginId(), PLUGINTYPE::TOOL);
    // The general name serves when no plug-in is found under the tool's id.
    return plugin ? plugin->name : String("Plumara Tool");
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
