#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string_view>
#include <tuple>
#include <vector>

#include "Platform/Host/Application/Commands.h"
#include "Platform/Host/Dialogs/DialogUser.h"
#include "Platform/Host/Documents/Animation.h"
#include "Platform/Host/Modeling/ObjLoader.h"
#include "Platform/Host/Objects/PolygonObject.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/HairObject.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/GroomRecorder.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/HairTemplate.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/SelectGroomDialog.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Interface/Menus.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GenerateStrandDataModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/GuidesFromMeshModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Generation/HairFromGuidesModifier.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsBase.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"
#include "Plugins/Maxon/C4D/Scene/Objects.h"
#include "Plumara/Private/Strands/StrandLoop.h"
#include "ShippedGrooms.h"
#include "Support/Foundation/TestPaths.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Hair/TestHair.h"
#include "Support/Plugin/GroomScene.h"
#include "Support/Plugin/PluginTest.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {
namespace {

using namespace Testing;
using Geometry::Vector3f;
using Testing::Evaluate;
/// A strand's place in the hair and its points, by its id.
struct Strand {
    std::size_t index;
    std::vector<Vector3f> points;
};
using Strands = std::map<Quorvel::Plumara::StrandId, Strand>;

/// A lumpy ball away from the origin, of quadrangles with triangles at the poles, its points written as an exporter
/// writes floats.
std::string MakeLumpyBall() {
    constexpr int Rings = 12, Segments = 20;
    std::ostringstream obj;
    obj.precision(7);
    obj << "v 13.7 -4.1 58.3\n";
    for (int ring = 1; ring < Rings; ++ring) {
        const double theta = std::numbers::pi * ring / Rings;
        for (int segment = 0; segment < Segments; ++segment) {
            const double phi = 2 * std::numbers::pi * segment / Segments;
            const double radius = 50 * (1 + 0.15 * std::sin(3 * theta) * std::cos(2 * phi));
            obj << "v " << 13.7 + radius * std::sin(theta) * std::cos(phi) << ' ' << -4.1 + radius * std::cos(theta)
                << ' ' << 8.3 + radius * std::sin(theta) * std::sin(phi) << '\n';
        }
    }
    obj << "v 13.7 -4.1 -41.7\n";
    const auto at = [](int ring, int segment) { return 2 + (ring - 1) * Segments + segment % Segments; };
    const int last = 2 + (Rings - 1) * Segments;
    for (int segment = 0; segment < Segments; ++segment) {
        obj << "f 1 " << at(1, segment + 1) << ' ' << at(1, segment) << '\n';
        for (int ring = 1; ring + 1 < Rings; ++ring)
            obj << "f " << at(ring, segment) << ' ' << at(ring, segment + 1) << ' ' << at(ring + 1, segment + 1) << ' '
                << at(ring + 1, segment) << '\n';
        obj << "f " << last << ' ' << at(Rings - 1, segment) << ' ' << at(Rings - 1, segment + 1) << '\n';
    }
    return obj.str();
}

/// A mesh of uneven triangles: a ball whose rings crowd into slivers at its equator beside wide faces and whose
/// segments crowd into many small faces on one side, and a long thin tail away from it, its faces turned outwards or,
/// as an exporter may leave them, inwards, so that strands grow through the tail and are pushed back and forth.
std::string MakeUnevenMesh(bool isTailInward) {
    std::vector<double> thetas, phis;
    for (int ring = 1; ring < 10; ++ring) thetas.push_back(std::numbers::pi * ring / 10);
    for (const double sliver : {-0.004, -0.002, 0.001, 0.003}) thetas.push_back(std::numbers::pi / 2 + sliver);
    std::ranges::sort(thetas);
    for (int segment = 0; segment < 14; ++segment) phis.push_back(2 * std::numbers::pi * segment / 14);
    for (int small = 1; small < 12; ++small) phis.push_back(0.4 * small / 12);
    std::ranges::sort(phis);

    std::ostringstream obj;
    obj.precision(7);
    const auto point = [&](double x, double y, double z) { obj << "v " << x << ' ' << y << ' ' << z << '\n'; };
    point(-6.2, 41.3, 3.9);
    for (const double theta : thetas)
        for (const double phi : phis) {
            const double radius = 40 * (1 + 0.1 * std::cos(2 * theta) * std::sin(3 * phi));
            point(-6.2 + radius * std::sin(theta) * std::cos(phi), 1.3 + radius * std::cos(theta),
                  3.9 + radius * std::sin(theta) * std::sin(phi));
        }
    point(-6.2, -38.7, 3.9);
    const int rings = std::ssize(thetas), segments = std::ssize(phis), last = 2 + rings * segments;
    const auto at = [&](int ring, int segment) { return 2 + ring * segments + segment % segments; };
    bool isInward = false;
    const auto triangle = [&](int a, int b, int c) {
        obj << "f " << a << ' ' << (isInward ? c : b) << ' ' << (isInward ? b : c) << '\n';
    };
    for (int segment = 0; segment < segments; ++segment) {
        triangle(1, at(0, segment + 1), at(0, segment));
        for (int ring = 0; ring + 1 < rings; ++ring) {
            triangle(at(ring, segment), at(ring, segment + 1), at(ring + 1, segment + 1));
            triangle(at(ring, segment), at(ring + 1, segment + 1), at(ring + 1, segment));
        }
        triangle(last, at(rings - 1, segment), at(rings - 1, segment + 1));
    }

    // The tail: a tube of radius 1.5 along X, 90 long in three lengths.
    constexpr int Around = 6, Along = 4;
    const int first = last + 1;
    for (int step = 0; step < Along; ++step)
        for (int side = 0; side < Around; ++side) {
            const double angle = 2 * std::numbers::pi * side / Around;
            point(38 + 30.0 * step, 1.3 + 1.5 * std::cos(angle), 3.9 + 1.5 * std::sin(angle));
        }
    isInward = isTailInward;
    const auto tube = [&](int step, int side) { return first + step * Around + side % Around; };
    for (int step = 0; step + 1 < Along; ++step)
        for (int side = 0; side < Around; ++side) {
            triangle(tube(step, side), tube(step + 1, side + 1), tube(step + 1, side));
            triangle(tube(step, side), tube(step, side + 1), tube(step + 1, side + 1));
        }
    return obj.str();
}

/// A bent, tilted sheet refined in a checkerboard: every other cell of an 8 x 8 grid is cut into four, and the coarse
/// cells between keep the corners of their finer neighbours halfway along their sides, as an exporter of refined meshes
/// writes them, in full digits. Half of the coarse cells are faces of up to eight corners, the other half fans of
/// triangles from their first corner, of which those along a side have no area.
std::string MakeRefinedSheet() {
    constexpr int Cells = 8;
    const auto place = [](int i, int j) {
        const double u = i / (2.0 * Cells), v = j / (2.0 * Cells);
        const double x = 90 * u - 45, y = 8 * std::sin(5 * u) * std::cos(4 * v), z = 90 * v - 45;
        const double tiltedY = y * std::cos(0.31) - z * std::sin(0.31),
                     tiltedZ = y * std::sin(0.31) + z * std::cos(0.31);
        return std::array{x * std::cos(0.47) + tiltedZ * std::sin(0.47) + 12.5, tiltedY - 3.25,
                          -x * std::sin(0.47) + tiltedZ * std::cos(0.47) + 7.75};
    };
    const auto isFine = [](int cellI, int cellJ) { return (cellI + cellJ) % 2 == 0; };
    const auto isCoarse = [&](int cellI, int cellJ) {
        return cellI >= 0 && cellJ >= 0 && cellI < Cells && cellJ < Cells && !isFine(cellI, cellJ);
    };
    // A point on the grid of half cells: halfway between its neighbours along a side of a coarse cell, else on the
    // sheet.
    const auto position = [&](int i, int j) {
        std::pair<int, int> from = {i, j}, to = {i, j};
        if (i % 2 == 1 && j % 2 == 0 && (isCoarse(i / 2, j / 2 - 1) || isCoarse(i / 2, j / 2)))
            from = {i - 1, j}, to = {i + 1, j};
        if (i % 2 == 0 && j % 2 == 1 && (isCoarse(i / 2 - 1, j / 2) || isCoarse(i / 2, j / 2)))
            from = {i, j - 1}, to = {i, j + 1};
        if (from == to) return place(i, j);
        const auto a = place(from.first, from.second), b = place(to.first, to.second);
        return std::array{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    };
    std::map<std::pair<int, int>, int> numbers;
    std::ostringstream points, faces;
    points.precision(17);
    const auto point = [&](int i, int j) {
        const auto [found, isNew] = numbers.try_emplace({i, j}, int(numbers.size()) + 1);
        if (isNew) {
            const auto at = position(i, j);
            points << "v " << at[0] << ' ' << at[1] << ' ' << at[2] << '\n';
        }
        return found->second;
    };
    for (int cellI = 0; cellI < Cells; ++cellI)
        for (int cellJ = 0; cellJ < Cells; ++cellJ) {
            const int i = 2 * cellI, j = 2 * cellJ;
            if (isFine(cellI, cellJ)) {
                for (int di = 0; di < 2; ++di)
                    for (int dj = 0; dj < 2; ++dj)
                        faces << "f " << point(i + di, j + dj) << ' ' << point(i + di + 1, j + dj) << ' '
                              << point(i + di + 1, j + dj + 1) << ' ' << point(i + di, j + dj + 1) << '\n';
                continue;
            }
            // Around the cell, with the middle of each side that a finer cell shares.
            const std::array<std::pair<int, int>, 4> ends = {{{i, j}, {i + 2, j}, {i + 2, j + 2}, {i, j + 2}}};
            const std::array<std::pair<int, int>, 4> neighbours = {
                {{cellI, cellJ - 1}, {cellI + 1, cellJ}, {cellI, cellJ + 1}, {cellI - 1, cellJ}}};
            std::vector<int> around;
            for (int side = 0; side < 4; ++side) {
                const auto [fromI, fromJ] = ends[side];
                const auto [toI, toJ] = ends[(side + 1) % 4];
                around.push_back(point(fromI, fromJ));
                const auto [nextI, nextJ] = neighbours[side];
                if (nextI >= 0 && nextJ >= 0 && nextI < Cells && nextJ < Cells)
                    around.push_back(point((fromI + toI) / 2, (fromJ + toJ) / 2));
            }
            if (cellI % 2 == 0) {
                faces << 'f';
                for (const int corner : around) faces << ' ' << corner;
                faces << '\n';
            } else {
                for (std::size_t k = 1; k + 1 < around.size(); ++k)
                    faces << "f " << around[0] << ' ' << around[k] << ' ' << around[k + 1] << '\n';
            }
        }
    return points.str() + faces.str();
}

/// A bumpy sheet 90 units across about its origin whose cells have a corner halfway along the side they share with the
/// next row, which that row leaves as a T: half of the cells are fans of triangles from their first corner, of which
/// the one along that side has no area but for rounding, the other half quads with that corner along a side beside a
/// triangle. In full digits, so that the corner halfway is the one of the file.
std::string MakeSheetWithFlatFaces() {
    constexpr int Cells = 40;
    const auto place = [](int i, int j) {
        const double x = double(i) / Cells - 0.5, z = double(j) / Cells - 0.5;
        return std::array{90 * x, 9 * std::sin(7 * x) * std::cos(5 * z), 90 * z};
    };
    std::ostringstream points, faces;
    points.precision(17);
    for (int j = 0; j <= Cells; ++j)
        for (int i = 0; i <= Cells; ++i) {
            const auto at = place(i, j);
            points << "v " << at[0] << ' ' << at[1] << ' ' << at[2] << '\n';
        }
    const auto at = [](int i, int j) { return 1 + j * (Cells + 1) + i; };
    int middle = at(Cells, Cells);
    for (int j = 0; j < Cells; ++j)
        for (int i = 0; i < Cells; ++i) {
            const auto from = place(i, j), to = place(i + 1, j);
            points << "v " << (from[0] + to[0]) / 2 << ' ' << (from[1] + to[1]) / 2 << ' ' << (from[2] + to[2]) / 2
                   << '\n';
            const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1), m = ++middle;
            if ((i + j) % 2 == 0)
                faces << "f " << a << ' ' << m << ' ' << b << "\nf " << a << ' ' << b << ' ' << c << "\nf " << a << ' '
                      << c << ' ' << d << '\n';
            else
                faces << "f " << a << ' ' << m << ' ' << b << ' ' << c << "\nf " << a << ' ' << c << ' ' << d << '\n';
        }
    return points.str() + faces.str();
}

/// A bent sheet whose columns narrow steadily from 12 units wide to a few thousandths, so that its faces grade from
/// wide triangles to slivers, cut along diagonals that turn from cell to cell. Its faces look down, so that strands
/// hang from it: facing up, Gravity folds every strand of a long groom back through it, and Push Away carries them
/// across, which rounding turns at another scale as docs/grooms.md says.
std::string MakeGradedSheet() {
    std::vector<double> columns = {0};
    for (double width = 12; width > 0.004; width *= 0.82) columns.push_back(columns.back() + width);
    constexpr int Rows = 16;
    std::ostringstream obj;
    obj.precision(7);
    for (int row = 0; row <= Rows; ++row)
        for (const double column : columns) {
            const double x = column - 30, z = 5.0 * row - 40;
            obj << "v " << x + 7.3 << ' ' << 6 * std::sin(0.05 * x) * std::cos(0.07 * z) - 2.1 << ' ' << z + 4.4
                << '\n';
        }
    const int count = std::ssize(columns);
    const auto at = [&](int row, int column) { return 1 + row * count + column; };
    const auto triangle = [&](int a, int b, int c) { obj << "f " << a << ' ' << c << ' ' << b << '\n'; };
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column + 1 < count; ++column) {
            const int a = at(row, column), b = at(row + 1, column), c = at(row + 1, column + 1),
                      d = at(row, column + 1);
            if ((row + column) % 2 == 0) {
                triangle(a, b, c);
                triangle(a, c, d);
            } else {
                triangle(a, b, d);
                triangle(b, c, d);
            }
        }
    return obj.str();
}

