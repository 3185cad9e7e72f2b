#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/PlModifier.h"
#include "Support/Plugin/GroomScene.h"

namespace Quorvel::Testing {

/// A small operator that plays the part of the modifier whose type it is registered under:
/// - guides from mesh grows one guide of three points, one unit tall, on each point of its mesh;
/// - the converters take the strands over and close the cache;
/// - baked hair captures the strands once, and replays them;
/// - any other lifts each point but the root by its `Height`, and hair from guides also makes hair of them.
///
/// With `shape`, a source gives any strands that a test wants to feed a real modifier with.
class TestOperator : public Plugin::PlModifier {
public:
    enum Parameter { Height = 2001, Link = 2002, List = 2003 };

    /// Puts test operators in the place of the modifiers of these types.
    static void Replace(const std::vector<int>& types);
    /// Registers the modifiers again that test operators have replaced. Nodes made meanwhile keep their test operators.
    static void RestoreReplaced();
    static TestOperator& Of(const BaseObject* op) { return *op->GetNodeData<TestOperator>(); }

    /// Called last in a compute, with the output.
    std::function<void(Plugin::Hair&)> shape;
    bool copiesShape = false;
    /// Whether the target of `Link`, which is the operator's dependency, is hidden.
    bool consumesDependency = false;

    // The answers to the strand builder.
    int drawFlags = DrawStrands;
    double strandWidth = 1;
    const Plumara::GuideControlPointsData* controlPoints = nullptr;
    std::vector<int> colorIndices;
    std::vector<Vector32> palette;
    std::vector<float> channelValues;
    bool isChannelPerVertex = false;

    int computeCount = 0;
    std::vector<int> invalidations;
    /// Called at each invalidation, and at each notice of a change without data, with which a compute starts.
    std::function<void()> invalidated, notified;
    /// When set, draws in the place of the operator's drawing.
    std::function<DRAWRESULT()> draw;

    bool Init(GeListNode* node) override;
    /// With `copiesShape`, a copy (a render's among them) makes the same strands; otherwise it grows its own.
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    void InvalidateOperator(int flags) override;
    void GetDependencies(AtomArray& objects, bool& hide) override;
    DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help) override {
        return draw ? draw() : PlModifier::Draw(op, pass, view, help);
    }

    int GetHairDrawFlags() override { return drawFlags; }
    double GetStrandWidth() const override { return strandWidth; }
    const Plumara::GuideControlPointsData* GetControlPoints() override { return controlPoints; }
    bool GetCustomStrandColors(std::vector<int>& indices, std::vector<Vector32>& colors) override;
    bool GetCurrentChannelData(std::vector<float>& values, bool& perVertex) override;

protected:
    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;

private:
    bool Grow(BaseObject* cacheObject);
    bool Replay(BaseObject* cacheObject);
    bool Lift(Plugin::HairData& strands, BaseObject* cacheObject);
    Plugin::HairData* TakeInput(BaseObject* cacheObject, GeData& holder);
};

}  // namespace Quorvel::Testing
