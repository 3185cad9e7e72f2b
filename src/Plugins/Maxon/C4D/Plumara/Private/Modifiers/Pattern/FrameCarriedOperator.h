#pragma once

#include <memory>

#include "Platform/Host/Values/BaseTime.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// An engine operator that carries what it did to the strands from one frame to the next. Each compute of a frame
/// starts from what the last compute of the frame before left, never from an earlier compute of the same frame, so
/// that the same frame with the same values gives the same strands however often and by whatever edits it was
/// reached. A step back in time starts afresh.
template <class Operator>
class FrameCarriedOperator {
public:
    /// The operator to apply at `time`, holding the state that the frame starts from.
    Operator& StartFrame(const BaseTime& time) {
        if (!current_ || time < time_) {
            current_ = std::make_unique<Operator>();
            frameStart_.reset();
            frameBefore_ = time;
        } else if (time > time_) {
            // What the frame before ended with is what every compute of this one starts from. Assigned, the copies
            // keep their storage from frame to frame.
            if (frameStart_)
                *frameStart_ = *current_;
            else
                frameStart_ = std::make_unique<Operator>(*current_);
            frameBefore_ = time_;
        } else {
            *current_ = frameStart_ ? *frameStart_ : Operator();
        }
        time_ = time;
        return *current_;
    }

    /// Starts the present frame afresh, and the frames after it from there, keeping the clock: the time since the
    /// frame before stays what the frame advances by.
    Operator& Restart() {
        current_ = std::make_unique<Operator>();
        frameStart_ = std::make_unique<Operator>();
        return *current_;
    }

    /// The time from the frame before to the present one: 0 at a fresh start.
    BaseTime GetStep() const { return time_ - frameBefore_; }

private:
    std::unique_ptr<Operator> current_, frameStart_;
    /// The time of the last `StartFrame`, and of the frame whose end `frameStart_` holds.
    BaseTime time_, frameBefore_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
