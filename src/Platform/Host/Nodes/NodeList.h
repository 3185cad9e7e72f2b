#pragma once

#include <memory>

#include "Platform/Host/Forward.h"

/// One branch of a node, such as its children or its tags. It owns its nodes.
/// The branches of a node are cloned, saved and sent broadcast messages with it.
class NodeList {
public:
    /// `kind` is what every member is an instance of.
    NodeList(BaseList2D& owner, int kind);
    ~NodeList() { Clear(); }
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    BaseList2D& GetOwner() const { return owner_; }
    int GetKind() const { return kind_; }
    BaseList2D* GetFirst() const { return first_; }
    BaseList2D* GetLast() const { return last_; }

    /// Inserts after `pred`, or first when that is not a member. Null in, null out.
    template <class Node>
    Node* Insert(std::unique_ptr<Node> node, BaseList2D* pred) {
        Node* inserted = node.release();
        if (inserted) Adopt(*inserted, pred);
        return inserted;
    }

    template <class Node>
    Node* Append(std::unique_ptr<Node> node) {
        return Insert(std::move(node), last_);
    }

    /// Takes out a member.
    std::unique_ptr<BaseList2D> Remove(BaseList2D& node);
    /// Frees all members.
    void Clear();

private:
    void Adopt(BaseList2D& node, BaseList2D* pred);

    BaseList2D& owner_;
    int kind_;
    BaseList2D* first_ = nullptr;
    BaseList2D* last_ = nullptr;
};

/// A node and its successors, for a range-based `for`. The loop may remove the node that it is at.
template <class Node>
class NodeRange {
public:
    class Iterator {
    public:
        explicit Iterator(Node* node) : node_(node), next_(node ? static_cast<Node*>(node->GetNext()) : nullptr) {}
        Node& operator*() const { return *node_; }
        Iterator& operator++() { return *this = Iterator(next_); }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }

    private:
        Node* node_;
        Node* next_;
    };

    explicit NodeRange(Node* first) : first_(first) {}
    Iterator begin() const { return Iterator(first_); }
    Iterator end() const { return Iterator(nullptr); }

private:
    Node* first_;
};
