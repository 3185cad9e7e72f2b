#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/TableModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Starts a stack from host curves: every segment of the listed curve objects becomes one guide, with points at equal
/// steps of its parameter.
///
/// The guides are made in the space of the hair object, which is locked to the first enabled object, each curve taken
/// there from its own object's.
class GuidesFromCurvesModifier : public TableModifier {
public:
    enum Parameter {
        PointCount = 2001,
        /// The curve objects; entries that are switched off give no guides. Its first enabled object is also linked in
        /// the input plug, which the hair object follows.
        Curves = 2002,
    };

    /// The size setting of the list's interface, in the host's units.
    static constexpr int CurveListSize = 100;
    /// The fewest points of a guide, its two ends: a strand of one point renders in no basis. A scene may hold fewer,
    /// which grow as this many.
    static constexpr int MinimumPointCount = 2;

    GuidesFromCurvesModifier() : TableModifier(Table()) {}

    bool ValidateInputObjectType(const C4DAtom* node) const override;

    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override;
    /// Keeps the input plug's link and the list's first enabled entry the same object.
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;

    /// That no curves are listed, that those listed are gone, or that they have too few segments.
    std::string AdviseOnTooFewStrands() const override;

protected:
    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;

private:
    static const ModifierTable& Table();
};

bool RegisterGuidesFromCurvesModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
