#pragma once

#include "Platform/Host/Objects/BaseObject.h"

/// Deletes the selected polygons (`PolygonObject::GetPolygonS`) of `op`, and the points that only they used.
inline constexpr int MCOMMAND_DELETE = 224;
/// Gives what `op` and its children evaluate to, as editable objects in the place of `op`. Lines become splines.
inline constexpr int MCOMMAND_CURRENTSTATETOOBJECT = 245;
/// Gives one polygon object, in world space, of all polygons that `op` and its children evaluate to. It has the tags of
/// the first of them, with the UVW, selection and vertex data of the others merged in by type and position.
inline constexpr int MCOMMAND_JOIN = 246;

enum class MODELINGCOMMANDMODE { ALL = 0, POLYGONSELECTION = 2 };

/// The arguments and the results of a modelling command.
struct ModelingCommandData {
    BaseDocument* doc = nullptr;
    /// Need not lie in `doc`. Without caches it is evaluated on a copy first; for a join, only when it is a generator.
    BaseObject* op = nullptr;
    MODELINGCOMMANDMODE mode = MODELINGCOMMANDMODE::ALL;
    std::vector<std::unique_ptr<BaseObject>> result = {};
};

/// False for an unknown command and when it finds nothing to work on.
bool SendModelingCommand(int command, ModelingCommandData& data);
