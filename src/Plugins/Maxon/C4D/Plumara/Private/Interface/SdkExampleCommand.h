#pragma once

#include "Platform/Host/Plugins/CommandData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Shows how another plug-in reads a hair object, through nothing but HairInterface.h: it prints what it finds on the
/// selected one, and can make a spline of its strands or copy out its mesh.
class PlumaraSdkExampleCommand : public CommandData {
public:
    enum SubCommand { PrintOnly, MakeSpline, ExtractPolygons };

    bool Execute(BaseDocument* doc, GeDialog* parent) override { return ExecuteSubID(doc, PrintOnly, parent); }
    bool ExecuteSubID(BaseDocument* doc, int subId, GeDialog* parent) override;
};

bool RegisterPlumaraPlumaraSdkExampleCommand();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
