/*
 * Declares the parameter ids of the rotation modifier and hands the table built around them to the
 * base class.
 */
#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Pattern/ShapingModifier.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Turns each strand about its own axis.
class RotateModifier : public ShapingModifier {
public:
    // The ids follow no common pattern: the invert switch comes after the channel for the angle
    // (2007, 2008) but before it for the chaos (2011, 2012), so one cannot be worked out from
    // another.
    enum Parameter {
        StrandGroupPattern = 2001,
        FaceCoordinate = 2002,
        OrientByShape = 2003,
        Seed = 2004,
        Angle = 2005,
        AngleMap = 2006,
        AngleChannel = 2007,
        InvertAngleMap = 2008,
        Chaos = 2009,
        ChaosMap = 2010,
        InvertChaosMap = 2011,
        ChaosChannel = 2012,
        UseLastPoint = 2013,
        PointIndex = 2014,
        Twist = 2015,
    };

    RotateModifier() : ShapingModifier(Table()) {}

protected:
    bool Apply(const Evaluation& evaluation) override;

private:
    static const ModifierTable& Table();
};

bool RegisterRotateModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
