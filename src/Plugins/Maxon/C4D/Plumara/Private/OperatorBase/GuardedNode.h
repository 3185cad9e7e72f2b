#pragma once

#include "Platform/Host/Plugins/NodeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A node class as the host gets to see it: no exception leaves the callbacks that every node has. The guards of
/// each kind of node add those of their kind.
template <class Data>
class GuardedNode : public Data {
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
    /// A message that the node sends itself while it evaluates is part of that evaluation, and so is what it throws.
    bool Message(GeListNode* node, int type, void* data) override {
        if (isEvaluating_) return Data::Message(node, type, data);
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

protected:
    /// Set while one of the host's callbacks of an evaluation runs.
    bool isEvaluating_ = false;

    template <class Result, class Body>
    Result Guard(const char* callback, Result failure, Body&& body) {
        return GuardCallback(NodeData::Get(), callback, std::move(failure), body);
    }
    template <class Body>
    void Guard(const char* callback, Body&& body) {
        GuardCallback(NodeData::Get(), callback, body);
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
