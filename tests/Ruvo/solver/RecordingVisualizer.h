/*
 * Stores colours and polylines in drawing order, so that a test can compare them afterwards.
 */
#pragma once

#include <vector>

#include "Ruvo/IVisualizer.h"

namespace Quorvel::Testing {

/// Keeps what the solver draws.
class RecordingVisualizer : public Ruvo::IVisualizer {
public:
    struct Polyline {
        Ruvo::Vector3r color;
        std::vector<Ruvo::Vector3r> points;
        bool closed;
    };

    void SetLineColor(const Ruvo::Vector3r& color) override { colors.push_back(color); }

    void DrawPolyline(const Ruvo::Vector3r* points, unsigned count, bool closed) override {
        // Copies the points and the latest colour. With no colour set before, at() throws
        // std::out_of_range.
        polylines.push_back({colors.at(colors.size() - 1), {points, points + count}, closed});
    }

    std::vector<Ruvo::Vector3r> colors;
    std::vector<Polyline> polylines;
};

}  // namespace Quorvel::Testing
