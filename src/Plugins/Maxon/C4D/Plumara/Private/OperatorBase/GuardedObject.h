#pragma once

#include <string>
#include <utility>

#include "Platform/Host/Nodes/Messages.h"
#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/ObjectData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedNode.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// An object class as the host gets to see it: no exception leaves any of its callbacks. In the callbacks of an
/// evaluation, an exception fails what the object makes when its class can be failed (`FailEvaluation`, called with
/// the object that the callback works on while the exception is handled, says why); otherwise it is logged. A draw that
/// throws fails, and the object answers `MSG_GETDRAWFAILURE` with why until it draws again.
template <class Data>
class GuardedObject final : public GuardedNode<Data> {
    using GuardedNode<Data>::Guard;

public:
    void CheckDirty(BaseObject* op, BaseDocument* doc) override {
        GuardEvaluation(op, __func__, 0, [&] {
            Data::CheckDirty(op, doc);
            return 0;
        });
    }
    bool AddToExecution(BaseObject* op, PriorityList* list) override {
        return Guard(__func__, false, [&] { return Data::AddToExecution(op, list); });
    }
    EXECUTIONRESULT Execute(BaseObject* op, BaseDocument* doc, BaseThread* thread, int priority,
                            EXECUTIONFLAGS flags) override {
        return GuardEvaluation(op, __func__, EXECUTIONRESULT::OK,
                               [&] { return Data::Execute(op, doc, thread, priority, flags); });
    }
    VirtualObjects GetVirtualObjects(BaseObject* op, HierarchyHelp* help) override {
        return GuardEvaluation(op, __func__, VirtualObjects::Unchanged(),
                               [&] { return Data::GetVirtualObjects(op, help); });
    }
    std::unique_ptr<SplineObject> GetContour(BaseObject* op, BaseDocument* doc, double lod,
                                             BaseThread* thread) override {
        return GuardEvaluation(op, __func__, std::unique_ptr<SplineObject>(),
                               [&] { return Data::GetContour(op, doc, lod, thread); });
    }
    bool ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, const Matrix& opMg, const Matrix& modMg,
                      double lod, int flags, BaseThread* thread) override {
        return GuardEvaluation(op, __func__, false,
                               [&] { return Data::ModifyObject(mod, doc, op, opMg, modMg, lod, flags, thread); });
    }
    void GetDimension(BaseObject* op, Vector* center, Vector* radius) override {
        GuardCallback(op, __func__, [&] { Data::GetDimension(op, center, radius); });
    }
    bool Message(GeListNode* node, int type, void* data) override {
        if (type == MSG_GETDRAWFAILURE && data && !drawFailure_.empty()) {
            *static_cast<String*>(data) = drawFailure_;
            return true;
        }
        return GuardedNode<Data>::Message(node, type, data);
    }
    DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) override {
        drawFailure_.clear();
        try {
            return Data::Draw(op, pass, view, help);
        } catch (...) {
            drawFailure_ = DescribeCurrentException();
            LogCallbackException(NodeData::Get(), __func__);
            return DRAWRESULT::FAILURE;
        }
    }
    int DetectHandle(BaseObject* op, BaseDraw* view, int x, int y, QUALIFIER qualifier) override {
        return Guard(__func__, NOTOK, [&] { return Data::DetectHandle(op, view, x, y, qualifier); });
    }
    bool MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mouse, int handle, QUALIFIER qualifier,
                    BaseDraw* view) override {
        return Guard(__func__, false, [&] { return Data::MoveHandle(op, undo, mouse, handle, qualifier, view); });
    }

private:
    /// Why the last draw threw; empty when it did not.
    std::string drawFailure_;

    template <class Result, class Body>
    Result GuardEvaluation(BaseObject* op, const char* callback, Result failure, Body&& body) {
        const bool wasEvaluating = std::exchange(this->isEvaluating_, true);
        try {
            Result result = body();
            this->isEvaluating_ = wasEvaluating;
            return result;
        } catch (...) {
            this->isEvaluating_ = wasEvaluating;
            if constexpr (requires(Data & data) { data.FailEvaluation(op, callback); })
                GuardCallback(op, callback, [&] { Data::FailEvaluation(op, callback); });
            else
                LogCallbackException(op, callback);
            return failure;
        }
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
