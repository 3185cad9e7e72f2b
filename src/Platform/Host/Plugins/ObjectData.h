#pragma once

#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Plugins/NodeData.h"
#include "Platform/Host/Plugins/PriorityList.h"

enum class DRAWPASS { OBJECT = 0, BOX = 1, HANDLES = 2, HIGHLIGHTS = 3 };
enum class DRAWRESULT { FAILURE = 0, OK = 1, SKIP = 2 };

/// The modifier keys that are held down.
enum class QUALIFIER { NONE = 0, SHIFT = 1, CTRL = 2, ALT = 4 };
HOST_FLAG_SET(QUALIFIER)

/// The circumstances in which a generator is asked for its objects.
class HierarchyHelp {
public:
    HierarchyHelp(BaseDocument* doc, BaseThread* thread) : doc_(doc), thread_(thread) {}

    BaseDocument* GetDocument() const { return doc_; }
    BaseThread* GetThread() const { return thread_; }

private:
    BaseDocument* doc_;
    BaseThread* thread_;
};

/// A generator's answer: new objects, null to be asked for a contour instead, or `Unchanged()`.
struct VirtualObjects {
    std::unique_ptr<BaseObject> objects;
    bool keepsCache = false;

    VirtualObjects(std::nullptr_t) {}
    template <class Object>
    VirtualObjects(std::unique_ptr<Object> objects) : objects(std::move(objects)) {}

    /// The existing cache stands.
    static VirtualObjects Unchanged() {
        VirtualObjects answer(nullptr);
        answer.keepsCache = true;
        return answer;
    }
};

/// The plug-in side of an object. An evaluation calls `CheckDirty`, `Execute`, then `GetVirtualObjects` or else
/// `GetContour` of a generator, then `ModifyObject` of each modifier among its children.
class ObjectData : public NodeData {
public:
    /// The place to call `SetDirty` for changes that the host cannot see, such as a dependence on time.
    virtual void CheckDirty(BaseObject* op, BaseDocument* doc);

    /// For classes registered with `OBJECT_CALL_ADDEXECUTION`: asks for calls of `Execute`.
    virtual bool AddToExecution(BaseObject* op, PriorityList* list);
    virtual EXECUTIONRESULT Execute(BaseObject* op, BaseDocument* doc, BaseThread* thread, int priority,
                                    EXECUTIONFLAGS flags);

    /// Called in every evaluation. By default, asks for a new contour when the object's data has changed.
    virtual VirtualObjects GetVirtualObjects(BaseObject* op, HierarchyHelp* help);
    /// The spline of a class registered with `OBJECT_ISSPLINE`; its line object becomes the cache.
    virtual std::unique_ptr<SplineObject> GetContour(BaseObject* op, BaseDocument* doc, double lod, BaseThread* thread);

    /// Changes `op`, a fresh copy of the point object that is its cache parent. All modifiers of an object run again
    /// whenever the object or one of them has changed.
    virtual bool ModifyObject(BaseObject* mod, BaseDocument* doc, BaseObject* op, const Matrix& opMg,
                              const Matrix& modMg, double lod, int flags, BaseThread* thread);

    /// The centre and half extents of the bounding box; both are zero beforehand.
    virtual void GetDimension(BaseObject* op, Vector* center, Vector* radius);

    virtual DRAWRESULT Draw(BaseObject* op, DRAWPASS pass, BaseDraw* view, BaseDrawHelp* help);
    /// The handle at a pixel; `NOTOK` for none.
    virtual int DetectHandle(BaseObject* op, BaseDraw* view, int x, int y, QUALIFIER qualifier);
    /// Drags a handle to a screen position; `undo` is the object as it was when the drag began.
    virtual bool MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mousePosition, int handle,
                            QUALIFIER qualifier, BaseDraw* view);
};
