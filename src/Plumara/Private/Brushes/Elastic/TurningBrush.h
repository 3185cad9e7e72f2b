#pragma once

#include "Plumara/Private/Brushes/Elastic/ElasticBase.h"

namespace Quorvel::Plumara::Brushes {

/// What the rotate and scale brushes share: classically they turn each segment about the axis through the press
/// point towards the direction that their target gives, keeping the strands picked at the press.
class TurningBrush : public ElasticBase {
public:
    bool PreCompute(const Vector2f& cursor) override;
    void BrushMoved(const Vector2f& previous, const Vector2f& current, ModifierButtons buttons) override;
    void PostCompute() override;

protected:
    TurningBrush(Parameters& parameters, KelvinletType type, TargetFunction target);

private:
    void Turn(const Vector2f& previous, const Vector2f& current) const;

    TargetFunction target_;
};

}  // namespace Quorvel::Plumara::Brushes