/// A lumpy, bent body standing on Y, of quadrangles, with a seam: the first column of every ring is written again at
/// its end, as an exporter of texture coordinates leaves it, and each pole is one point per column. Its faces look in,
/// or out.
std::string MakeSeamedBody(bool isFacingOut) {
    constexpr int Rings = 24, Segments = 32;
    std::ostringstream obj;
    obj.precision(7);
    for (int ring = 0; ring <= Rings; ++ring) {
        const double t = static_cast<double>(ring) / Rings, theta = std::numbers::pi * t;
        const double profile = std::sin(theta) * (1 + 0.3 * std::sin(3 * theta));
        for (int segment = 0; segment <= Segments; ++segment) {
            const double phi = 2 * std::numbers::pi * (segment % Segments) / Segments;
            const double radius = 12 * profile * (1 + 0.12 * std::cos(2 * phi) * std::sin(5 * theta));
            obj << "v " << 2.5 + radius * std::cos(phi) << ' ' << 1.25 + 60 * t - 30 + 3 * std::sin(2 * theta) << ' '
                << -0.75 + radius * std::sin(phi) << '\n';
        }
    }
    const auto at = [](int ring, int segment) { return 1 + ring * (Segments + 1) + segment; };
    for (int ring = 0; ring < Rings; ++ring)
        for (int segment = 0; segment < Segments; ++segment) {
            const int a = at(ring, segment), b = at(ring, segment + 1), c = at(ring + 1, segment + 1),
                      d = at(ring + 1, segment);
            if (isFacingOut)
                obj << "f " << a << ' ' << d << ' ' << c << ' ' << b << '\n';
            else
                obj << "f " << a << ' ' << b << ' ' << c << ' ' << d << '\n';
        }
    return obj.str();
}

/// A ground of square quads facing up, as a plane primitive is: its faces all of one size, so that their running shares
/// of the roots come to whole numbers.
std::string MakeGround() {
    constexpr int Segments = 20;
    std::ostringstream obj;
    for (int row = 0; row <= Segments; ++row)
        for (int column = 0; column <= Segments; ++column)
            obj << "v " << 10 * column - 100 << " 0 " << 100 - 10 * row << '\n';
    const auto at = [](int row, int column) { return 1 + row * (Segments + 1) + column; };
    for (int row = 0; row < Segments; ++row)
        for (int column = 0; column < Segments; ++column)
            obj << "f " << at(row, column) << ' ' << at(row, column + 1) << ' ' << at(row + 1, column + 1) << ' '
                << at(row + 1, column) << '\n';
    return obj.str();
}

/// A wire: a tube of radius 0.6 along X, 120 long and some 50 from the origin, in sections of one to five units, so
/// that its guides leave it every way and a strand's nearest guides lean far apart.
std::string MakeWire() {
    constexpr int Around = 8, Sections = 39;
    std::ostringstream obj;
    obj.precision(7);
    double x = -50;
    for (int section = 0; section <= Sections; ++section) {
        for (int side = 0; side < Around; ++side) {
            const double angle = 2 * std::numbers::pi * side / Around;
            obj << "v " << x << ' ' << 3.1 + 0.6 * std::cos(angle) << ' ' << -2.3 + 0.6 * std::sin(angle) << '\n';
        }
        x += 1 + (section * 7 % 5);
    }
    const auto at = [](int section, int side) { return 1 + section * Around + side % Around; };
    for (int section = 0; section < Sections; ++section)
        for (int side = 0; side < Around; ++side)
            obj << "f " << at(section, side) << ' ' << at(section + 1, side + 1) << ' ' << at(section + 1, side)
                << "\nf " << at(section, side) << ' ' << at(section, side + 1) << ' ' << at(section + 1, side + 1)
                << '\n';
    return obj.str();
}

/// A thin slab, 60 across and 0.1 thick, of columns and rows one to five units wide, tilted about a slanting axis and
/// some 40 from the origin, whose top rises by 6e-7 across it: its two faces run against each other to 1e-8 radians,
/// less than the rounding of its points, and a root on either face takes guides from the other as well.
std::string MakeThinSlab() {
    constexpr int Segments = 20;
    std::vector<double> steps = {0};
    for (int step = 0; step < Segments; ++step) steps.push_back(steps.back() + 1 + (step * 7 % 5));
    const double total = steps.back();
    for (double& step : steps) step = 60 * step / total - 30;
    // A turn of 0.3 about (1, 0, 2) over the root of 5, and a move out.
    const double c = std::cos(0.3), s = std::sin(0.3), x = 1 / std::sqrt(5.0), z = 2 / std::sqrt(5.0);
    const double turn[3][3] = {{c + x * x * (1 - c), -z * s, x * z * (1 - c)},
                               {z * s, c, -x * s},
                               {x * z * (1 - c), x * s, c + z * z * (1 - c)}};
    const double out[3] = {31, -17, 23};
    std::ostringstream obj;
    obj.precision(17);
    for (const double y : {0.05, -0.05})
        for (const double across : steps)
            for (const double along : steps) {
                const double point[3] = {along, y > 0 ? y + 1e-8 * (along + 30) : y, across};
                obj << 'v';
                for (int row = 0; row < 3; ++row)
                    obj << ' '
                        << turn[row][0] * point[0] + turn[row][1] * point[1] + turn[row][2] * point[2] + out[row];
                obj << '\n';
            }
    const auto at = [](int side, int row, int column) {
        return 1 + side * (Segments + 1) * (Segments + 1) + row * (Segments + 1) + column;
    };
    for (int row = 0; row < Segments; ++row)
        for (int column = 0; column < Segments; ++column) {
            obj << "f " << at(0, row, column) << ' ' << at(0, row + 1, column) << ' ' << at(0, row + 1, column + 1)
                << ' ' << at(0, row, column + 1) << '\n';
            obj << "f " << at(1, row, column) << ' ' << at(1, row, column + 1) << ' ' << at(1, row + 1, column + 1)
                << ' ' << at(1, row + 1, column) << '\n';
        }
    // The rims, facing out.
    for (int step = 0; step < Segments; ++step) {
        const int last = Segments;
        obj << "f " << at(0, 0, step) << ' ' << at(0, 0, step + 1) << ' ' << at(1, 0, step + 1) << ' ' << at(1, 0, step)
            << '\n';
        obj << "f " << at(0, last, step + 1) << ' ' << at(0, last, step) << ' ' << at(1, last, step) << ' '
            << at(1, last, step + 1) << '\n';
        obj << "f " << at(0, step + 1, 0) << ' ' << at(0, step, 0) << ' ' << at(1, step, 0) << ' ' << at(1, step + 1, 0)
            << '\n';
        obj << "f " << at(0, step, last) << ' ' << at(0, step + 1, last) << ' ' << at(1, step + 1, last) << ' '
            << at(1, step, last) << '\n';
    }
    return obj.str();
}

/// A washer-shaped ring about Y, of quadrangles: its top and bottom are flat annuli, many faces in one plane, and its
/// outer and inner walls upright, as a modeller's torus of square section is.
std::string MakeFlatTorus() {
    constexpr int Around = 40;
    // The section, corner to corner: out along the top, down the outer wall, in along the bottom, up the inner wall.
    std::vector<std::pair<double, double>> section;
    for (int step = 0; step < 4; ++step) section.emplace_back(30 + 5.0 * step, 6);
    for (int step = 0; step < 3; ++step) section.emplace_back(50, 6 - 4.0 * step);
    for (int step = 0; step < 4; ++step) section.emplace_back(50 - 5.0 * step, -6);
    for (int step = 0; step < 3; ++step) section.emplace_back(30, -6 + 4.0 * step);
    std::ostringstream obj;
    obj.precision(7);
    for (int around = 0; around < Around; ++around) {
        const double phi = 2 * std::numbers::pi * around / Around;
        for (const auto& [radius, height] : section)
            obj << "v " << 4.2 + radius * std::cos(phi) << ' ' << -1.7 + height << ' ' << 9.1 + radius * std::sin(phi)
                << '\n';
    }
    const int count = std::ssize(section);
    const auto at = [&](int around, int corner) { return 1 + (around % Around) * count + corner % count; };
    for (int around = 0; around < Around; ++around)
        for (int corner = 0; corner < count; ++corner)
            obj << "f " << at(around, corner) << ' ' << at(around + 1, corner) << ' ' << at(around + 1, corner + 1)
                << ' ' << at(around, corner + 1) << '\n';
    return obj.str();
}

/// A bumpy sheet of faces of four to eight corners, none of them flat and some concave: blocks of two by two cells
/// each one octagon, an L of three cells beside a quadrangle, a pentagon beside a heptagon, or two hexagons.
std::string MakeNgonSheet() {
    constexpr int Blocks = 10, Points = 2 * Blocks + 1;
    std::ostringstream obj;
    obj.precision(7);
    for (int j = 0; j < Points; ++j)
        for (int i = 0; i < Points; ++i) {
            const double x = 4.5 * i - 45, z = 4.5 * j - 45;
            obj << "v " << x + 3.3 << ' ' << 7 * std::sin(0.09 * x) * std::cos(0.11 * z) + 1.5 * std::sin(1.7 * i * j)
                << ' ' << z - 6.1 << '\n';
        }
    const auto face = [&](int i, int j, std::initializer_list<std::pair<int, int>> corners) {
        obj << 'f';
        for (const auto& [di, dj] : corners) obj << ' ' << 1 + (j + dj) * Points + i + di;
        obj << '\n';
    };
    for (int bj = 0; bj < Blocks; ++bj)
        for (int bi = 0; bi < Blocks; ++bi) {
            const int i = 2 * bi, j = 2 * bj;
            switch ((bi + 2 * bj) % 4) {
                case 0: face(i, j, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}); break;
                case 1:
                    face(i, j, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}});
                    face(i, j, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
                    break;
                case 2:
                    face(i, j, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}});
                    face(i, j, {{0, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}});
                    break;
                default:
                    face(i, j, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}});
                    face(i, j, {{0, 1}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {0, 2}});
            }
        }
    return obj.str();
}

/// A lumpy ball of quadrangles with triangles at its poles, every third face turned inwards, as faces of mixed facing
/// come from an exporter.
std::string MakeMixedBall() {
    constexpr int Rings = 14, Segments = 24;
    constexpr double cx = 13.7, cy = -4.1, cz = 8.3;
    std::ostringstream obj;
    obj.precision(7);
    obj << "v " << cx << ' ' << cy + 50 << ' ' << cz << '\n';
    for (int ring = 1; ring < Rings; ++ring) {
        const double theta = std::numbers::pi * ring / Rings;
        for (int segment = 0; segment < Segments; ++segment) {
            const double phi = 2 * std::numbers::pi * segment / Segments;
            const double radius = 50 * (1 + 0.12 * std::sin(3 * theta) * std::cos(2 * phi));
            obj << "v " << cx + radius * std::sin(theta) * std::cos(phi) << ' ' << cy + radius * std::cos(theta) << ' '
                << cz + radius * std::sin(theta) * std::sin(phi) << '\n';
        }
    }
    obj << "v " << cx << ' ' << cy - 50 << ' ' << cz << '\n';
    const auto at = [](int ring, int segment) { return 2 + (ring - 1) * Segments + segment % Segments; };
    const int last = 2 + (Rings - 1) * Segments;
    int faces = 0;
    const auto face = [&](std::vector<int> corners) {
        if (++faces % 3 == 0) std::ranges::reverse(corners);
        obj << 'f';
        for (const int corner : corners) obj << ' ' << corner;
        obj << '\n';
    };
    for (int segment = 0; segment < Segments; ++segment) {
        face({1, at(1, segment + 1), at(1, segment)});
        for (int ring = 1; ring + 1 < Rings; ++ring)
            face({at(ring, segment), at(ring, segment + 1), at(ring + 1, segment + 1), at(ring + 1, segment)});
        face({last, at(Rings - 1, segment), at(Rings - 1, segment + 1)});
    }
    return obj.str();
}

/// A lumpy cube blown up into a ball, six patches of quadrangles: the seams among the first four share their points,
/// as a welded mesh has them, and the last two patches keep copies of their own along their sides.
std::string MakePatchedBall() {
    constexpr int Cells = 9;
    std::ostringstream points, faces;
    points.precision(7);
    std::map<std::string, int> welded;
    int count = 0;
    for (int patch = 0; patch < 6; ++patch) {
        const int axis = patch % 3;
        const double side = patch < 3 ? 1 : -1;
        std::vector<int> numbers;
        for (int j = 0; j <= Cells; ++j)
            for (int i = 0; i <= Cells; ++i) {
                double cube[3];
                cube[axis] = side;
                cube[(axis + 1) % 3] = side * (2.0 * i / Cells - 1);
                cube[(axis + 2) % 3] = 2.0 * j / Cells - 1;
                const double length = std::sqrt(cube[0] * cube[0] + cube[1] * cube[1] + cube[2] * cube[2]);
                const double radius = 45 * (1 + 0.1 * std::sin(2 * cube[0]) * std::cos(3 * cube[1]));
                std::ostringstream text;
                text.precision(7);
                text << -2.6 + radius * cube[0] / length << ' ' << 5.4 + radius * cube[1] / length << ' '
                     << 1.9 + radius * cube[2] / length;
                const bool isOnSide = i == 0 || j == 0 || i == Cells || j == Cells;
                int number = 0;
                if (isOnSide && patch < 4) {
                    const auto [found, isNew] = welded.try_emplace(text.str(), count + 1);
                    number = found->second;
                    if (!isNew) {
                        numbers.push_back(number);
                        continue;
                    }
                }
                number = ++count;
                points << "v " << text.str() << '\n';
                numbers.push_back(number);
            }
        const auto at = [&](int i, int j) { return numbers[j * (Cells + 1) + i]; };
        for (int j = 0; j < Cells; ++j)
            for (int i = 0; i < Cells; ++i)
                faces << "f " << at(i, j) << ' ' << at(i, j + 1) << ' ' << at(i + 1, j + 1) << ' ' << at(i + 1, j)
                      << '\n';
    }
    return points.str() + faces.str();
}

