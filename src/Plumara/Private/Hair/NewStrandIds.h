#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/StrandId.h"

namespace Quorvel::Plumara {

class IHair;

/// A strand of a whole hair that a share of it lacks, or a new strand that an operator adds for one: its id, or the id
/// that it wants, and its slot, the number of the share's strands that come before it, or before its source.
struct AbsentStrand {
    int slot = 0;
    StrandId id = StrandIdInvalid;

    friend bool operator==(const AbsentStrand&, const AbsentStrand&) = default;
};

/// The strands that a whole hair holds and a share of it lacks, in the whole hair's order. The share's strands stand in
/// the whole hair in their own order.
struct AbsentStrands {
    std::vector<AbsentStrand> inOrder;

    /// The strands must be in the whole hair's order, their slots ascending.
    static AbsentStrands FromOrder(std::vector<AbsentStrand> inOrder) { return {std::move(inOrder)}; }
    bool empty() const { return inOrder.empty(); }
};

/// Whether the strands that a share lacks stay in the whole hair beside an operator's new strands, as strands beside
/// their side strands or images, or give way to them, as strands to their copies.
enum class AbsentSources { Stay, GiveWay };

/// The strands of a whole hair, by their ids in its order, that a share of it, by the ids of its strands, lacks.
AbsentStrands FindAbsentStrands(Span<const StrandId> whole, Span<const StrandId> share);

/// Gives the strands of a hair from `first` on, which an operator has just added, the ids that they want, hashed from
/// the ids of the strands that they come from, as the strand store does: each in turn takes the first id of its wanted
/// one's chain of rehashes that no strand before it holds. `sources` holds the index of each new strand's source,
/// ascending; the new strands of one source follow each other.
///
/// In a share of a hair, `absent` holds the strands that the whole hair holds and the share lacks, and `absentNew` the
/// new strands that the operator adds for them in the whole hair, in its order. Each new strand is named as in the
/// whole hair: those of an absent source before those of the share's sources that follow it. Where the absent
/// strands give way to their new strands, the range is the whole hair and they hold no ids beside it. Returns the
/// strands that the whole hair holds after the operator and the share lacks; with none absent, returns none and the
/// ids are stored exactly as the store names them.
AbsentStrands SetNewStrandIds(IHair& hair, int first, Span<const int> sources, Span<const StrandId> wanted,
                              const AbsentStrands* absent = nullptr, Span<const AbsentStrand> absentNew = {},
                              AbsentSources absentSources = AbsentSources::Stay);

/// Keeps the ids that `SetNewStrandIds` gave a share's new strands for as long as all that they come from stays: the
/// share's strands before them, their sources and wanted ids, the absent strands, and `absentNewKey`, which holds
/// all else that names the new strands of the absent ones. Naming them asks for every strand of the whole hair, which
/// costs about as much as the share's own evaluation: an edit of shape alone then names nothing again.
class NewStrandIdCache {
public:
    /// The new strands of the absent ones, made only where the ids are named again.
    using AbsentNew = std::function<std::vector<AbsentStrand>()>;

    /// `SetNewStrandIds`, or the ids that it gave last where nothing that they come from has changed. Returns the
    /// strands that the whole hair holds after the operator and the share lacks; null where none is absent. Where
    /// the absent strands give way to their new strands, an empty `absent` may still have new strands of the whole
    /// hair that the share lacks.
    std::shared_ptr<const AbsentStrands> Set(IHair& hair, int first, Span<const int> sources,
                                             Span<const StrandId> wanted,
                                             const std::shared_ptr<const AbsentStrands>& absent,
                                             std::vector<std::uint64_t> absentNewKey, const AbsentNew& absentNew,
                                             AbsentSources absentSources = AbsentSources::Stay);

private:
    std::shared_ptr<const AbsentStrands> absent_, after_;
    std::vector<std::uint64_t> absentNewKey_;
    std::vector<StrandId> before_, wanted_, ids_;
    std::vector<int> sources_;
};

}  // namespace Quorvel::Plumara
