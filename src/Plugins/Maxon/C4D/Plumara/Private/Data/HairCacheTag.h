#pragma once

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Platform/Host/Plugins/TagData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class HairData;

/// The relay through which the operators of a stack hand strands on. It sits on the hair object's placeholder, and
/// holds the latest strands with the stack position of their writer. `PlOperator` has the protocol.
class HairCacheTag : public TagData {
public:
    enum Parameter {
        Strands = 2001,
        WriterPosition = 2002,
        WriterName = 2003,
        WriteTime = 2004,
        Closed = 2005,
        GuidesWriterPosition = 2100,
        GuidesWriterName = 2101,
    };

    /// The position for reading the strands whoever wrote them.
    static constexpr int AnyWriter = -1;

    /// The strands, which live in `holder`, if an operator before `position` wrote them.
    HairData* GetStrands(GeData& holder, int position) const;
    /// Null empties the strands.
    bool SetStrands(const HairData* data, const String& name, int position);
    /// Records a writer.
    bool TouchCache(const String& name, int position, bool guides);

    /// Whether the last writer comes before a position.
    bool CheckCache(int position) const { return Data().GetInt32(WriterPosition) < position; }
    /// Whether the last guides were written at a position.
    bool CheckGuides(int position) const { return Data().GetInt32(GuidesWriterPosition) == position; }

    bool IsCacheClosed() const { return Data().GetBool(Closed); }
    void SetCacheClosed(bool closed);

    bool Init(GeListNode* node) override;
    bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                      const BaseContainer* settings) override;

private:
    BaseContainer& Data() const { return *Get()->GetDataInstance(); }
};

bool RegisterHairCacheTag();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
