#pragma once

// Testing, finding and inserting scene objects. Null in gives false, 0 or null out.

#include "Platform/Host/Documents/BaseDocument.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// Whether the node's class is registered as a spline.
bool ObjectIsSpline(const BaseList2D* node);

/// Whether the node is an object whose cache is a line object.
bool ObjectHasSplineCache(const BaseList2D* node);

bool ObjectHasCache(const BaseObject* object);

/// Whether the object's cache, not the object itself, has been deformed.
bool ObjectHasDeformCache(const BaseObject* object);

/// The object as its generator and its deformers leave it.
const BaseObject& GetEvaluatedState(const BaseObject& object);

/// Null stands for the active document.
bool IsInteractiveRenderRegionEnabled(BaseDocument* doc);

/// The object after `current` when the subtree of `root` is walked depth first, parents before children.
BaseObject* WalkDownObject(const BaseObject* root, const BaseObject* current);

// Searches in that order, for the exact type.
BaseObject* FindFirstObjectByType(BaseObject* root, int type, bool includeRoot);
BaseObject* FindFirstObjectByType(const BaseDocument* doc, int type);

/// Appends to `result`, and gives its size afterwards.
int FindAllObjectsByType(const BaseDocument* doc, int type, AtomArray& result);

int GetChildrenCount(const BaseObject* object);
void DeleteAllChildren(BaseObject* object);

/// Inserts an object that the object list does not show, and gives it back.
BaseObject* InsertObjectHidden(BaseDocument* doc, std::unique_ptr<BaseObject> object, BaseObject* parent,
                               BaseObject* predecessor);

/// Switches an object off in the viewport, or lets it follow its parent.
void SetObjectVisible(BaseObject* object, bool visible);

}  // namespace Quorvel::Plugins::Maxon::C4D