/// A body with a finger: an egg of radius 20 and, sunk into it, a tube of radius 1 and 45 long with a rounded tip, as a
/// separate shell, so that its hair stands on a part a twentieth as thick as the body.
std::string MakeFingeredBody() {
    std::ostringstream obj;
    obj.precision(7);
    int count = 0;
    const auto point = [&](double x, double y, double z) {
        obj << "v " << x << ' ' << y << ' ' << z << '\n';
        return ++count;
    };
    const auto shell = [&](int rings, int segments, auto&& place) {
        const int top = point(place(0.0, 0.0)[0], place(0.0, 0.0)[1], place(0.0, 0.0)[2]);
        const int first = count + 1;
        for (int ring = 1; ring < rings; ++ring)
            for (int segment = 0; segment < segments; ++segment) {
                const auto at = place(double(ring) / rings, double(segment) / segments);
                point(at[0], at[1], at[2]);
            }
        const int bottom = point(place(1.0, 0.0)[0], place(1.0, 0.0)[1], place(1.0, 0.0)[2]);
        const auto at = [&](int ring, int segment) { return first + (ring - 1) * segments + segment % segments; };
        for (int segment = 0; segment < segments; ++segment) {
            obj << "f " << top << ' ' << at(1, segment + 1) << ' ' << at(1, segment) << '\n';
            for (int ring = 1; ring + 1 < rings; ++ring)
                obj << "f " << at(ring, segment) << ' ' << at(ring, segment + 1) << ' ' << at(ring + 1, segment + 1)
                    << ' ' << at(ring + 1, segment) << '\n';
            obj << "f " << bottom << ' ' << at(rings - 1, segment) << ' ' << at(rings - 1, segment + 1) << '\n';
        }
    };
    // The egg about Y; t runs from top to bottom.
    shell(16, 24, [](double t, double s) {
        const double theta = std::numbers::pi * t, phi = 2 * std::numbers::pi * s;
        const double radius = 20 * (1 + 0.15 * std::cos(theta));
        return std::array{1.3 + radius * std::sin(theta) * std::cos(phi), 2.2 + 26 * std::cos(theta),
                          -0.4 + radius * std::sin(theta) * std::sin(phi)};
    });
    // The finger along X, from inside the egg out to its tip: rounded at the tip, open-ended stub at the root.
    shell(24, 8, [](double t, double s) {
        const double phi = 2 * std::numbers::pi * s;
        double x = 0, radius = 1;
        if (t < 0.125) {
            const double angle = std::numbers::pi / 2 * (t / 0.125);
            x = 60 + std::cos(angle) * 1, radius = std::sin(angle);
        } else {
            x = 60 - 45 * (t - 0.125) / 0.875;
        }
        return std::array{1.3 + x, 2.2 + radius * std::cos(phi), -0.4 + radius * std::sin(phi)};
    });
    return obj.str();
}

/// A body of revolution whose rings are exactly mirrored in X and in Z, so that many of its edges are exactly as long
/// as each other and the corners of each ring lie on a common circle, with fans of triangles at its poles, in lengths
/// that floats hold exactly.
std::string MakeSymmetricBody() {
    constexpr int Rings = 16, Quarter = 6, Segments = 4 * Quarter;
    std::vector<std::pair<double, double>> around;
    for (int segment = 0; segment < Quarter; ++segment) {
        const double phi = std::numbers::pi / 2 * segment / Quarter;
        around.emplace_back(std::cos(phi), std::sin(phi));
    }
    for (int segment = 0; segment < Quarter; ++segment)
        around.emplace_back(-around[segment].second, around[segment].first);
    for (int segment = 0; segment < 2 * Quarter; ++segment)
        around.emplace_back(-around[segment].first, -around[segment].second);
    std::ostringstream obj;
    obj.precision(7);
    obj << "v 0 40 0\n";
    for (int ring = 1; ring < Rings; ++ring) {
        const double theta = std::numbers::pi * ring / Rings;
        const double radius = 32 * std::sin(theta) * (1 + 0.2 * std::cos(theta)), height = 40 * std::cos(theta);
        for (const auto& [c, s] : around) obj << "v " << radius * c << ' ' << height << ' ' << radius * s << '\n';
    }
    obj << "v 0 -40 0\n";
    const auto at = [](int ring, int segment) { return 2 + (ring - 1) * Segments + segment % Segments; };
    const int last = 2 + (Rings - 1) * Segments;
    for (int segment = 0; segment < Segments; ++segment) {
        obj << "f 1 " << at(1, segment + 1) << ' ' << at(1, segment) << '\n';
        for (int ring = 1; ring + 1 < Rings; ++ring)
            obj << "f " << at(ring, segment) << ' ' << at(ring, segment + 1) << ' ' << at(ring + 1, segment + 1) << ' '
                << at(ring + 1, segment) << '\n';
        obj << "f " << last << ' ' << at(Rings - 1, segment) << ' ' << at(Rings - 1, segment + 1) << '\n';
    }
    return obj.str();
}

/// A block about the origin, 24 wide and 12 tall, each side of 12 by 12 faces: squares of side 2 above and below and
/// rectangles 2 by 1 around, so that many edges are exactly as long as each other, and its points on whole numbers.
std::string MakeBlock() {
    constexpr int Cells = 12;
    std::ostringstream points, faces;
    std::map<std::array<int, 3>, int> numbers;
    const auto point = [&](std::array<int, 3> at) {
        const auto [found, isNew] = numbers.try_emplace(at, int(numbers.size()) + 1);
        if (isNew) points << "v " << 2 * at[0] - Cells << ' ' << at[1] - Cells / 2 << ' ' << 2 * at[2] - Cells << '\n';
        return found->second;
    };
    // Six sides, each of Cells x Cells rectangles facing out; the block is half as tall as it is wide.
    for (int axis = 0; axis < 3; ++axis)
        for (const int side : {0, 1}) {
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            for (int i = 0; i < Cells; ++i)
                for (int j = 0; j < Cells; ++j) {
                    std::array<std::array<int, 3>, 4> corners;
                    const int offsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    for (int k = 0; k < 4; ++k) {
                        corners[k][axis] = side * Cells;
                        corners[k][a] = i + offsets[k][0];
                        corners[k][b] = j + offsets[k][1];
                    }
                    if (side == 0) std::swap(corners[1], corners[3]);
                    faces << "f " << point(corners[0]) << ' ' << point(corners[1]) << ' ' << point(corners[2]) << ' '
                          << point(corners[3]) << '\n';
                }
        }
    return points.str() + faces.str();
}

/// The file with its points scaled in double and written in full, as a faithful copy at that scale would be.
std::string ScaleObj(const std::string& obj, double scale) {
    std::istringstream in(obj);
    std::ostringstream out;
    out.precision(17);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("v ", 0) != 0) {
            out << line << '\n';
            continue;
        }
        std::istringstream point(line.substr(2));
        double x = 0, y = 0, z = 0;
        point >> x >> y >> z;
        out << "v " << x * scale << ' ' << y * scale << ' ' << z * scale << '\n';
    }
    return out.str();
}

/// The file with its points scaled and written in single precision, as an exporter of floats writes them at that size.
std::string ScaleObjInFloats(const std::string& obj, double scale) {
    std::istringstream in(ScaleObj(obj, scale));
    std::ostringstream out;
    out.precision(9);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("v ", 0) != 0) {
            out << line << '\n';
            continue;
        }
        std::istringstream point(line.substr(2));
        double x = 0, y = 0, z = 0;
        point >> x >> y >> z;
        out << "v " << static_cast<float>(x) << ' ' << static_cast<float>(y) << ' ' << static_cast<float>(z) << '\n';
    }
    return out.str();
}

/// A grid of 10 by 10 unit quads about the origin, facing up, with texture coordinates: its faces all of one size in
/// the scene and in texture space, as a plane primitive's are.
std::string MakeTexturedGrid() {
    constexpr int Segments = 10;
    std::ostringstream obj;
    for (int row = 0; row <= Segments; ++row)
        for (int column = 0; column <= Segments; ++column) obj << "v " << column - 5 << " 0 " << 5 - row << '\n';
    for (int row = 0; row <= Segments; ++row)
        for (int column = 0; column <= Segments; ++column) obj << "vt " << column * 0.1 << ' ' << row * 0.1 << '\n';
    const auto at = [](int row, int column) { return 1 + row * (Segments + 1) + column; };
    for (int row = 0; row < Segments; ++row)
        for (int column = 0; column < Segments; ++column) {
            obj << 'f';
            for (const int corner :
                 {at(row, column), at(row, column + 1), at(row + 1, column + 1), at(row + 1, column)})
                obj << ' ' << corner << '/' << corner;
            obj << '\n';
        }
    return obj.str();
}

/// The grid with the cells of its left half cut into two by two: faces of two sizes, one four times the other, in the
/// scene and in texture space.
std::string MakeRefinedTexturedGrid() {
    constexpr int Segments = 20;
    std::ostringstream obj;
    for (int row = 0; row <= Segments; ++row)
        for (int column = 0; column <= Segments; ++column)
            obj << "v " << column * 0.5 - 5 << " 0 " << 5 - row * 0.5 << '\n';
    for (int row = 0; row <= Segments; ++row)
        for (int column = 0; column <= Segments; ++column) obj << "vt " << column * 0.05 << ' ' << row * 0.05 << '\n';
    const auto at = [](int row, int column) { return 1 + row * (Segments + 1) + column; };
    for (int row = 0; row < Segments; row += 2)
        for (int column = 0; column < Segments; column += 2) {
            const int step = column < Segments / 2 ? 1 : 2;
            for (int r = row; r < row + 2; r += step)
                for (int c = column; c < column + 2; c += step) {
                    obj << 'f';
                    for (const int corner : {at(r, c), at(r, c + step), at(r + step, c + step), at(r + step, c)})
                        obj << ' ' << corner << '/' << corner;
                    obj << '\n';
                }
        }
    return obj.str();
}

/// A flat sheet in the plane y = 0: columns and rows of uneven width, a few of them slivers beside faces a
/// thousand times their width, quads and pairs of triangles, and a long thin strip out from one side. Its corners are
/// moved in the plane by up to `jitter`: a little keeps every face the way up, 0.3 folds some slivers over their
/// neighbours, so that faces that face down lie on faces that face up.
std::string MakeFlatSheet(double jitter) {
    std::ostringstream obj;
    obj.precision(17);
    const std::vector<double> xs = {-50, -41, -40.96, -30, -17.5, -17.2, -3, 0, 0.07, 11, 24, 24.01, 37, 50};
    const std::vector<double> zs = {-45, -31, -30.9, -12, -11.97, 2, 18, 18.3, 33, 45};
    int count = 0;
    const auto point = [&](double x, double z) {
        obj << "v " << x << " 0 " << z << '\n';
        return ++count;
    };
    std::vector<std::vector<int>> at(xs.size(), std::vector<int>(zs.size()));
    for (std::size_t i = 0; i < xs.size(); ++i)
        for (std::size_t j = 0; j < zs.size(); ++j)
            at[i][j] = point(xs[i] + jitter * std::sin(1.3 * i * j), zs[j] + jitter * std::cos(0.7 * i + j));
    for (std::size_t i = 0; i + 1 < xs.size(); ++i)
        for (std::size_t j = 0; j + 1 < zs.size(); ++j)
            if ((i + j) % 3 == 0)
                obj << "f " << at[i][j] << ' ' << at[i][j + 1] << ' ' << at[i + 1][j + 1] << ' ' << at[i + 1][j]
                    << '\n';
            else
                obj << "f " << at[i][j] << ' ' << at[i][j + 1] << ' ' << at[i + 1][j + 1] << '\n'
                    << "f " << at[i][j] << ' ' << at[i + 1][j + 1] << ' ' << at[i + 1][j] << '\n';
    int last0 = at.back()[4], last1 = at.back()[5];
    for (int section = 1; section <= 40; ++section) {
        const double x = 50 + 2.5 * section + 0.4 * std::sin(section);
        const int a = point(x, zs[4] + 0.01 * section), b = point(x, zs[4] + 0.6);
        obj << "f " << last0 << ' ' << last1 << ' ' << b << ' ' << a << '\n';
        last0 = a, last1 = b;
    }
    return obj.str();
}

/// A groom of guides from a mesh and hair from them, each by its distribution.
void WriteGridGroom(const std::filesystem::path& groom, const char* guides, const char* hair) {
    std::ofstream(groom) << "<?xml version=\"1.0\"?>\n<Groom name=\"OnAGrid\" title=\"On A Grid\">\n"
                         << "<Thumbnail>iVBORw0K</Thumbnail>\n<Stack>\n<Sphere optional=\"true\" radius=\"50\" />\n"
                         << "<GuidesFromMesh distribution=\"" << guides
                         << "\" count=\"30\" length=\"2\" pointCount=\"5\" />\n"
                         << "<HairFromGuides distribution=\"" << hair
                         << "\" renderCount=\"3000\" />\n</Stack>\n</Groom>\n";
}

/// Imported meshes, of the shared samples and of our own, each grown on by every shipped groom.
class ImportedGrooms : public PluginTest {
protected:
    /// Grows a groom at `scale` on the mesh of `obj`, scaled by `matrixScale`, and takes both away again. The strands
    /// are in world space: the hair object follows its mesh. With a placement, the mesh stands there instead, and the
    /// strands are left in the hair's space.
    Strands Grow(const std::filesystem::path& groom, const std::string& obj, double scale, double matrixScale,
                 const Matrix* placement = nullptr) {
        const std::filesystem::path file = std::filesystem::path(folder_.Path()) / "mesh.obj";
        std::ofstream(file) << obj;
        String error;
        std::unique_ptr<PolygonObject> imported = Host::ImportObj(Filename(file.string()), &error);
        EXPECT_TRUE(imported) << error;
        if (!imported) return {};
        imported->SetRelScale(Vector(matrixScale));
        if (placement) imported->SetMl(*placement);
        BaseObject* mesh = Doc().InsertObject(std::move(imported));
        EXPECT_TRUE(CreateGroom(Filename(groom.string()), &Doc(), {mesh}, scale, 1));
        if (showsEveryStrand_)
            if (BaseObject* fromGuides = FindFirstObjectByType(&Doc(), PluginId::HairFromGuidesModifier))
                SetNodeFloat(fromGuides, HairFromGuidesModifier::ViewportFraction, 1.0);
        Evaluate();
        Strands strands;
        BaseObject* hair = Doc().GetActiveObject();
        if (const auto published = GetPublishedHair(hair)) {
            const Matrix toWorld = placement ? Matrix() : hair->GetMg();
            StrandPoints points = GetAllStrands(*published);
            const std::vector<Quorvel::Plumara::StrandId> ids = published->GetStrandIds();
            for (std::size_t strand = 0; strand < points.size(); ++strand) {
                for (Vector3f& point : points[strand]) point = GetCommonValue(toWorld * GetHostValue(point));
                strands[ids.at(strand)] = {strand, std::move(points[strand])};
            }
        }
        Doc().DoUndo();
        const std::unique_ptr<BaseObject> removed = mesh->Remove();
        return strands;
    }

