#pragma once

#include "Alembic/Schemas/CurvesReader.h"
#include "Plumara/Private/Exchange/Import/StrandSource.h"
#include "Plumara/Private/Hair/HairBaseSA.h"

namespace Quorvel::Plumara {

/// The strands of a curves object, laid out as in its first sample; the result lasts as long as the archive.
///
/// Samples with other point counts, and arrays that do not fit the counts, are passed over. Throws
/// `Alembic::ArchiveError` when point counts are negative or do not add up to their points.
StrandSource OpenCurvesSource(const Alembic::CurvesReader& curves, const HairBaseSA::HairComponentSelection& selection,
                              bool firstSampleOnly, ReadBudget& budget);

}  // namespace Quorvel::Plumara
