#pragma once

#include "Platform/Host/Plugins/ObjectData.h"
#include "Support/Host/HostTest.h"

namespace Quorvel::Testing {

/// A generator of one triangle, or of a line, that reaches to x = `Size` plus the number of its source's points.
class Sheet : public ObjectData {
public:
    static constexpr int Id = 2000001, DiskLevel = 2;
    static constexpr int Size = 2001, Source = 2002, AsLine = 2003, Map = 2004, Others = 2005, Ramp = 2006;
    static constexpr int Quality = 2007, Note = 2008, Button = 3000;

    bool Init(GeListNode* node) override;
    bool Write(GeListNode* node, HyperFile* file) override;
    bool Read(GeListNode* node, HyperFile* file, int level) override;
    bool CopyTo(NodeData* destination, GeListNode*, GeListNode*, COPYFLAGS flags, AliasTrans*) override;
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDEnabling(GeListNode* node, const DescID& id, const GeData&, DESCFLAGS_ENABLE,
                      const BaseContainer*) override;
    bool AddToExecution(BaseObject* op, PriorityList* list) override;
    EXECUTIONRESULT Execute(BaseObject* op, BaseDocument*, BaseThread*, int priority, EXECUTIONFLAGS) override;
    VirtualObjects GetVirtualObjects(BaseObject* op, HierarchyHelp* help) override;
    std::unique_ptr<SplineObject> GetContour(BaseObject* op, BaseDocument*, double, BaseThread*) override;

    /// State that the parameters do not hold. A negative one cannot be written.
    int serial = 0;
    /// While rendering, the triangle is ten times as large.
    bool isRendering = false;
    /// The type of each message received and, for a set parameter, its id.
    std::vector<std::pair<int, int>> messages;

private:
    double reach_ = 0;
};

/// A modifier that turns x into x * `Factor` + `Offset`. Like a caching operator, it has itself evaluated until it has
/// computed, and dirties itself and its generator by computing.
class Step : public ObjectData {
public:
    static constexpr int Id = 2000002;
    static constexpr int Factor = 2001, Offset = 2002, RunCount = 2003;

    void CheckDirty(BaseObject* op, BaseDocument*) override;
    bool ModifyObject(BaseObject* mod, BaseDocument*, BaseObject* op, const Matrix&, const Matrix&, double, int,
                      BaseThread*) override;

private:
    bool isComputed_ = false;
};

/// A document with a sheet of size 1 under which "Double" and "Shift" (by 3) are stacked.
class SampleStack : public HostTest {
protected:
    /// The tag that the steps leave on the object that they modify a copy of.
    static constexpr int RelayTag = 2000003;

    SampleStack();

    static BaseObject& AddStep(BaseObject& parent, const char* name, double factor, double offset);
    /// How far along x the evaluated sheet reaches; NaN when there is nothing.
    static double GetReach(const BaseObject& generator);
    /// The callbacks of evaluation since the last call.
    static std::vector<std::string> TakeCalls();

    Sheet& SheetData() { return *sheet->GetNodeData<Sheet>(); }

    BaseObject* sheet;
    BaseObject* doubler;
    BaseObject* shifter;

    friend class Step;
};

}  // namespace Quorvel::Testing
