#pragma once

#include <vector>

#include "Platform/Host/Values/InExcludeData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Puts the materials of a list on a generated mesh, which has a selection tag "Strand Selection.<id>" for each
/// material id that its faces have when there are several.
///
/// When every id is an index into the list, each selection takes the material of its id; otherwise they take the
/// list's materials in turn. A list of one material, or a mesh of one id, puts one material on all faces: that of the
/// id, or else the first.
/// `materialIds` are the ids that the faces have, each once and in ascending order. The turns are counted over
/// `wholeIds` where it is not empty, the ids of a whole of whose strands the mesh holds a share, so that each id takes
/// the material that it takes in a mesh of the whole.
void AssignMaterialsToFaces(PolygonObject& mesh, const BaseDocument* doc, const InExcludeData& materials,
                            const std::vector<int>& materialIds, const std::vector<int>& wholeIds = {});

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
