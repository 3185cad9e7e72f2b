#pragma once

#include <map>
#include <set>
#include <string>

#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Attributes/RampAttributeFunction.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayGroup.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/C4DMapUser.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ModifierTable.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Plumara/Private/Strands/StrandChannel.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A modifier whose plugs, defaults, buttons, channel lists, maps, ramps and invalidation all follow from a table.
/// One that passes strands through an operator derives from `ShapingModifier`, which also has the `Compute`.
///
/// A class that overrides one of the host's callbacks calls this class's too.
class TableModifier : public PlModifier {
public:
    /// Invalidates the output, whatever the flags.
    void InvalidateOperator(int flags) override;
    /// Has the modifier compute again. Unlike `InvalidateOperator`, it never reaches a class's own caches.
    void InvalidateOutput();

    const ParameterIds& GetParameters() const override { return table_.GetCoreIndices(); }
    const std::map<int, int>& GetParamPlugs() const override { return table_.GetNodeIds(); }
    std::vector<int> GetChannelChoiceIds() const override;
    /// A parameter shapes the strands when its row invalidates something.
    bool IsShaping(int id) const override;

    // The host's callbacks

    bool Init(GeListNode* node) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    /// A member of the items reads and writes the element of the selected item.
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override;
    /// Plugs are disabled, and so is everything while the modifier is not part of a stack.
    bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                      const BaseContainer* settings) override;
    /// Stores the hair object in place of an operator in the lists and links that take hair objects, and a member of
    /// the items in the element of the selected item.
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;
    /// Notices changes that reach a map without a message, such as the repainting of a vertex map.
    void CheckDirty(BaseObject* op, BaseDocument* doc) override;
    /// The objects of the lists and links that are watched.
    void GetDependencies(AtomArray& objects, bool& hide) override;

protected:
    using Row = ModifierParameter;

    /// The table must outlive the modifier.
    explicit TableModifier(const ModifierTable& table);

    const ModifierTable::Contents& GetTable() const { return table_.GetContents(); }
    /// The arrays of the table's items, for `ParameterArrayAccess`.
    const ParameterArrayGroup& GetItemArrays() const { return items_; }

    // What a class may answer otherwise

    /// The class's own rules, for a modifier that is part of a stack.
    virtual bool IsParameterEnabled(int /*id*/) const { return true; }
    /// A parameter or a map has changed whose row has this level, which is not `Row::Nothing`. A class that keeps
    /// intermediate results drops those of that level, and then calls this.
    virtual void Invalidate(int /*level*/) { InvalidateOutput(); }

    // Reading the node

    bool GetBool(int id) const { return GetValues().GetBool(id); }
    /// An in/exclude list as it is now; null when the node has none.
    const InExcludeData* GetObjectList(int id, GeData& holder) const;
    int GetInt(int id) const { return GetValues().GetInt32(id); }
    float GetFloat(int id) const { return static_cast<float>(GetValues().GetFloat(id)); }
    Geometry::Vector3f GetVector(int id) const { return GetCommonValue(GetValues().GetVector(id)); }
    /// As UTF-8.
    std::string GetText(int id) const { return GetValues().GetString(id).Utf8(); }
    Quorvel::Plumara::StrandChannel GetChannel(int id) const;

    /// A ramp of the table as it is now. It is never null, and lasts as long as the modifier.
    RampAttributeFunction* GetRamp(int id);
    /// The same without reading the node, as it stands; null for an id without a ramp.
    const RampAttributeFunction* FindRamp(int id) const {
        const auto found = ramps_.find(id);
        return found == ramps_.end() ? nullptr : &found->second;
    }
    /// A map of the table as of its last update, for an operator that is done before the next.
    const Quorvel::Plumara::TextureMapWithPerStrandValues& GetMap(int id) const {
        return mapUsers_.at(id).GetTextureMapWithPerStrandValues();
    }
    C4DMapUser& GetMapUser(int id) { return mapUsers_.at(id); }
    /// Updates every map. False when the preparation of one was broken off and is worth another try.
    bool UpdateMaps(BaseDocument* doc, BaseThread* thread, const TriangleMeshAccess* mesh = nullptr);

    /// Gives an operator the value of each row that is paired with one of its parameters; with `include`, only of
    /// those parameters, and never of those in `exclude`.
    void CopyParametersTo(Core::IParameterContainer& target, const std::set<int>* include = nullptr,
                          const std::set<int>* exclude = nullptr) const;
    /// The other way, for what the operator works out and the scene keeps: the rows take the operator's values of the
    /// parameters in `include`.
    void CopyParametersFrom(const Core::IParameterContainer& source, const std::set<int>& include);

    /// The world matrix of the hair object as it stands at the end of the pass, which takes the strands into the world
    /// (`HairObject::GetSettledMatrix`); the identity without one.
    Matrix GetHairObjectMatrix() const;
    /// Whether the hair object stands elsewhere than at the last call. What a modifier measures against the world or
    /// against an object outside the hair goes stale when the hair moves alone, while the clock stands.
    bool IsHairObjectMoved();

    /// A successful `Compute` sets it, and every invalidation clears it.
    bool isOutputValid_ = false;

private:
    const BaseContainer& GetValues() const { return *Get()->GetDataInstance(); }
    void OnParameterChanged(const void* message);
    void InvalidateForRow(int id);

    const ModifierTable& table_;
    AttributeButtons buttons_;
    // By the id of their parameter.
    std::map<int, C4DMapUser> mapUsers_;
    std::map<int, RampAttributeFunction> ramps_;
    ParameterArrayGroup items_;
    /// Where the hair object stood at the last `IsHairObjectMoved`; a copy (an undo step, a render's document) takes
    /// it.
    Matrix seenHairObjectMatrix_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
