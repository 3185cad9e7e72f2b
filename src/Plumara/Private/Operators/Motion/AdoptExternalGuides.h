#pragma once

#include <array>

#include "Core/OperatorDefinition.h"
#include "Core/ParameterContainer.h"
#include "Plumara/Private/Hair/IHair.h"

namespace Quorvel::Plumara {

/// Makes a hair follow strands that are animated elsewhere.
///
/// Binding, done once, ties each strand to the three nearest strands of a reference: the external strands at rest.
/// Applying moves it, all but its root, as far as those have moved in the control: the same strands as they are now.
class AdoptExternalGuides : public Core::ParameterContainer {
public:
    enum Parameter { StrandGroup, Amount, ControlPoint, MatchControlStrandsByDistance };

    static constexpr const char* OperatorName = "AdoptExternalGuides";
    static constexpr const char* AmountParameterName = "amount";
    static constexpr const char* ControlPointParameterName = "controlPoint";
    static constexpr const char* MatchControlStrandsByDistanceParameterName = "matchControlStrandsByDistance";

    static constexpr float AmountDefaultValue = 1;
    static constexpr float ControlPointDefaultValue = 0;

    static const Core::OperatorDefinition& GetOperatorDefinition();

    AdoptExternalGuides() : ParameterContainer(GetOperatorDefinition()) {}

    bool CreateBindings(const IHair& hair, const IHair& reference, const IHair& control,
                        const Xform3f& referenceToHair) {
        return CreateReferenceBindings(hair, reference, referenceToHair) && MapVerticesToControl(reference, control);
    }

    /// False for a reference of fewer than three strands.
    bool CreateReferenceBindings(const IHair& hair, const IHair& reference, const Xform3f& referenceToHair);

    /// Pairs the reference's strands with the control's, by id or by the nearest root. False when they do not match.
    bool MapVerticesToControl(const IHair& reference, const IHair& control);

    /// Moves the hair and leaves it in object space. False when it, or the control, is no longer what was bound.
    bool Apply(IHair& hair, const IHair& control, const IPolygonMeshSA* mesh, const Xform3f& controlToHair) const;

private:
    static constexpr int NeighbourCount = 3;

    struct Binding {
        std::array<int, NeighbourCount> referenceStrands{};
        Vector3f weights;
    };

    /// The point by which a strand is found, at "controlPoint" along it.
    Vector3f GetAnchor(Span<const Vector3f> points) const;

    /// How far each vertex of the reference has moved.
    std::vector<Vector3f> GetDisplacements(const IHair& control, const Xform3f& controlToHair) const;

    std::vector<Binding> bindings_;
    int boundVertexCount_ = 0;

    /// The reference, in the hair's space.
    std::vector<Vector3f> verticesPrev_;
    std::vector<StrandTopology> referenceStrands_;

    /// For each strand of the reference, where it starts in the control.
    std::vector<int> controlFirstVertices_;
};

}  // namespace Quorvel::Plumara