    /// Expects the groom grown on the mesh of `obj` at each scale, by its points and by its matrix, to be the groom at
    /// size 1 scaled, of more than `least` strands.
    void ExpectGrownAlikeAtAnyScale(const std::filesystem::path& groom, const std::string& obj, std::size_t least);

    /// Expects the groom grown on a copy of `obj` that holds its points in single precision at each scale to be the
    /// groom at size 1 scaled.
    void ExpectGrownAlikeInFloats(const std::filesystem::path& groom, const std::string& obj);

    /// The groom with a tenth of its render hair and of its side strands, which still gives each mesh a hundred
    /// thousand candidate roots to thin, and grows quickly enough for nine scales on every mesh.
    std::filesystem::path WriteLeanGroom(const std::filesystem::path& groom) const {
        return Plumara::WriteLeanGroom(groom, folder_.Path());
    }

    /// Whether `Grow` shows every strand that the groom renders, not its viewport share.
    bool showsEveryStrand_ = false;
};

/// How many strands of `whole` are missing at the scale, how many stray from their points scaled by more than `bound`
/// of the groom's size, and how many have another place in the hair; of those strands only that `isCounted`, if given.
std::tuple<int, int, int> CountStrays(const Strands& whole, const Strands& scaled, double scale, double bound = 1e-4,
                                      const std::function<bool(const Strand&)>& isCounted = {}) {
    Geometry::Box3f bounds;
    for (const auto& [id, strand] : whole)
        for (const Vector3f& point : strand.points) bounds += point;
    const double reach = bound * scale * bounds.dim().length();
    int missing = 0, moved = 0, reordered = 0;
    for (const auto& [id, strand] : whole) {
        if (isCounted && !isCounted(strand)) continue;
        const auto found = scaled.find(id);
        if (found == scaled.end()) {
            ++missing;
            continue;
        }
        const std::vector<Vector3f>& points = found->second.points;
        bool isStray = points.size() != strand.points.size();
        for (std::size_t point = 0; !isStray && point < points.size(); ++point)
            isStray = !(Distance(Geometry::Vector3d(points[point]), Geometry::Vector3d(strand.points[point]) * scale) <=
                        reach);
        moved += isStray;
        reordered += found->second.index != strand.index;
    }
    return {missing, moved, reordered};
}

void ImportedGrooms::ExpectGrownAlikeAtAnyScale(const std::filesystem::path& groom, const std::string& obj,
                                                std::size_t least) {
    const Strands whole = Grow(groom, obj, 1, 1);
    ASSERT_GT(whole.size(), least);
    for (const double scale : {0.01, 0.37, 7.3, 100.0}) {
        for (const bool byMatrix : {false, true}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (byMatrix ? " by matrix" : " by points"));
            const Strands scaled = byMatrix ? Grow(groom, obj, 1, scale) : Grow(groom, ScaleObj(obj, scale), scale, 1);
            EXPECT_EQ(scaled.size(), whole.size());
            EXPECT_EQ(CountStrays(whole, scaled, scale), std::tuple(0, 0, 0))
                << "(missing, moved, reordered) of " << whole.size();
        }
    }
}

void ImportedGrooms::ExpectGrownAlikeInFloats(const std::filesystem::path& groom, const std::string& obj) {
    const Strands whole = Grow(groom, obj, 1, 1);
    for (const double scale : {0.01, 0.37, 7.3, 100.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale << " in floats");
        const Strands scaled = Grow(groom, ScaleObjInFloats(obj, scale), scale, 1);
        EXPECT_EQ(scaled.size(), whole.size());
        EXPECT_EQ(CountStrays(whole, scaled, scale), std::tuple(0, 0, 0))
            << "(missing, moved, reordered) of " << whole.size();
    }
}

// A groom picked at a scale on an imported mesh of that size is the groom at its own size, scaled, strand for strand
// by id: on a scaled copy of the file, whose points are read in double as the host keeps its own; and on the mesh
// scaled by its matrix, where the picker divides by the object's scale and the hair follows the object, so that only
// the world's directions, such as gravity's down, reach the hair's space.
/// Our lumpy ball, our mesh of uneven triangles with its tail turned out or in, our refined sheet, our graded sheet,
/// our ground, our wire, the sample mesh beside the checkout, or one of our meshes as modellers export them: a flat
/// ring, a sheet of n-gons, a ball of mixed facing, a ball of patches, a body with a finger, a mirrored body, a block;
/// or, after them, our thin slab, and our body with a seam, facing out, as modellers export it too.
enum class Mesh {
    Lumpy,
    Uneven,
    Inward,
    Refined,
    Graded,
    Ground,
    Wire,
    Sample,
    Torus,
    Ngon,
    Mixed,
    Patched,
    Finger,
    Symmetric,
    Block,
    Slab,
    Seamed
};
/// A shipped groom and the mesh that it grows on.
using GroomOnMesh = std::tuple<const char*, Mesh>;

class ImportedGroom : public ImportedGrooms, public testing::WithParamInterface<GroomOnMesh> {};

/// The file of one of our own meshes; empty for the sample mesh, which lies beside the checkout.
std::string MakeOurMesh(Mesh mesh) {
    switch (mesh) {
        case Mesh::Lumpy: return MakeLumpyBall();
        case Mesh::Uneven: return MakeUnevenMesh(false);
        case Mesh::Inward: return MakeUnevenMesh(true);
        case Mesh::Refined: return MakeRefinedSheet();
        case Mesh::Graded: return MakeGradedSheet();
        case Mesh::Ground: return MakeGround();
        case Mesh::Wire: return MakeWire();
        case Mesh::Torus: return MakeFlatTorus();
        case Mesh::Ngon: return MakeNgonSheet();
        case Mesh::Mixed: return MakeMixedBall();
        case Mesh::Patched: return MakePatchedBall();
        case Mesh::Finger: return MakeFingeredBody();
        case Mesh::Symmetric: return MakeSymmetricBody();
        case Mesh::Block: return MakeBlock();
        case Mesh::Slab: return MakeThinSlab();
        case Mesh::Seamed: return MakeSeamedBody(true);
        case Mesh::Sample: break;
    }
    return {};
}

TEST_P(ImportedGroom, GrowsAlikeAtAnyScale) {
    std::string obj = MakeOurMesh(std::get<1>(GetParam()));
    if (obj.empty()) {
        const std::string spot = SharedPath("data/spot_quadrangulated.obj");
        if (spot.empty()) GTEST_SKIP() << "The sample meshes are absent: only our own mesh is grown on";
        std::ostringstream text;
        text << std::ifstream(spot).rdbuf();
        obj = text.str();
    }

    ExpectGrownAlikeAtAnyScale(
        WriteLeanGroom(SourcePath(std::string("res/grooms/") + std::get<0>(GetParam()) + ".plgroom")), obj, 500);
}

// LongHair at its whole render count on the wire, where Gravity hangs its guides straight down from every side, so
// that Polar takes them far apart and a strand's last guide, faded in, carries it a long way for a small weight.
TEST_F(ImportedGrooms, LongHairOnOurWireGrowsAlikeAtAnyScaleWithAllItsStrands) {
    ExpectGrownAlikeAtAnyScale(SourcePath("res/grooms/LongHair.plgroom"), MakeWire(), 5000);
}

// LongHair at its whole render count, every strand shown, on the body with a finger, where a few strands fold back
// over a segment far shorter than the others: their frames past the fold, which Frizz moves them by, hold at any size.
// Disabled: one strand of 99,999 folds nearly back over a segment of 2e-5 of its length, whose direction rounding
// decides, and Frizz moves it 5.9e-4 of the size apart at 0.01, 7.3 and 100 by points. The finger is wound the other
// way round from the egg, so Push Away folds the guides to and fro inside it; none of them has a short segment there,
// but the steps of the three that the strand blends point ways that all but cancel, to that one. Before Frizz
// the strand agrees to 2e-7 of the size at every scale, as its guides do, and every other segment's direction to 0.1
// degrees, but that segment's turns by 11 degrees.
TEST_F(ImportedGrooms, DISABLED_LongHairOnOurFingeredBodyGrowsAlikeAtAnyScaleWithAllItsStrands) {
    showsEveryStrand_ = true;
    ExpectGrownAlikeAtAnyScale(SourcePath("res/grooms/LongHair.plgroom"), MakeFingeredBody(), 5000);
}

// WetFur at its whole render count, every strand shown, on the body with a finger and on the wire: some of their roots
// lie where their two nearest guides differ by just about the tie of Hair from Guides, within the rounding of the
// mesh's points, so that they follow the one first at some scales and the other at others; Clump draws each such strand
// to the clumps of both, and so to the same place at every scale.
TEST_F(ImportedGrooms, WetFurOnOurFingeredBodyGrowsAlikeAtAnyScaleWithAllItsStrands) {
    showsEveryStrand_ = true;
    ExpectGrownAlikeAtAnyScale(SourcePath("res/grooms/WetFur.plgroom"), MakeFingeredBody(), 150000);
}

TEST_F(ImportedGrooms, WetFurOnOurWireGrowsAlikeAtAnyScaleWithAllItsStrands) {
    showsEveryStrand_ = true;
    ExpectGrownAlikeAtAnyScale(SourcePath("res/grooms/WetFur.plgroom"), MakeWire(), 150000);
}

// Curly likewise on the wire. Without its Curl every strand grows within 1e-4 of the groom's size at every scale; with
// it, up to ten of its 120,000 strands, which Clump draws to two clumps and so moves a little at another scale, are
// curled up to 3e-4 of the groom's size apart.
TEST_F(ImportedGrooms, DISABLED_CurlyOnOurWireGrowsAlikeAtAnyScaleWithAllItsStrands) {
    showsEveryStrand_ = true;
    ExpectGrownAlikeAtAnyScale(SourcePath("res/grooms/Curly.plgroom"), MakeWire(), 100000);
}

// LongHair's guides alone on our patched ball: the groom without Frizz, each strand a copy of the guide that it is
// planted on. Gravity hangs the guides on the lower half through the ball, and Push Away pushes each point out of it
// in turn, from where the point before it was pushed to, before it smooths the guide. Disabled: of the 800 guides,
// four stray at 0.01 and 0.37, six at 7.3 and five at 100 by points, by up to 5.4e-4 of the groom's size. Three of
// them hold a point some times the distance deep in the ball where two faces, up to 12 degrees apart, are as near as
// each other but for rounding: the nearer is another one at another scale, the point goes out the other way, and the
// points after it follow. Blending the ways out of faces as near within a share of the distance (1e-3 to 0.3) moves
// the strays to other guides, up to 2.1e-2 apart. The fourth guide's tip ends the last pass 0.82 and 0.88 tolerances
// past its tolerance at sizes 1 and 0.01, and so is smoothed by that share; smoothed in over ten or a hundred
// tolerances it holds, but another guide strays at ten, and at a hundred so do side strands of Feathers on our grid
// and our lumpy ball.
TEST_F(ImportedGrooms, DISABLED_LongHairGuidesOnOurPatchedBallGrowAlikeAtAnyScale) {
    std::ifstream in(SourcePath("res/grooms/LongHair.plgroom"));
    std::ostringstream groom;
    for (std::string line; std::getline(in, line);) {
        if (line.find("<Frizz") != std::string::npos) continue;
        if (line.find("<HairFromGuides") != std::string::npos)
            line =
                "<HairFromGuides distribution=\"CopyInput\" guideArea=\"NClosestGuides\" "
                "interpolationGuideCount=\"1\" interpolation2=\"Polar\" />";
        groom << line << '\n';
    }
    const std::filesystem::path file = std::filesystem::path(folder_.Path()) / "Guides.plgroom";
    std::ofstream(file) << groom.str();
    ExpectGrownAlikeAtAnyScale(file, MakePatchedBall(), 500);
}

// A groom on a mesh that its matrix moves far out and turns about the up is the groom on the mesh at the origin, in the
// mesh's own space: the faces that have no area but for rounding have none wherever the mesh stands.
class PlacedGroom : public ImportedGrooms, public testing::WithParamInterface<const char*> {};

TEST_P(PlacedGroom, GrowsAlikeWhereverItsMeshIsPlaced) {
    const std::string obj = MakeSheetWithFlatFaces();
    const std::filesystem::path groom =
        WriteLeanGroom(SourcePath(std::string("res/grooms/") + GetParam() + ".plgroom"));
    const Matrix atOrigin;
    const Strands whole = Grow(groom, obj, 1, 1, &atOrigin);
    ASSERT_GT(whole.size(), 500u);
    for (const double distance : {100.0, 1000.0})
        for (const double turn : {0.0, 0.7}) {
            SCOPED_TRACE(testing::Message() << distance << " sizes out, turned by " << turn);
            // The sheet is 90 units across.
            const Matrix placement = MatrixMove(90 * distance * Vector(1, -0.37, 0.61)) * MatrixRotY(turn);
            const Strands placed = Grow(groom, obj, 1, 1, &placement);
            EXPECT_EQ(placed.size(), whole.size());
            EXPECT_EQ(CountStrays(whole, placed, 1), std::tuple(0, 0, 0))
                << "(missing, moved, reordered) of " << whole.size();
        }
}

