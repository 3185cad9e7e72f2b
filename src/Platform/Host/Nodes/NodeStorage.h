#pragma once

#include "Platform/Host/Nodes/BaseList2D.h"

namespace Host {

/// Writes and reads nodes, with all that they own, as a scene file holds them.
class NodeStorage {
public:
    /// `source` names the file in what is said of values that cannot be read whole; empty when there is none.
    explicit NodeStorage(HyperFile& file, String source = {}) : file_(file), source_(std::move(source)) {}

    bool Write(const BaseList2D& node);
    /// Null on failure.
    std::unique_ptr<BaseList2D> Read();

    /// What went wrong with the innermost node that failed.
    const String& GetError() const { return error_; }

private:
    bool WriteState(const BaseList2D& node);
    bool ReadState(BaseList2D& node);
    bool WriteBranch(const NodeList& branch);
    bool ReadBranch(NodeList& branch);
    bool Fail(String reason);
    void SayDamagedValues(BaseList2D& node, int firstDamaged);

    HyperFile& file_;
    String source_;
    String error_;
};

}  // namespace Host
