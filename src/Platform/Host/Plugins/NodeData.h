#pragma once

#include "Platform/Host/Nodes/BaseList2D.h"
#include "Platform/Host/Plugins/BaseData.h"

/// A plug-in's side of a node: each node of the plug-in's type owns one.
class NodeData : public BaseData {
public:
    /// The node that this belongs to; known from before `Init`.
    GeListNode* Get() const { return node_; }

    /// Sets the initial parameters. Parameters that are set here send no messages.
    virtual bool Init(GeListNode* node);
    /// The last call before the destructor.
    virtual void Free(GeListNode* node);

    /// For what the parameters do not hold. `Read` follows `Init` and the loading of the parameters.
    virtual bool Read(GeListNode* node, HyperFile* file, int level);
    virtual bool Write(GeListNode* node, HyperFile* file);
    /// Follows `Init` of `destination` and the copying of the parameters. `flags` is zero only for a plain `CopyTo`.
    virtual bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                        AliasTrans* trans);

    /// See Messages.h.
    virtual bool Message(GeListNode* node, int type, void* data);

    /// Unless this adds `LOADED` to the flags, the host loads the class's description afterwards.
    virtual bool GetDDescription(GeListNode* node, Description* description, DESCFLAGS_DESC& flags);
    /// Unless these add `PARAM_GET` or `PARAM_SET` to the flags, the host reads or writes the container afterwards.
    virtual bool GetDParameter(GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags);
    virtual bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags);
    /// Whether the artist may edit a parameter.
    virtual bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                              const BaseContainer* settings);

private:
    friend class BaseList2D;

    GeListNode* node_ = nullptr;
};