// Every groom that ships (`Grooms.ShipsTheGroomsThatAreGrownAtEveryScale` holds the list to the folder), one case each
// on each mesh, so that they grow side by side.
std::string NameCase(const testing::TestParamInfo<GroomOnMesh>& info) {
    constexpr const char* Names[] = {"OnOurMesh",         "OnOurUnevenMesh",    "OnOurInwardMesh", "OnOurRefinedMesh",
                                     "OnOurGradedSheet",  "OnOurGround",        "OnOurWire",       "OnTheSampleMesh",
                                     "OnOurTorus",        "OnOurNgonSheet",     "OnOurMixedBall",  "OnOurPatchedBall",
                                     "OnOurFingeredBody", "OnOurSymmetricBody", "OnOurBlock",      "OnOurThinSlab",
                                     "OnOurSeamedBody"};
    return std::string(std::get<0>(info.param)) + Names[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(ImportedGrooms, ImportedGroom,
                         testing::Combine(testing::ValuesIn(ShippedGrooms),
                                          testing::Values(Mesh::Lumpy, Mesh::Uneven, Mesh::Inward, Mesh::Refined,
                                                          Mesh::Graded, Mesh::Ground, Mesh::Wire, Mesh::Sample,
                                                          Mesh::Slab)),
                         NameCase);
/// Every groom on each of our meshes as modellers export them, but where docs/grooms.md says that a groom may settle
/// elsewhere at another scale: LongHair, which Push Away pushes one point after another along the guides that Gravity
/// hangs over the ball of patches.
std::vector<GroomOnMesh> GetModellersMeshCases() {
    const std::vector<GroomOnMesh> exceptions = {{"LongHair", Mesh::Patched}};
    std::vector<GroomOnMesh> cases;
    for (const char* groom : ShippedGrooms)
        for (const Mesh mesh : {Mesh::Torus, Mesh::Ngon, Mesh::Mixed, Mesh::Patched, Mesh::Finger, Mesh::Symmetric,
                                Mesh::Block, Mesh::Seamed})
            if (std::ranges::none_of(exceptions, [&](const GroomOnMesh& exception) {
                    return std::string_view(std::get<0>(exception)) == groom && std::get<1>(exception) == mesh;
                }))
                cases.emplace_back(groom, mesh);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ImportedGroomsOnModellersMeshes, ImportedGroom, testing::ValuesIn(GetModellersMeshCases()),
                         NameCase);
INSTANTIATE_TEST_SUITE_P(ImportedGrooms, PlacedGroom, testing::ValuesIn(ShippedGrooms),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Guides on every point of a body whose rings are mirrored, so that many of its edges are as long as each other and
// many of its corners lie on common circles, and hair that takes them by Barycentric on a surface grown over them: the
// same surface, and so the same groom scaled, at any size of the body, by points and by matrix.
class GuideSurfaceGroom : public ImportedGrooms, public testing::WithParamInterface<const char*> {};

TEST_P(GuideSurfaceGroom, GrowsAlikeAtAnyScale) {
    const std::filesystem::path groom = std::filesystem::path(folder_.Path()) / "OnGuideSurface.plgroom";
    std::ofstream(groom) << "<?xml version=\"1.0\"?>\n<Groom name=\"OnGuideSurface\" title=\"On Guide Surface\">\n"
                         << "<Stack>\n<Sphere optional=\"true\" radius=\"50\" />\n"
                         << "<GuidesFromMesh distribution=\"Vertex\" length=\"6\" lengthRandomness=\"0.35\" "
                            "pointCount=\"8\" />\n<Gravity force=\"1\" />\n"
                         << "<HairFromGuides renderCount=\"25000\" guideArea=\"Barycentric\" "
                            "guideAreaBarycentricTriangulationType=\""
                         << GetParam() << "\" />\n</Stack>\n</Groom>\n";
    const std::string obj = MakeSeamedBody(false);
    const Strands whole = Grow(groom, obj, 1, 1);
    ASSERT_GE(whole.size(), 2500u);
    for (const double scale : {0.01, 0.37, 7.3, 100.0}) {
        for (const bool byMatrix : {false, true}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (byMatrix ? " by matrix" : " by points"));
            const Strands scaled = byMatrix ? Grow(groom, obj, 1, scale) : Grow(groom, ScaleObj(obj, scale), scale, 1);
            EXPECT_EQ(CountStrays(whole, scaled, scale), std::tuple(0, 0, 0))
                << "(missing, moved, reordered) of " << whole.size();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ImportedGrooms, GuideSurfaceGroom,
                         testing::Values("NearestNeighbourTriangulation", "ManualTriangulation"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Guides at the centres of the faces, curled, and hair among them, on our body with a finger and on our block: the
// centre of each rectangle lies on the diagonal between its two triangles, and the guide takes the same one at any
// scale, and so the same frame, which turns with the triangle's first edge and turns the curl with it.
TEST_F(ImportedGrooms, GuidesAtFaceCentresGrowAlikeAtAnyScale) {
    const std::filesystem::path groom = std::filesystem::path(folder_.Path()) / "AtFaceCentres.plgroom";
    std::ofstream(groom)
        << "<?xml version=\"1.0\"?>\n<Groom name=\"AtFaceCentres\" title=\"At Face Centres\">\n"
        << "<Stack>\n<Sphere optional=\"true\" radius=\"50\" />\n"
        << "<GuidesFromMesh distribution=\"FaceCenter\" length=\"8\" pointCount=\"9\" />\n"
        << "<Curl magnitude=\"0.6\" phase=\"2\" />\n"
        << "<HairFromGuides renderCount=\"20000\" guideArea=\"NClosestGuides\" interpolation2=\"Polar\" />\n"
        << "</Stack>\n</Groom>\n";
    for (const std::string& obj : {MakeFingeredBody(), MakeBlock()}) ExpectGrownAlikeAtAnyScale(groom, obj, 1500);
}

// Each shaping operator with its values away from those of the shipped grooms, after curled guides and the hair among
// them on our sheet of n-gons: no length, tolerance or bound that it measures is in the scene's units, so the groom at
// any scale is the groom at size 1 scaled, by points and by matrix. The viewport shows 400 of the 4,000 strands: of
// all of them, Detail, Resolve Collisions and Normalize, which decide by a threshold, let rounding tip a few strands
// in some thousands at another scale, as docs/grooms.md says.
TEST_F(ImportedGrooms, EveryShapingOperatorGrowsAlikeAtAnyScaleWithItsValuesAwayFromTheGrooms) {
    const struct {
        const char *name, *stack;
    } cases[] = {
        {"Curl", R"(<Curl waveform="Helix" magnitude="1.5" phase="2" phaseOffset="0.3" stretch="0.4" />)"},
        {"Curl noise", R"(<Curl magnitude="1" phase="3" noiseScale="5" noiseAmount="0.8" noiseMagnitude="0.5" />)"},
        {"Frizz", R"(<Frizz amount="4" scale="0.7" outlierPercent="0.2" outlierAmount="3" />)"},
        {"Length",
         R"(<Length setAbsoluteLength="true" value="6" randomize="0.3" minimumValue="2" maximumValue="8" />)"},
        {"Clump", R"(<Clump amount="0.9" clumpCreateMethod="2" roundClumps="true" setClumpSize="true" clumpSize="1.5" )"
                  R"(flyawayFraction="0.2" flyawayAmount="0.4" twist="1" volumeFillingClumps="true" />)"},
        {"Clump at random", R"(<Clump amount="0.9" clumpCreateMethod="0" randomClumpCount="60" />)"},
        {"Gravity", R"(<Gravity force="2" repel="0.6" />)"},
        {"Propagation",
         R"(<Propagation count="6" sideCount="3" length="1.5" lowRange="0.2" highRange="0.9" twist="0.5" )"
         R"(fanning="0.4" fanningRandomness="0.2" lengthRandomness="0.3" />)"},
        {"Multiplier", R"(<Multiplier copies="3" probability="0.8" spreadRoot="0.4" spreadTip="1.2" fluffRoot="0.1" )"
                       R"(fluffTip="0.6" shiftRoot="0.2" shiftTip="-0.5" twist="0.8" preserveStrandLengths="true" />)"},
        {"Symmetry", R"(<Symmetry useIgnoreDistance="true" ignoreDistance="0.5" />)"},
        {"Surface Comb", R"(<SurfaceComb chaos="0.3" />)"},
        {"Push Away", R"(<Gravity force="4" /><PushAwayFromSurface distance="0.8" />)"},
        {"Detail", R"(<Detail sampleByLength="true" distance="0.7" />)"},
        {"Resolve Collisions",
         R"(<Gravity force="6" /><ResolveCollisions resolveMode="Soft" affectedSegmentCount="3" />)"},
        {"Normalize", R"(<NormalizeStrands amount="0.7" version="1" radius="0.05" />)"},
    };
    const std::string obj = MakeNgonSheet();
    const std::filesystem::path groom = std::filesystem::path(folder_.Path()) / "Shaped.plgroom";
    for (const auto& [name, stack] : cases) {
        SCOPED_TRACE(name);
        std::ofstream(groom) << "<?xml version=\"1.0\"?>\n<Groom name=\"Shaped\" title=\"Shaped\">\n<Stack>\n"
                             << "<Sphere optional=\"true\" radius=\"50\" />\n"
                             << "<GuidesFromMesh distribution=\"RandomArea\" count=\"200\" length=\"8\" "
                                "lengthRandomness=\"0.3\" pointCount=\"9\" />\n"
                             << "<Curl magnitude=\"0.6\" phase=\"2\" />\n"
                             << "<HairFromGuides renderCount=\"4000\" guideArea=\"NClosestGuides\" "
                                "interpolation2=\"Polar\" />\n"
                             << stack << "\n</Stack>\n</Groom>\n";
        ExpectGrownAlikeAtAnyScale(groom, obj, 300);
    }
}

// Guides from Mesh by every distribution, and Hair from Guides' Even and Random Area roots among them, on a grid whose
// faces are all of one size, so that their running shares of the roots come to whole numbers: the groom at any scale
// is the groom at size 1 scaled, by points and by matrix, and on a file that holds the points in single precision at
// that scale, whose faces part from one size by the rounding of the points.
TEST_F(ImportedGrooms, EveryDistributionGrowsAlikeOnAGridAtAnyScale) {
    const struct {
        const char *guides, *hair;
    } cases[] = {{"Uniform", "Even"},    {"RandomUV", "Even"},   {"RandomArea", "Even"},
                 {"RandomFace", "Even"}, {"Vertex", "Even"},     {"FaceCenter", "Even"},
                 {"Even", "Even"},       {"Even", "RandomArea"}, {"RandomArea", "RandomArea"}};
    const std::string obj = MakeTexturedGrid();
    const std::filesystem::path groom = std::filesystem::path(folder_.Path()) / "OnAGrid.plgroom";
    for (const auto& [guides, hair] : cases) {
        SCOPED_TRACE(testing::Message() << "guides " << guides << ", hair " << hair);
        WriteGridGroom(groom, guides, hair);
        ExpectGrownAlikeAtAnyScale(groom, obj, 150);
        ExpectGrownAlikeInFloats(groom, obj);
    }
}

// On a grid whose cells are cut finer on one side, of faces of two sizes whose running shares of the roots come to
// whole numbers as a grid's do, Even and Random Area hair on guides of either grows alike at any scale, by points and
// by matrix; and Random Area hair on a file that holds the points in single precision at that scale. Even hair thins
// thousands of candidates by their crowding, whose near-ties the rounding of such a file's points may settle
// otherwise at another size, as docs/grooms.md says.
TEST_F(ImportedGrooms, HairGrowsAlikeOnAGridOfTwoFaceSizesAtAnyScale) {
    const struct {
        const char *guides, *hair;
    } cases[] = {{"Even", "Even"}, {"RandomArea", "Even"}, {"Even", "RandomArea"}, {"RandomArea", "RandomArea"}};
    const std::string obj = MakeRefinedTexturedGrid();
    const std::filesystem::path groom = std::filesystem::path(folder_.Path()) / "OnAGrid.plgroom";
    for (const auto& [guides, hair] : cases) {
        SCOPED_TRACE(testing::Message() << "guides " << guides << ", hair " << hair);
        WriteGridGroom(groom, guides, hair);
        ExpectGrownAlikeAtAnyScale(groom, obj, 150);
        if (std::string_view(hair) == "Even") continue;
        ExpectGrownAlikeInFloats(groom, obj);
    }
}

// The ways by which an artist gives a groom another size: the picker on a mesh scaled by its own matrix or by its
// parent's; the mesh's parent scaled after the groom has grown, with the guides' roots planted afresh or remembered,
// with Ground Strands after the stack, with the hair object under it too, by hand or by keys; and a mesh of scaled
// points saved and opened again before the groom grows. Each gives the groom at size 1 scaled, strand for strand by id,
// in the world; and the scale undone, or the keys played back to where the parent was not scaled, gives the groom at
// size 1 again.
enum class ScalePath {
    PickedOnScaledMesh,
    PickedUnderScaledParent,
    ScaledAfterGrowing,
    ScaledAfterRemembering,
    ScaledAfterGrounding,
    ScaledWithTheHair,
    KeyedAfterGrowing,
    KeyedBackToRest,
    ScaleUndone,
    ReopenedBeforeGrowing
};
/// Whether the path ends with the mesh at its own size again.
bool EndsAtRest(ScalePath path) {
    return path == ScalePath::KeyedBackToRest || path == ScalePath::ScaleUndone;
}

class ScaledGroom : public ImportedGrooms, public testing::WithParamInterface<GroomOnMesh> {
protected:
    /// Grows the groom by `path` at `scale` on the mesh of `obj`, and gives its strands in world space.
    Strands GrowBy(const std::filesystem::path& groom, const std::string& obj, ScalePath path, double scale) {
        const bool isByPoints = path == ScalePath::ReopenedBeforeGrowing;
        const std::filesystem::path file = std::filesystem::path(folder_.Path()) / "mesh.obj";
        std::ofstream(file) << (isByPoints ? ScaleObj(obj, scale) : obj);
        String error;
        std::unique_ptr<PolygonObject> imported = Host::ImportObj(Filename(file.string()), &error);
        EXPECT_TRUE(imported) << error;
        if (!imported) return {};
        imported->SetName("Mesh");
        const bool isScaledLater =
            path != ScalePath::PickedOnScaledMesh && path != ScalePath::PickedUnderScaledParent && !isByPoints;
        BaseObject* parent = isByPoints || path == ScalePath::PickedOnScaledMesh ? nullptr : AddObject(Onull);
        if (path == ScalePath::PickedOnScaledMesh) imported->SetRelScale(Vector(scale));
        if (path == ScalePath::PickedUnderScaledParent) parent->SetRelScale(Vector(scale));
        BaseObject* mesh = Doc().InsertObject(std::move(imported), parent);
        if (isByPoints) {
            SaveAndReload();
            mesh = FindFirstObjectByType(&Doc(), Opolygon);
        }
        if (path == ScalePath::PickedOnScaledMesh || path == ScalePath::PickedUnderScaledParent) {
            Doc().SetActiveObject(mesh);
            CallCommand(PluginId::SelectGroomDialogCommand);
            GeDialog* picker = Host::FindDialog("Select Groom");
            EXPECT_TRUE(picker);
            if (!picker) return {};
            Host::EnterValue(*picker, SelectGroomDialog::Directory, String(groom.parent_path().string()));
            Host::EnterValue(*picker, SelectGroomDialog::Scale, scale);
            Host::EnterValue(*picker, SelectGroomDialog::Detail, 1.0);
            EXPECT_TRUE(Host::DoubleClick(*picker, Host::FindButton(*picker, String(groom.stem().string()))));
        } else {
            EXPECT_TRUE(CreateGroom(Filename(groom.string()), &Doc(), {mesh}, isScaledLater ? 1 : scale, 1));
        }
        Evaluate();
        BaseObject* hair = Doc().GetActiveObject();
        if (isScaledLater) ScaleLater(path, *parent, *hair, scale);
        if (lengthFactor_ != 1)
            if (BaseObject* guides = FindFirstObjectByType(&Doc(), PluginId::GuidesFromMeshModifier))
                Edit(guides, GuidesFromMeshModifier::Length,
                     GetNodeFloat(guides, GuidesFromMeshModifier::Length) * lengthFactor_);
        Strands strands;
        if (const auto published = GetPublishedHair(hair)) {
            const Matrix toWorld = hair->GetMg();
            StrandPoints points = GetAllStrands(*published);
            const std::vector<Quorvel::Plumara::StrandId> ids = published->GetStrandIds();
            for (std::size_t strand = 0; strand < points.size(); ++strand) {
                for (Vector3f& point : points[strand]) point = GetCommonValue(toWorld * GetHostValue(point));
                strands[ids.at(strand)] = {strand, std::move(points[strand])};
            }
        }
        while (BaseObject* object = Doc().GetFirstObject()) object->Delete();
        Doc().SetTime(BaseTime(0, Fps));
        return strands;
    }

    /// Scales the parent of the mesh that the hair has grown on by `path`.
    static void ScaleLater(ScalePath path, BaseObject& parent, BaseObject& hair, double scale) {
        switch (path) {
            case ScalePath::ScaledAfterRemembering:
                if (BaseObject* guides = FindFirstObjectByType(&Doc(), PluginId::GuidesFromMeshModifier))
                    Edit(guides, GuidesFromMeshModifier::RememberRoots, true);
                [[fallthrough]];
            case ScalePath::ScaledAfterGrounding:
                Groom{&hair, {}}.Add(PluginId::GroundStrandsModifier, parent.GetDown());
                Evaluate();
                parent.SetRelScale(Vector(scale));
                break;
            case ScalePath::ScaledWithTheHair:
                Doc().InsertObject(hair.Remove(), &parent);
                Evaluate();
                [[fallthrough]];
            case ScalePath::ScaledAfterGrowing: parent.SetRelScale(Vector(scale)); break;
            case ScalePath::ScaleUndone:
                Doc().StartUndo();
                Doc().AddUndo(UNDOTYPE::CHANGE, &parent);
                parent.SetRelScale(Vector(scale));
                Doc().EndUndo();
                Evaluate();
                EXPECT_TRUE(GetPublishedHair(&hair));
                Doc().DoUndo();
                break;
            case ScalePath::KeyedAfterGrowing:
            case ScalePath::KeyedBackToRest:
                Host::SetAnimation(parent, DescID(ID_BASEOBJECT_REL_SCALE),
                                   {{BaseTime(0, Fps), Vector(1)}, {BaseTime(10, Fps), Vector(scale)}});
                for (const int frame : {5, 10}) {
                    Doc().SetTime(BaseTime(frame, Fps));
                    Evaluate();
                }
                if (path == ScalePath::KeyedBackToRest) {
                    Doc().SetTime(BaseTime(0, Fps));
                    Evaluate();
                }
                break;
            default: break;
        }
        Evaluate();
    }

    static constexpr int Fps = 30;
    /// The factor by which `GrowBy` edits the guides' length once the groom has grown.
    double lengthFactor_ = 1;
};

TEST_P(ScaledGroom, GrowsAlikeByEveryPath) {
    const std::filesystem::path groom =
        WriteLeanGroom(SourcePath(std::string("res/grooms/") + std::get<0>(GetParam()) + ".plgroom"));
    const std::string obj = MakeOurMesh(std::get<1>(GetParam()));
    const Strands whole = Grow(groom, obj, 1, 1);
    ASSERT_GT(whole.size(), 500u);
    for (const ScalePath path :
         {ScalePath::PickedOnScaledMesh, ScalePath::PickedUnderScaledParent, ScalePath::ScaledAfterGrowing,
          ScalePath::ScaledAfterRemembering, ScalePath::ScaledAfterGrounding, ScalePath::ScaledWithTheHair,
          ScalePath::KeyedAfterGrowing, ScalePath::KeyedBackToRest, ScalePath::ScaleUndone,
          ScalePath::ReopenedBeforeGrowing})
        for (const double scale : {0.37, 7.3}) {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << ", scale " << scale);
            const Strands scaled = GrowBy(groom, obj, path, scale);
            EXPECT_EQ(scaled.size(), whole.size());
            EXPECT_EQ(CountStrays(whole, scaled, EndsAtRest(path) ? 1 : scale), std::tuple(0, 0, 0))
                << "(missing, moved, reordered) of " << whole.size();
        }
}

// The guides' length, which the picker scales with the groom, edited by hand once the groom has grown at another size:
// the groom so edited at size 1, scaled. By points but for the side strands of Feathers on the lumpy ball: with its
// guides a quarter longer, Gravity hangs one of them into the ball and Push Away folds its tip back by 156 degrees over
// a segment of 0.03 units, 1.5e-4 of the groom's size, and that guide differs at another scale by 1e-6 of the size, as
// docs/grooms.md says of Push Away. The side strands that leave the guide just before that segment turn with its
// direction, which the guide's difference turns by some thousandths of a radian, and the fold turns their frames by
// four times that: they stray by up to 1.24e-4 of the size at 0.37 and 7.3 (two and one past 1e-4), by 3.2e-4 at
// 0.01 (seven), and by 3.5e-5 at 100. A scale of 1 + 1e-7, which moves the points by no more than their rounding,
// parts them by 1.7e-4. The guides themselves grow alike.
TEST_P(ScaledGroom, GrowsAlikeWhenEditedAfterScaling) {
    const std::filesystem::path groom =
        WriteLeanGroom(SourcePath(std::string("res/grooms/") + std::get<0>(GetParam()) + ".plgroom"));
    const std::string obj = MakeOurMesh(std::get<1>(GetParam()));
    lengthFactor_ = 1.25;
    const Strands whole = GrowBy(groom, obj, ScalePath::PickedOnScaledMesh, 1);
    ASSERT_GT(whole.size(), 500u);
    const bool hasFoldedTip =
        std::string_view(std::get<0>(GetParam())) == "Feathers" && std::get<1>(GetParam()) == Mesh::Lumpy;
    // Feathers' guides have sixteen points and its side strands four.
    const auto isGuide = [](const Strand& strand) { return strand.points.size() > 4; };
    for (const ScalePath path : {ScalePath::PickedOnScaledMesh, ScalePath::ReopenedBeforeGrowing})
        for (const double scale : {0.01, 0.37, 7.3, 100.0}) {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << ", scale " << scale);
            const Strands scaled = GrowBy(groom, obj, path, scale);
            EXPECT_EQ(scaled.size(), whole.size());
            if (path == ScalePath::ReopenedBeforeGrowing && hasFoldedTip) {
                EXPECT_EQ(CountStrays(whole, scaled, scale, 1e-4, isGuide), std::tuple(0, 0, 0))
                    << "(missing, moved, reordered) guides";
                const auto [missing, moved, reordered] = CountStrays(whole, scaled, scale);
                EXPECT_EQ(std::tuple(missing, reordered), std::tuple(0, 0));
                EXPECT_LE(moved, 10) << "side strands stray by more than 1e-4 of the size";
                EXPECT_EQ(CountStrays(whole, scaled, scale, 5e-4), std::tuple(0, 0, 0))
                    << "(missing, moved by 5e-4, reordered) of " << whole.size();
                continue;
            }
            EXPECT_EQ(CountStrays(whole, scaled, scale), std::tuple(0, 0, 0))
                << "(missing, moved, reordered) of " << whole.size();
        }
}

// LongHair over our fingered body with its guides a quarter longer once it has grown at another size: Push Away folds
// one guide to and fro across the finger in a plane across it, where a segment comes to point all but straight into
// the finger, leaning by 5e-5 to 8e-5 of its length: some twenty times the rounding of the coordinates that it runs
// through, and about that of its distance along the finger, which every point of the guide shares. It leans so at every
// scale, and the groom so edited at size 1, scaled, is the groom edited at each scale, by points and by matrix.
class EditedGroom : public ScaledGroom {};

TEST_F(EditedGroom, LongHairOverAFingerGrowsAlikeWithLongerGuides) {
    const std::filesystem::path groom = WriteLeanGroom(SourcePath("res/grooms/LongHair.plgroom"));
    const std::string obj = MakeOurMesh(Mesh::Finger);
    lengthFactor_ = 1.25;
    const Strands whole = GrowBy(groom, obj, ScalePath::PickedOnScaledMesh, 1);
    ASSERT_GT(whole.size(), 500u);
    for (const ScalePath path : {ScalePath::PickedOnScaledMesh, ScalePath::ReopenedBeforeGrowing})
        for (const double scale : {0.01, 0.37, 7.3, 100.0}) {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << ", scale " << scale);
            const Strands scaled = GrowBy(groom, obj, path, scale);
            EXPECT_EQ(scaled.size(), whole.size());
            EXPECT_EQ(CountStrays(whole, scaled, scale), std::tuple(0, 0, 0))
                << "(missing, moved, reordered) of " << whole.size();
        }
}

// LongHair on the flat sheet, every face the way up. Gravity hangs each guide, which grows straight up, straight back
// down onto its root, where it comes within the rounding of its points' coordinates of the sheet, and Push Away lays it
// over the sheet across the normal there: the sheet's own at every scale, not the way of that rounding, which would lay
// it one way or the other.
TEST_F(ImportedGrooms, LongHairOnAFlatSheetGrowsAlikeAtAnyScale) {
    ExpectGrownAlikeAtAnyScale(WriteLeanGroom(SourcePath("res/grooms/LongHair.plgroom")), MakeFlatSheet(0), 500);
}

// Feathers on the sheet with slivers folded over their neighbours. A guide that Gravity folds straight back onto its
// root meets the sheet there, where a face that faces up and one that faces down both hold the point, within 1e-16 and
// 3e-14 of it at sizes 1 and 7.3: the nearer of the two is rounding's, so Push Away takes the way out of the lower of
// them, and pushes the guide the same way at every scale.
TEST_F(ImportedGrooms, FeathersOnAFoldedSheetGrowsAlikeAtAnyScale) {
    ExpectGrownAlikeAtAnyScale(WriteLeanGroom(SourcePath("res/grooms/Feathers.plgroom")), MakeFlatSheet(0.3), 500);
}

INSTANTIATE_TEST_SUITE_P(ImportedGrooms, ScaledGroom,
                         testing::Combine(testing::ValuesIn(ShippedGrooms),
                                          testing::Values(Mesh::Ground, Mesh::Wire, Mesh::Slab, Mesh::Lumpy)),
                         NameCase);

// A sweep to run by hand, not a check: grows a groom whole, every render strand shown, on one of our meshes at each
// scale by points and by matrix, and prints per scale how many strands are missing, stray past 1e-4 of the groom's
// size from the groom at size 1 scaled, or take another place, the farthest stray and the six farthest strands by
// index. SWEEP_GROOM names a shipped groom or gives a groom file; SWEEP_MESH one of the meshes below; SWEEP_SCALES
// (0.01,0.37,7.3,100) and SWEEP_MODES (points,matrix) narrow the sweep; SWEEP_STRAND, a strand's index, prints its
// segments and turns at size 1 and how far each of its points strays at each scale, which tells the fold or the
// operator that a stray starts from when the sweep is run again with operators taken out of the groom. With
// SWEEP_POINTS set as well, it prints that strand's points at size 1 and at each scale, as floats that read back to the
// bit, for a test of one operator on them. SWEEP_BAR sets the share of the size past which a strand counts as astray
// (1e-4), so that strands that stray by less are named.
TEST_F(ImportedGrooms, DISABLED_SweepWholeGroomAtEveryScale) {
    const char* groomName = std::getenv("SWEEP_GROOM");
    const char* meshName = std::getenv("SWEEP_MESH");
    if (!groomName || !meshName) GTEST_SKIP() << "Give SWEEP_GROOM and SWEEP_MESH";
    const std::map<std::string, std::function<std::string()>> meshes = {
        {"Lumpy", MakeLumpyBall},
        {"Uneven", [] { return MakeUnevenMesh(false); }},
        {"Inward", [] { return MakeUnevenMesh(true); }},
        {"Refined", MakeRefinedSheet},
        {"Graded", MakeGradedSheet},
        {"Ground", MakeGround},
        {"Wire", MakeWire},
        {"Torus", MakeFlatTorus},
        {"Ngon", MakeNgonSheet},
        {"Mixed", MakeMixedBall},
        {"Patched", MakePatchedBall},
        {"Finger", MakeFingeredBody},
        {"Symmetric", MakeSymmetricBody},
        {"Block", MakeBlock},
        {"Slab", MakeThinSlab},
        {"SeamedOut", [] { return MakeSeamedBody(true); }},
        {"SeamedIn", [] { return MakeSeamedBody(false); }},
        {"FlatFaces", MakeSheetWithFlatFaces},
        {"Grid", MakeTexturedGrid},
        {"RefinedGrid", MakeRefinedTexturedGrid},
        {"Sample", [] {
             std::ostringstream text;
             if (const std::string spot = SharedPath("data/spot_quadrangulated.obj"); !spot.empty())
                 text << std::ifstream(spot).rdbuf();
             return text.str();
         }}};
    const auto maker = meshes.find(meshName);
    ASSERT_NE(maker, meshes.end()) << "No mesh " << meshName;
    const std::string obj = maker->second();
    if (obj.empty()) GTEST_SKIP() << "The sample meshes are absent";
    std::vector<double> scales = {0.01, 0.37, 7.3, 100.0};
    if (const char* given = std::getenv("SWEEP_SCALES")) {
        scales.clear();
        std::istringstream in(given);
        for (std::string item; std::getline(in, item, ',');) scales.push_back(std::stod(item));
    }
    const std::string modes = std::getenv("SWEEP_MODES") ? std::getenv("SWEEP_MODES") : "points,matrix";
    const long watched = std::getenv("SWEEP_STRAND") ? std::atol(std::getenv("SWEEP_STRAND")) : -1;
    const bool printsPoints = std::getenv("SWEEP_POINTS") != nullptr;
    const double bar = std::getenv("SWEEP_BAR") ? std::stod(std::getenv("SWEEP_BAR")) : 1e-4;
    const std::filesystem::path groom =
        groomName[0] == '/' ? std::filesystem::path(groomName)
                            : std::filesystem::path(SourcePath(std::string("res/grooms/") + groomName + ".plgroom"));

    showsEveryStrand_ = true;
    const Strands whole = Grow(groom, obj, 1, 1);
    Geometry::Box3f bounds;
    for (const auto& [id, strand] : whole)
        for (const Vector3f& point : strand.points) bounds += point;
    const double size = bounds.dim().length();
    for (const auto& [id, strand] : whole) {
        if (long(strand.index) != watched) continue;
        const std::vector<Vector3f>& points = strand.points;
        double length = 0;
        for (std::size_t point = 1; point < points.size(); ++point)
            length += Distance(Geometry::Vector3d(points[point]), Geometry::Vector3d(points[point - 1]));
        std::ostringstream line;
        line.precision(5);
        line << "strand " << watched << " at size 1, " << length << " long; each segment's share of it / turn after:";
        for (std::size_t point = 1; point < points.size(); ++point) {
            const Geometry::Vector3d along = Geometry::Vector3d(points[point]) - Geometry::Vector3d(points[point - 1]);
            line << ' ' << along.length() / length;
            if (point + 1 == points.size()) break;
            const Geometry::Vector3d next = Geometry::Vector3d(points[point + 1]) - Geometry::Vector3d(points[point]);
            line << '/'
                 << std::acos(std::clamp(Dot(along, next) / (along.length() * next.length()), -1.0, 1.0)) * 180 /
                        std::numbers::pi;
        }
        std::cout << line.str() << std::endl;
    }
    for (const bool byMatrix : {false, true}) {
        if (modes.find(byMatrix ? "matrix" : "points") == std::string::npos) continue;
        for (const double scale : scales) {
            const Strands scaled = byMatrix ? Grow(groom, obj, 1, scale) : Grow(groom, ScaleObj(obj, scale), scale, 1);
            int missing = 0, moved = 0, reordered = 0;
            double worst = 0;
            std::vector<std::pair<double, std::size_t>> strays;
            for (const auto& [id, strand] : whole) {
                const auto found = scaled.find(id);
                if (found == scaled.end()) {
                    ++missing;
                    continue;
                }
                const std::vector<Vector3f>& points = found->second.points;
                std::vector<double> offsets;
                double farthest = points.size() == strand.points.size() ? 0 : HUGE_VAL;
                for (std::size_t point = 0; farthest != HUGE_VAL && point < points.size(); ++point) {
                    offsets.push_back(
                        Distance(Geometry::Vector3d(points[point]), Geometry::Vector3d(strand.points[point]) * scale) /
                        (scale * size));
                    farthest = std::max(farthest, offsets.back());
                }
                worst = std::max(worst, farthest);
                if (!(farthest <= bar)) {
                    ++moved;
                    strays.emplace_back(farthest, strand.index);
                }
                reordered += found->second.index != strand.index;
                if (long(strand.index) == watched && printsPoints) {
                    std::ostringstream dump;
                    dump.precision(9);
                    for (std::size_t point = 0; point < points.size(); ++point)
                        dump << "point " << point << ' ' << strand.points[point][0] << ' ' << strand.points[point][1]
                             << ' ' << strand.points[point][2] << ' ' << points[point][0] << ' ' << points[point][1]
                             << ' ' << points[point][2] << '\n';
                    std::cout << dump.str() << "size " << size << std::endl;
                }
                if (long(strand.index) == watched) {
                    std::ostringstream line;
                    line << "strand " << watched << " at " << scale << ", each point's offset over the size:";
                    for (const double offset : offsets) line << ' ' << offset;
                    std::cout << line.str() << std::endl;
                }
            }
            std::ranges::sort(strays, std::greater<>());
            std::ostringstream line;
            line << "SWEEP " << groomName << ' ' << meshName << ' ' << (byMatrix ? "matrix" : "points") << ' ' << scale
                 << ": " << whole.size() << " strands, " << scaled.size() << " scaled; missing " << missing
                 << ", stray " << moved << ", reordered " << reordered << "; worst " << worst << "; farthest";
            for (std::size_t k = 0; k < std::min<std::size_t>(strays.size(), 6); ++k)
                line << ' ' << strays[k].second << ':' << strays[k].first;
            std::cout << line.str() << std::endl;
        }
    }
}

class StoredGroomData : public ImportedGrooms {
protected:
    using Values = std::map<Quorvel::Plumara::StrandId, float>;
    using IHair = Quorvel::Plumara::IHair;
    /// What the stack wrote into one strand of the hair.
    using Reader = std::function<std::vector<float>(const IHair&, int strand)>;
    using Samples = std::map<Quorvel::Plumara::StrandId, std::vector<float>>;

    /// The value of the last channel of each strand, by its id, of a groom grown at `scale` on the mesh of `obj`,
    /// scaled by `matrixScale`; with `kept`, the groom that the hair's stack makes is written there.
    Values GrowChannel(const std::filesystem::path& groom, const std::string& obj, double scale,
                       const std::filesystem::path& kept = {}, double matrixScale = 1) {
        Values values;
        const Reader lastChannel = [](const IHair& hair, int strand) -> std::vector<float> {
            const int count = hair.GetStrandChannelCount(IHair::PerStrand);
            if (!count) return {};
            return {hair.ReadStrandChannel(IHair::PerStrand, count - 1)[strand]};
        };
        for (auto& [id, read] : Grow(groom, obj, scale, lastChannel, kept, matrixScale))
            if (!read.empty()) values[id] = read.front();
        return values;
    }

    /// What `read` finds in each strand, by its id, of a groom grown at `scale` on the mesh of `obj`, scaled by
    /// `matrixScale`; with `kept`, the groom that the hair's stack makes is written there.
    Samples Grow(const std::filesystem::path& groom, const std::string& obj, double scale, const Reader& read,
                 const std::filesystem::path& kept = {}, double matrixScale = 1) {
        const std::filesystem::path folder = folder_.Path();
        const std::filesystem::path file = folder / "mesh.obj";
        std::ofstream(file) << obj;
        String error;
        std::unique_ptr<PolygonObject> imported = Host::ImportObj(Filename(file.string()), &error);
        EXPECT_TRUE(imported) << error;
        if (!imported) return {};
        imported->SetRelScale(Vector(matrixScale));
        BaseObject* mesh = Doc().InsertObject(std::move(imported));
        EXPECT_TRUE(CreateGroom(Filename(groom.string()), &Doc(), {mesh}, scale, 1));
        // Every strand that the groom renders.
        if (BaseObject* fromGuides = FindFirstObjectByType(&Doc(), PluginId::HairFromGuidesModifier))
            SetNodeFloat(fromGuides, HairFromGuidesModifier::ViewportFraction, 1.0);
        Evaluate();
        BaseObject* hair = Doc().GetActiveObject();
        Samples values;
        if (const auto published = GetPublishedHair(hair)) {
            const std::vector<Quorvel::Plumara::StrandId> ids = published->GetStrandIds();
            for (int strand = 0; strand < published->GetStrandCount(); ++strand)
                values[ids.at(strand)] = read(*published, strand);
        }
        if (!kept.empty()) WriteGroom(RecordGroom(*hair, L"Kept", true, {}).groom, Filename(kept.string()));
        Doc().DoUndo();
        const std::unique_ptr<BaseObject> removed = mesh->Remove();
        return values;
    }
};

// The values that Generate Strand Data stores are lengths while its method measures lengths or positions, as its
// source range is then: a groom that keeps them grows at a scale the values of its own size times the scale, and
// one generated from a groom picked at a scale keeps them at that size. The values of other methods, and a share of
// the source range, stay as they are.
TEST_F(StoredGroomData, OfLengthsGrowsWithTheGroom) {
    const struct {
        const char *name, *values;
        bool isLength;
    } cases[] = {
        {"strand length", R"(generationMethod="StrandLength" useTargetValueRange="false")", true},
        {"object position", R"(generationMethod="ObjectSpacePosition" useTargetValueRange="false")", true},
        {"strand length within a source range",
         R"(generationMethod="StrandLength" useSourceValueRange="true" minimumSourceValue="5" maximumSourceValue="9" )"
         R"(useTargetValueRange="false")",
         false},
        {"random", R"(generationMethod="Random" useTargetValueRange="false")", false},
    };
    const std::filesystem::path folder = folder_.Path();
    const std::string obj = MakeNgonSheet();
    for (const auto& stored : cases) {
        SCOPED_TRACE(stored.name);
        const bool isLength = stored.isLength;
        std::ofstream(folder / "Stored.plgroom")
            << "<?xml version=\"1.0\"?>\n<Groom name=\"Stored\" title=\"Stored\">\n<Stack>\n"
            << "<Sphere optional=\"true\" radius=\"50\" />\n"
            << "<GuidesFromMesh count=\"100\" length=\"8\" lengthRandomness=\"0.6\" pointCount=\"9\" />\n"
            << "<HairFromGuides renderCount=\"1000\" />\n"
            << "<GenerateStrandData targetData=\"NewStrandDataChannel\" isStoringValues=\"true\" " << stored.values
            << " />\n</Stack>\n</Groom>\n";
        const auto whole = GrowChannel(folder / "Stored.plgroom", obj, 1, folder / "Kept.plgroom");
        ASSERT_GT(whole.size(), 300u);
        ASSERT_THAT(ReadFile((folder / "Kept.plgroom").string()), testing::HasSubstr("<storedValues>"));
        const auto expectScaled = [&](const Values& scaled, double scale) {
            ASSERT_EQ(scaled.size(), whole.size());
            float size = 0;
            for (const auto& [id, value] : whole) size = std::max(size, std::abs(value));
            double largest = 0;
            for (const auto& [id, value] : whole)
                largest = std::max(largest, std::abs(scaled.at(id) - value * (isLength ? scale : 1)) /
                                                (size * (isLength ? scale : 1)));
            EXPECT_LT(largest, 1e-5);
        };
        for (const double scale : {0.01, 0.37, 7.3, 100.0}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale);
            expectScaled(GrowChannel(folder / "Kept.plgroom", ScaleObj(obj, scale), scale), scale);
        }
        // Generated from the stack picked at 7.3, and picked again at 0.37; and generated from the stack on a mesh
        // scaled by its matrix, at the size that it is seen.
        GrowChannel(folder / "Kept.plgroom", ScaleObj(obj, 7.3), 7.3, folder / "Twice.plgroom");
        GrowChannel(folder / "Kept.plgroom", obj, 1, folder / "Seen.plgroom", 7.3);
        {
            SCOPED_TRACE("scaled twice");
            expectScaled(GrowChannel(folder / "Twice.plgroom", ScaleObj(obj, 7.3 * 0.37), 0.37), 7.3 * 0.37);
        }
        SCOPED_TRACE("generated from a mesh scaled by its matrix");
        expectScaled(GrowChannel(folder / "Seen.plgroom", ScaleObj(obj, 7.3), 1), 7.3);
    }
}

// Every target takes the stored values as the method gives them: per strand or per vertex, as widths, as texture
// coordinates, through a target range. Those of lengths and positions grow with the groom, also when they were
// measured on a mesh scaled by its matrix; the same groom at its own size gives the same bits, and the same on one
// thread as on eight.
TEST_F(StoredGroomData, GrowsWithTheGroomInEveryTarget) {
    const auto vertices = [](const IHair& hair, int strand) {
        const Quorvel::Plumara::StrandTopology topology = hair.GetStrandLayout()[strand];
        return std::pair(topology.startingVertexIndex, topology.vertexCount);
    };
    const Reader lastStrandChannel = [](const IHair& hair, int strand) {
        return std::vector<float>{
            hair.ReadStrandChannel(IHair::PerStrand, hair.GetStrandChannelCount(IHair::PerStrand) - 1)[strand]};
    };
    const Reader lastVertexChannel = [&](const IHair& hair, int strand) {
        const auto [first, count] = vertices(hair, strand);
        const Span<const float> channel =
            hair.ReadStrandChannel(IHair::PerVertex, hair.GetStrandChannelCount(IHair::PerVertex) - 1);
        return std::vector<float>(channel.begin() + first, channel.begin() + first + count);
    };
    const Reader widths = [&](const IHair& hair, int strand) {
        const auto [first, count] = vertices(hair, strand);
        const Span<const float> all = hair.ReadWidths();
        return std::vector<float>(all.begin() + first, all.begin() + first + count);
    };
    const Reader coordinates = [&](const IHair& hair, int strand) {
        const bool isPerStrand = hair.GetTextureCoordinateDataType(1) == IHair::PerStrand;
        const auto [first, count] = isPerStrand ? std::pair(strand, 1) : vertices(hair, strand);
        const Span<const Vector3f> all = hair.ReadTextureCoordinates(1);
        std::vector<float> read;
        for (int i = first; i < first + count; ++i)
            for (int axis = 0; axis < 3; ++axis) read.push_back(all[i][axis]);
        return read;
    };
    const struct {
        const char *name, *values;
        const Reader& read;
        bool isLength, isInWorld = false;
    } cases[] = {
        {"positions as widths",
         R"(generationMethod="ObjectSpacePosition" targetData="Widths" useTargetValueRange="false")", widths, true},
        {"random widths in a range",
         R"(generationMethod="Random" targetData="Widths" minimumTargetValue="0.02" maximumTargetValue="0.1")", widths,
         true},
        {"positions of every vertex",
         R"(generationMethod="ObjectSpacePosition" newChannelType="1" sampleValueCount="3" )"
         R"(useTargetValueRange="false")",
         lastVertexChannel, true},
        {"world positions as texture coordinates",
         R"(generationMethod="WorldSpacePosition" targetData="TextureCoordinates" targetChannelIndex="1" )"
         R"(useTargetValueRange="false")",
         coordinates, true, true},
        {"world positions within a source range",
         R"(generationMethod="WorldSpacePosition" useSourceValueRange="true" minimumSourceValue="-20" )"
         R"(maximumSourceValue="30" useTargetValueRange="false")",
         lastStrandChannel, false},
        {"lengths in the target range", R"(generationMethod="StrandLength")", lastStrandChannel, false},
        {"curviness", R"(generationMethod="StrandCurviness" useTargetValueRange="false")", lastStrandChannel, false},
    };
    const std::filesystem::path folder = folder_.Path();
    const std::string obj = MakeNgonSheet();
    for (const auto& stored : cases) {
        SCOPED_TRACE(stored.name);
        std::ofstream(folder / "Stored.plgroom")
            << "<?xml version=\"1.0\"?>\n<Groom name=\"Stored\" title=\"Stored\">\n<Stack>\n"
            << "<Sphere optional=\"true\" radius=\"50\" />\n"
            << "<GuidesFromMesh count=\"100\" length=\"8\" lengthRandomness=\"0.6\" pointCount=\"9\" />\n"
            << "<HairFromGuides renderCount=\"1000\" />\n<Curl magnitude=\"2\" />\n"
            << "<GenerateStrandData isStoringValues=\"true\" " << stored.values << " />\n</Stack>\n</Groom>\n";
        const Samples whole = Grow(folder / "Stored.plgroom", obj, 1, stored.read, folder / "Kept.plgroom");
        ASSERT_GT(whole.size(), 300u);
        ASSERT_THAT(ReadFile((folder / "Kept.plgroom").string()), testing::HasSubstr("<storedValues>"));
        float size = 0;
        for (const auto& [id, values] : whole)
            for (const float value : values) size = std::max(size, std::abs(value));
        ASSERT_GT(size, 0);
        const auto expectScaled = [&](const Samples& scaled, double factor) {
            ASSERT_EQ(scaled.size(), whole.size());
            double largest = 0;
            for (const auto& [id, values] : whole) {
                ASSERT_EQ(scaled.at(id).size(), values.size());
                for (std::size_t i = 0; i < values.size(); ++i)
                    largest = std::max(largest, std::abs(scaled.at(id)[i] - values[i] * factor) / (size * factor));
            }
            EXPECT_LT(largest, 1e-5);
        };
        EXPECT_EQ(Grow(folder / "Kept.plgroom", obj, 1, stored.read), whole);
        for (const double scale : {0.37, 7.3}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale);
            expectScaled(Grow(folder / "Kept.plgroom", ScaleObj(obj, scale), scale, stored.read),
                         stored.isLength ? scale : 1);
        }
        const auto atScale = [&] { return Grow(folder / "Kept.plgroom", ScaleObj(obj, 7.3), 7.3, stored.read); };
        EXPECT_EQ(Testing::WithThreads(1, atScale), Testing::WithThreads(8, atScale));
        // On a mesh scaled by its matrix, the hair's own space keeps the groom's size, but the world is the larger.
        {
            SCOPED_TRACE("picked on a mesh scaled by its matrix");
            expectScaled(Grow(folder / "Kept.plgroom", obj, 1, stored.read, {}, 7.3), stored.isInWorld ? 7.3 : 1);
        }
        {
            SCOPED_TRACE("picked at 0.37 on a mesh scaled by its points by 0.37 and by its matrix by 7.3");
            expectScaled(Grow(folder / "Kept.plgroom", ScaleObj(obj, 0.37), 0.37, stored.read, {}, 7.3),
                         stored.isLength ? 0.37 * (stored.isInWorld ? 7.3 : 1) : 1);
            // The picker at 0.37 on a mesh of that size, seen at 7.3.
            SCOPED_TRACE("and as the picker does, at the size that the mesh is seen");
            expectScaled(Grow(folder / "Kept.plgroom", ScaleObj(obj, 0.37 / 7.3), 0.37 / 7.3, stored.read, {}, 7.3),
                         stored.isLength ? (stored.isInWorld ? 0.37 : 0.37 / 7.3) : 1);
        }
        SCOPED_TRACE("measured on a mesh scaled by its matrix");
        const Samples seen = Grow(folder / "Stored.plgroom", obj, 1, stored.read, folder / "Seen.plgroom", 7.3);
        expectScaled(Grow(folder / "Seen.plgroom", ScaleObj(obj, 7.3), 1, stored.read), stored.isLength ? 7.3 : 1);
        // Picked again on that mesh at the size that it is seen, as the picker does.
        EXPECT_EQ(Grow(folder / "Seen.plgroom", obj, 1 / 7.3, stored.read, {}, 7.3), seen);
    }
}

class MadeStoredGroomData : public StoredGroomData {
protected:
    /// What the stack does before it stores its values: the hair object, its Generate Strand Data and the mesh.
    using Preparation = std::function<void(BaseObject& hair, BaseObject& data, BaseObject& mesh)>;

    /// Picks a groom of Guides from Mesh, Hair from Guides, Curl and a Generate Strand Data of `values` on the mesh of
    /// `obj`, scaled by `matrixScale`; once `prepare` has run, stores the values and writes the groom that the stack
    /// makes to `kept`.
    void Make(const std::string& values, const std::string& obj, double matrixScale, const Preparation& prepare,
              const std::filesystem::path& kept) {
        const std::filesystem::path folder = folder_.Path();
        std::ofstream(folder / "Live.plgroom")
            << "<?xml version=\"1.0\"?>\n<Groom name=\"Live\" title=\"Live\">\n<Stack>\n"
            << "<Sphere optional=\"true\" radius=\"50\" />\n"
            << "<GuidesFromMesh count=\"100\" length=\"8\" lengthRandomness=\"0.6\" pointCount=\"9\" />\n"
            << "<HairFromGuides renderCount=\"1000\" />\n<Curl magnitude=\"2\" />\n"
            << "<GenerateStrandData " << values << " />\n</Stack>\n</Groom>\n";
        std::ofstream(folder / "mesh.obj") << obj;
        String error;
        std::unique_ptr<PolygonObject> imported = Host::ImportObj(Filename((folder / "mesh.obj").string()), &error);
        ASSERT_TRUE(imported) << error;
        imported->SetRelScale(Vector(matrixScale));
        BaseObject* mesh = Doc().InsertObject(std::move(imported));
        ASSERT_TRUE(CreateGroom(Filename((folder / "Live.plgroom").string()), &Doc(), {mesh}, 1, 1));
        Evaluate();
        BaseObject* hair = Doc().GetActiveObject();
        BaseObject* data = FindFirstObjectByType(&Doc(), PluginId::GenerateStrandDataModifier);
        ASSERT_TRUE(hair && data);
        prepare(*hair, *data, *mesh);
        Edit(data, GenerateStrandDataModifier::StoreValues, true);
        Evaluate();
        WriteGroom(RecordGroom(*hair, L"Kept", true, {}).groom, Filename(kept.string()));
        for (BaseObject* made : {hair, mesh}) const std::unique_ptr<BaseObject> removed = made->Remove();
    }

    /// Expects `scaled` to be `whole` times `factor`, within 1e-5 of the largest value.
    static void ExpectScaled(const Samples& scaled, const Samples& whole, double factor) {
        ASSERT_EQ(scaled.size(), whole.size());
        float size = 0;
        for (const auto& [id, values] : whole)
            for (const float value : values) size = std::max(size, std::abs(value));
        ASSERT_GT(size, 0);
        double largest = 0;
        for (const auto& [id, values] : whole) {
            ASSERT_EQ(scaled.at(id).size(), values.size());
            for (std::size_t i = 0; i < values.size(); ++i)
                largest = std::max(largest, std::abs(scaled.at(id)[i] - values[i] * factor) / (size * factor));
        }
        EXPECT_LT(largest, 1e-5);
    }

    /// The three channels that Generate Strand Data writes a position of each vertex to.
    static std::vector<float> ReadPositions(const IHair& hair, int strand) {
        const Quorvel::Plumara::StrandTopology topology = hair.GetStrandLayout()[strand];
        const int count = hair.GetStrandChannelCount(IHair::PerVertex);
        std::vector<float> read;
        for (int vertex = topology.startingVertexIndex; vertex < topology.startingVertexIndex + topology.vertexCount;
             ++vertex)
            for (int axis = 0; axis < 3; ++axis)
                read.push_back(hair.ReadStrandChannel(IHair::PerVertex, count - 3 + axis)[vertex]);
        return read;
    }
};

// While a later operator has the hair object follow another object, larger, turned and placed elsewhere, world
// positions are measured in the world and object positions in the hair object's space, that object's, as every length
// of the stack is; a groom made there grows with its scale by points and by matrix, world positions also with the
// scale at which the mesh is seen, also when the mesh that it was made on was scaled by its matrix.
TEST_F(MadeStoredGroomData, OfPositionsWhileTheHairObjectFollowsAnotherObjectGrowsWithTheGroom) {
    const std::filesystem::path folder = folder_.Path();
    const std::string obj = MakeNgonSheet();
    for (const auto& [method, inWorld] : {std::pair("WorldSpacePosition", true), {"ObjectSpacePosition", false}}) {
        const bool isInWorld = inWorld;
        for (const double matrixScale : {1.0, 7.3}) {
            SCOPED_TRACE(testing::Message() << method << " measured on a mesh scaled by " << matrixScale);
            const Preparation follow = [&](BaseObject& hair, BaseObject& data, BaseObject&) {
                PolygonObject* other = AddQuadStrip(2);
                other->SetName("followed");
                other->SetMg(MatrixMove(Vector(40, -25, 60)) * MatrixRotY(0.6) * MatrixScale(Vector(2.5)));
                BaseObject* follower =
                    Doc().InsertObject(BaseObject::Alloc(PluginId::GroundStrandsModifier), &hair, data.GetPred());
                ASSERT_TRUE(PlOperator::FromObject(follower)->SetInputMesh(other));
                Evaluate();
                Edit(follower, GroundStrandsBase::SetPositions, false);
                Edit(follower, GroundStrandsBase::SetRotations, false);
                Edit(follower, GroundStrandsBase::Ungrounded, false);
                ASSERT_EQ(PlOperator::GetHairObjectData(&data)->GetFollowedObject(), other);
                const auto published = GetPublishedHair(&hair);
                ASSERT_TRUE(published);
                const StrandPoints points = GetAllStrands(*published);
                std::vector<float> measured, expected;
                for (int strand = 0; strand < published->GetStrandCount(); ++strand) {
                    std::ranges::copy(ReadPositions(*published, strand), std::back_inserter(measured));
                    for (const Vector3f& point : points[strand]) {
                        const Vector3f there = isInWorld ? GetCommonValue(hair.GetMg() * GetHostValue(point)) : point;
                        for (int axis = 0; axis < 3; ++axis) expected.push_back(there[axis]);
                    }
                }
                ASSERT_EQ(measured.size(), expected.size());
                ASSERT_GT(measured.size(), 300u);
                ExpectScaled({{{}, measured}}, {{{}, expected}}, 1);
            };
            Make(std::string("generationMethod=\"") + method +
                     R"(" newChannelType="1" sampleValueCount="3" useTargetValueRange="false")",
                 obj, matrixScale, follow, folder / "Followed.plgroom");
            if (BaseObject* followed = Doc().SearchObject(String("followed"))) std::ignore = followed->Remove();
            const Samples whole = Grow(folder / "Followed.plgroom", obj, 1, ReadPositions);
            ASSERT_GT(whole.size(), 300u);
            for (const double scale : {0.37, 7.3}) {
                SCOPED_TRACE(testing::Message() << "at " << scale << " by points");
                ExpectScaled(Grow(folder / "Followed.plgroom", ScaleObj(obj, scale), scale, ReadPositions), whole,
                             scale);
                SCOPED_TRACE("and by its matrix");
                ExpectScaled(Grow(folder / "Followed.plgroom", obj, 1, ReadPositions, {}, scale), whole,
                             isInWorld ? scale : 1);
            }
        }
    }
}

