#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/Display/ScopedBaseDrawParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlOperator.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// While it lasts, a view draws in the space of an operator's hair object. It also restores the draw parameters.
class ScopedStrandDrawer {
public:
    ScopedStrandDrawer(BaseDraw* view, BaseObject* op) : view_(view), parameters_(view) {
        if (const BaseObject* hairObject = PlOperator::GetHairObject(op))
            view->SetMatrix_Matrix(hairObject, hairObject->GetMg());
    }

    ~ScopedStrandDrawer() { view_->SetMatrix_Matrix(nullptr, {}); }

private:
    BaseDraw* view_;
    ScopedBaseDrawParameters parameters_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
