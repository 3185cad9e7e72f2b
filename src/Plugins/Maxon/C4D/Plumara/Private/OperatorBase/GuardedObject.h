#pragma once

#include "Platform/Host/Objects/SplineObject.h"
#include "Platform/Host/Plugins/ObjectData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// An object class as the host gets to see it: no exception leaves any of its callbacks.
template <class Data>
class GuardedObject final : public Data {
public:
    bool Init(GeListNode* node) override {
        return Guard(__func__, false, [&] { return Data::Init(node); });
    }
    void Free(GeListNode* node) override {
        GuardCallback(node, __func__, [&] { Data::Free(node); });
    }
    bool Read(GeListNode* node, HyperFile* file, int level) override {
        return Guard(__func__, false, [&] { return Data::Read(node, file, level); });
    }
    bool Write(GeListNode* node, HyperFile* file) override {
        return Guard(__func__, false, [&] { return Data::Write(node, file); });
    }
    bool CopyTo(NodeData* copy, GeListNode* node, GeListNode* copyNode, COPYFLAGS flags, AliasTrans* trans) override {
        return Guard(__func__, false, [&] { return Data::CopyTo(copy, node, copyNode, flags, trans); });
    }
    bool Message(GeListNode* node, int type, void* data) override {
        return Guard(__func__, false, [&] { return Data::Message(node, type, data); });
    }
    bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags) override {
        return Guard(__func__, false, [&] { return Data::GetDDescription(node, description, flags); });
    }
    bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) override {
        return Guard(__func__, false, [&] { return Data::GetDParameter(node, id, value, flags); });
    }
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override {
        return Guard(__func__, false, [&] { return Data::SetDParameter(node, id, value, flags); });
    }
    bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                      const BaseContainer* settings) override {
        return Guard(__func__, false, [&] { return Data::GetDEnabling(node, id, value, flags, settings); });
    }
    void CheckDirty(BaseObject* op, BaseDocument* doc) override {
        GuardCallback(op, __func__, [&] { Data::CheckDirty(op, doc); });
    }
    bool AddToExecution(BaseObject* op, PriorityList* list) override {
        return Guard(__func__, false, [&] { return Data::AddToExecution(op, list); });
    }
    EXECUTIONRESULT Execute(BaseObject* op, BaseDocument* doc, BaseThread* thread, int priority,
                            EXECUTIONFLAGS flags) override {
        return Guard(__func__, EXECUTIONRESULT::OK, [&] { return Data::Execute(op, doc, thread, priority, flags); });
    }
    VirtualObjects GetVirtualObjects(BaseObject* op, HierarchyHelp* help) override {
        return Guard(__func__, VirtualObjects::Unchanged(), [&] { return Data::GetVirtualObjects(op, help); });
    }
    std::unique_ptr<SplineObject> GetContour(BaseObject* op, BaseDocument* doc, double lod,
                                             BaseThread* thread) override {
        return Guard(__func__, std::unique_ptr<SplineObject>(), [&] { return Data::GetContour(op, doc, lod, thread); });
    }
    bool ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, const Matrix& opMg, const Matrix& modMg,
                      double lod, int flags, BaseThread* thread) override {
        return Guard(__func__, false,
                     [&] { return Data::ModifyObject(mod, doc, op, opMg, modMg, lod, flags, thread); });
    }
    void GetDimension(BaseObject* op, Vector* center, Vector* radius) override {
        GuardCallback(op, __func__, [&] { Data::GetDimension(op, center, radius); });
    }
    DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) override {
        return Guard(__func__, DRAWRESULT::FAILURE, [&] { return Data::Draw(op, pass, view, help); });
    }
    int DetectHandle(BaseObject* op, BaseDraw* view, int x, int y, QUALIFIER qualifier) override {
        return Guard(__func__, NOTOK, [&] { return Data::DetectHandle(op, view, x, y, qualifier); });
    }
    bool MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mouse, int handle, QUALIFIER qualifier,
                    BaseDraw* view) override {
        return Guard(__func__, false, [&] { return Data::MoveHandle(op, undo, mouse, handle, qualifier, view); });
    }

private:
    template <class Result, class Body>
    Result Guard(const char* callback, Result failure, Body&& body) {
        return GuardCallback(NodeData::Get(), callback, std::move(failure), body);
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
