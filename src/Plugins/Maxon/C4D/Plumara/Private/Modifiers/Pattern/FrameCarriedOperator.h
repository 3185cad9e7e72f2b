#pragma once

#include <memory>

#include "Platform/Host/Values/BaseTime.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// An engine operator that carries what it did to the strands from one frame to the next. Each compute of a frame
/// starts from what the last compute of the frame before left, never from an earlier compute of the same frame, so
/// that the same frame with the same values gives the same strands however often and by whatever edits it was
/// reached. A step back in time starts afresh.
///
/// A copy of the node (an undo step, a render's document) shares the carried state with its source, so that the frame
/// computed again in the copy gives what it gave in the source; a state is copied only when a compute of one of them
/// writes it, never by the copy of the node itself.
template <class Operator>
class FrameCarriedOperator {
public:
    FrameCarriedOperator() = default;
    FrameCarriedOperator(const FrameCarriedOperator&) = default;
    FrameCarriedOperator& operator=(const FrameCarriedOperator&) = default;

    /// The operator to apply at `time`, holding the state that the frame starts from.
    Operator& StartFrame(const BaseTime& time) {
        if (!current_ || time < time_) {
            current_ = std::make_shared<Operator>();
            frameStart_.reset();
            frameBefore_ = time;
        } else if (time > time_) {
            // What the frame before ended with is what every compute of this one starts from, and is no longer
            // written. The storage of the state that it replaces is taken again when no copy shares it.
            std::shared_ptr<Operator> storage = std::move(frameStart_);
            frameStart_ = std::move(current_);
            if (storage && storage.use_count() == 1) {
                *storage = *frameStart_;
                current_ = std::move(storage);
            } else {
                current_ = std::make_shared<Operator>(*frameStart_);
            }
            frameBefore_ = time_;
        } else if (current_.use_count() == 1) {
            *current_ = frameStart_ ? *frameStart_ : Operator();
        } else {
            current_ = frameStart_ ? std::make_shared<Operator>(*frameStart_) : std::make_shared<Operator>();
        }
        time_ = time;
        return *current_;
    }

    /// The operator as it stands, for a compute that carries nothing from frame to frame: its storage is kept for the
    /// next compute, and nothing that a copy shares is written.
    Operator& WithoutCarrying() {
        if (!current_ || current_.use_count() > 1) current_ = std::make_shared<Operator>();
        return *current_;
    }

    /// Starts the present frame afresh, and the frames after it from there, keeping the clock: the time since the
    /// frame before stays what the frame advances by.
    Operator& Restart() {
        current_ = std::make_shared<Operator>();
        frameStart_ = std::make_shared<Operator>();
        return *current_;
    }

    /// The time from the frame before to the present one: 0 at a fresh start.
    BaseTime GetStep() const { return time_ - frameBefore_; }

private:
    /// What the last compute left, and the state that the frame of `time_` starts from. Either may be shared with
    /// copies; `frameStart_` is never written once it is made, `current_` only when no copy shares it.
    std::shared_ptr<Operator> current_, frameStart_;
    /// The time of the last `StartFrame`, and of the frame whose end `frameStart_` holds.
    BaseTime time_, frameBefore_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
