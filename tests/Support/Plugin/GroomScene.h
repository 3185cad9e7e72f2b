#pragma once

// Building, evaluating and reading grooms in the active document of a `PluginTest`.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/Host/Objects/PolygonObject.h"
#include "Platform/Host/View/DrawCall.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlugId.h"

namespace Quorvel::Testing {

namespace Plugin = Plugins::Maxon::C4D::Plumara;

/// A hair object and its stack.
struct Groom {
    BaseObject* hair = nullptr;
    /// In the order in which they were added.
    std::vector<BaseObject*> operators;

    BaseObject* operator[](int index) const { return operators.at(index); }

    /// Appends an operator, whose mesh plug, if it has one, is linked to `mesh`.
    BaseObject* Add(int type, const BaseObject* mesh = nullptr);
    /// Appends a Ground Strands on `object` that moves no strand, and evaluates: the hair object then follows `object`.
    BaseObject* AddFollower(const BaseObject* object);
};

/// Adds a hair object with these operators, growing on `mesh`. Throws for a type that is not registered.
Groom AddGroom(const BaseObject* mesh, const std::vector<int>& operatorTypes);

/// Adds unit squares side by side along x that face up y, with texture coordinates.
PolygonObject* AddQuadStrip(int count = 1);

/// Evaluates the document and runs the main loop until it is idle; the test fails if it never is.
void Evaluate();

/// Changes a parameter or presses a button as the artist does, and evaluates; the test fails if the artist could not.
void Edit(BaseList2D* node, const DescID& id, const GeData& value);
void Press(BaseList2D* node, const DescID& id);

/// The hair that a hair object hands to other plug-ins; null when it has none.
std::shared_ptr<Plumara::IHair> GetPublishedHair(BaseObject* hairObject);

/// The points of each strand of a hair by its id; none without hair.
std::map<unsigned, std::vector<Geometry::Vector3f>> GetStrandsById(const std::shared_ptr<Plumara::IHair>& hair);

/// The farthest that a point of one strand lies from that of the same id in the other; 1e30 where they differ in
/// strands or points.
float GetLargestMove(const std::map<unsigned, std::vector<Geometry::Vector3f>>& some,
                     const std::map<unsigned, std::vector<Geometry::Vector3f>>& all);

/// The strands of the hair object of this name in a render of the active document, by their ids.
std::map<unsigned, std::vector<Geometry::Vector3f>> Render(const char* name);

/// How many of the strands that the viewport shows have no strand of their id and point count in a render, and how far
/// the others lie from theirs at most.
std::pair<int, float> CompareWithRender(const std::map<unsigned, std::vector<Geometry::Vector3f>>& shown,
                                        const std::map<unsigned, std::vector<Geometry::Vector3f>>& rendered);

/// The strands that the viewport shows away from the render's strand of their id: how many have no strand of their id
/// and point count in the render or lie farther than a tolerance from it at some point, and how far the farthest lies.
struct Strays {
    int count = 0;
    float largest = 0;
};
Strays FindStrays(const std::map<unsigned, std::vector<Geometry::Vector3f>>& shown,
                  const std::map<unsigned, std::vector<Geometry::Vector3f>>& rendered, float tolerance);

/// A copy of what an operator's plug holds; null when it has no such plug.
std::shared_ptr<Plugin::Hair> GetPlugHair(const BaseObject* op, Plugin::PlugId plug);

/// Draws the viewport, and gives the lines and points that were drawn in a hair object's space, its placeholder aside.
std::vector<Host::DrawCall> DrawGroom(const BaseObject* hairObject);

}  // namespace Quorvel::Testing
