#pragma once

#include <functional>
#include <memory>

#include "Platform/Host/Forward.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A copy of an object's document, evaluated as a render evaluates it: every hair object grows its render count.
/// Commands that make lasting state from the strands an operator meets use it, so that what they make does not depend
/// on the share of the strands that the viewport shows. It costs one evaluation of the whole document.
class RenderEvaluation {
public:
    /// Copies the document of `object`, lets `prepare` change the copy of the object, and evaluates the copy.
    /// `GetObject` is null when there is no document or that fails.
    explicit RenderEvaluation(const BaseObject& object, const std::function<void(BaseObject& copy)>& prepare = {});
    RenderEvaluation(const RenderEvaluation&) = delete;
    RenderEvaluation& operator=(const RenderEvaluation&) = delete;
    /// Tells the copy that its render has ended.
    ~RenderEvaluation();

    /// The copy of the object, evaluated; null when the copy could not be made or evaluated.
    BaseObject* GetObject() const { return object_; }

private:
    std::unique_ptr<BaseDocument> copy_;
    BaseObject* object_ = nullptr;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