// Distances to an object are lengths in the hair's space: kept in a groom they grow with it by its points, and stay
// by its matrix; measured on a mesh scaled by its matrix, with the object beside it scaled alike, the groom made there
// is the groom at that size.
TEST_F(MadeStoredGroomData, OfDistancesToAnObjectGrowsWithTheGroom) {
    const std::filesystem::path folder = folder_.Path();
    const std::string obj = MakeNgonSheet();
    const Reader lastStrandChannel = [](const IHair& hair, int strand) {
        return std::vector<float>{
            hair.ReadStrandChannel(IHair::PerStrand, hair.GetStrandChannelCount(IHair::PerStrand) - 1)[strand]};
    };
    const auto measureAt = [&](double matrixScale) -> Preparation {
        return [&, matrixScale](BaseObject&, BaseObject& data, BaseObject&) {
            PolygonObject* other = AddQuadStrip(2);
            other->SetName("measured");
            other->SetMg(MatrixScale(Vector(matrixScale)) * MatrixMove(Vector(20, 30, -15)) * MatrixRotX(0.4) *
                         MatrixScale(Vector(6)));
            InExcludeData list;
            list.InsertObject(other);
            Edit(&data, GenerateStrandDataModifier::Objects, GeData(InExcludeData::TypeId, list));
        };
    };
    const std::string values = R"(generationMethod="StrandDistanceToObject" useTargetValueRange="false")";
    Make(values, obj, 1, measureAt(1), folder / "Kept.plgroom");
    Make(values, obj, 7.3, measureAt(7.3), folder / "Seen.plgroom");
    while (BaseObject* measured = Doc().SearchObject(String("measured"))) std::ignore = measured->Remove();
    const Samples whole = Grow(folder / "Kept.plgroom", obj, 1, lastStrandChannel);
    ASSERT_GT(whole.size(), 300u);
    for (const double scale : {0.37, 7.3}) {
        SCOPED_TRACE(testing::Message() << "at " << scale << " by points");
        ExpectScaled(Grow(folder / "Kept.plgroom", ScaleObj(obj, scale), scale, lastStrandChannel), whole, scale);
        SCOPED_TRACE("and by its matrix");
        ExpectScaled(Grow(folder / "Kept.plgroom", obj, 1, lastStrandChannel, {}, scale), whole, 1);
    }
    SCOPED_TRACE("measured on a mesh scaled by its matrix");
    ExpectScaled(Grow(folder / "Seen.plgroom", ScaleObj(obj, 7.3), 1, lastStrandChannel), whole, 7.3);
}

}  // namespace
}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
