#pragma once

#include "Platform/Host/Forward.h"

// Which objects an operator takes as a surface or as curves.
namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Whether strands can grow on a node. A polygon selection tag stands for its object.
bool ValidateDistributionMeshObjectType(const C4DAtom* node);
/// Whether guides can be made from a node.
bool ValidateInputCurvesObjectType(const C4DAtom* node);

// These tell the host what may be dropped on a link or an in/exclude list, while a description is being built.
void C4DGUISetupLinkForDistributionMesh(Description* description, int parameterId);
void C4DGUISetupLinkForCurves(Description* description, int parameterId);
/// Accepts operators besides what the parameter accepts already.
void AcceptPlumaraModifiers(Description* description, int parameterId);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
