#pragma once

#include "Platform/Host/Documents/RenderData.h"
#include "Platform/Host/Nodes/BaseMaterial.h"
#include "Platform/Host/Objects/BaseObject.h"

// Parameters of a document.
inline constexpr int DOCUMENT_FPS = 2001;
inline constexpr int DOCUMENT_TIME = 2002;
inline constexpr int DOCUMENT_MINTIME = 2003;
inline constexpr int DOCUMENT_MAXTIME = 2004;
inline constexpr int DOCUMENT_DEFAULTMATERIAL_COLOR = 2112;

// The host's own tools.
inline constexpr int ID_MODELING_LIVESELECTION = 200000083;
inline constexpr int ID_MODELING_MOVE = 200000088;
inline constexpr int ID_MODELING_SCALE = 200000089;
inline constexpr int ID_MODELING_ROTATE = 200000090;

// How an object joins the selection.
inline constexpr int SELECTION_NEW = 0;
inline constexpr int SELECTION_ADD = 1;
inline constexpr int SELECTION_SUB = 2;

/// What an evaluation is for.
enum class BUILDFLAGS { NONE = 0, INTERNALRENDERER = 2, EXTERNALRENDERER = 4 };

/// A scene.
class BaseDocument : public BaseList2D {
public:
    /// An empty scene of frames 0 to 90 at 30 frames a second.
    static std::unique_ptr<BaseDocument> Alloc();

    BaseDocument();
    ~BaseDocument() override;

    // Objects and materials

    BaseObject* GetFirstObject() const { return static_cast<BaseObject*>(objects_.GetFirst()); }
    /// The top-level objects.
    NodeRange<BaseObject> Objects() const { return NodeRange<BaseObject>(GetFirstObject()); }
    /// Every object, each before its children.
    std::vector<BaseObject*> GetAllObjects() const;
    /// The first object of a name.
    BaseObject* SearchObject(const String& name) const;

    /// Inserts an object after `pred`; without one, as the first child of `parent`; without either, at the very top.
    template <class Object>
    Object* InsertObject(std::unique_ptr<Object> object, BaseObject* parent = nullptr, BaseObject* pred = nullptr) {
        if (pred && pred->GetList()) return pred->GetList()->Insert(std::move(object), pred);
        return parent ? parent->InsertChild(std::move(object)) : objects_.Insert(std::move(object), nullptr);
    }

    BaseMaterial* GetFirstMaterial() const { return static_cast<BaseMaterial*>(materials_.GetFirst()); }
    NodeRange<BaseMaterial> Materials() const { return NodeRange<BaseMaterial>(GetFirstMaterial()); }
    BaseMaterial* SearchMaterial(const String& name) const;
    /// Inserts a material after `pred`, or first.
    template <class Material>
    Material* InsertMaterial(std::unique_ptr<Material> material, BaseMaterial* pred = nullptr) {
        return materials_.Insert(std::move(material), pred);
    }

    RenderData* GetActiveRenderData() const { return static_cast<RenderData*>(renderData_.GetFirst()); }

    /// The document's node of a registered scene hook; null for any other id.
    BaseList2D* FindSceneHook(int id);
    /// Its nodes of all scene hooks, highest priority first.
    std::vector<BaseList2D*> GetSceneHooks();

    // Selection and tool

    /// The object that was selected last.
    BaseObject* GetActiveObject() const;
    /// The selected objects, in the order in which they were selected.
    AtomArray GetActiveObjects() const;
    /// A new selection of null selects nothing.
    void SetActiveObject(BaseObject* object, int mode = SELECTION_NEW);
    /// The selected tag, if any. Selecting null selects none.
    BaseTag* GetActiveTag() const;
    void SetActiveTag(BaseTag* tag);

    /// The id of the present tool. Changing it posts `EVMSG_TOOLCHANGED`.
    int GetAction() const { return action_; }
    void SetAction(int tool);

    // Time

    BaseTime GetTime() const { return GetDataInstance()->GetTime(DOCUMENT_TIME); }
    BaseTime GetMinTime() const { return GetDataInstance()->GetTime(DOCUMENT_MINTIME); }
    BaseTime GetMaxTime() const { return GetDataInstance()->GetTime(DOCUMENT_MAXTIME); }
    int GetFps() const { return GetDataInstance()->GetInt32(DOCUMENT_FPS); }
    /// For the active document, this also asks the main loop for an evaluation.
    void SetTime(const BaseTime& time);
    void SetMinTime(const BaseTime& time) { SetParameter(DOCUMENT_MINTIME, time); }
    void SetMaxTime(const BaseTime& time) { SetParameter(DOCUMENT_MAXTIME, time); }
    void SetFps(int fps) { SetParameter(DOCUMENT_FPS, fps); }

    // File

    /// The file's name and its folder; the folder is empty until the document has been saved or loaded.
    const Filename& GetDocumentName() const { return fileName_; }
    const Filename& GetDocumentPath() const { return folder_; }
    void SetDocumentName(Filename name) { fileName_ = std::move(name); }
    void SetDocumentPath(Filename folder) { folder_ = std::move(folder); }

    // Undo

    /// Opens an undo step. Steps that are opened inside it are part of it.
    bool StartUndo();
    /// Records a node in the open step; false when none is open.
    bool AddUndo(UNDOTYPE type, BaseList2D* node);
    bool EndUndo();
    /// Takes back the open step, or else the last one, even when that is empty; false when there is none.
    /// A changed node stays where it is in memory, but its plug-in instance, tags and shaders are new ones.
    bool DoUndo();
    /// How many steps can be taken back.
    int GetUndoCount() const;
    /// Frees what undoing has replaced. The main loop does this, when no plug-in can still be using it.
    void FreeUndoneNodes();

    /// Evaluates the scene once; false when `thread` asked to stop, and from within an evaluation of this document.
    bool ExecutePasses(BaseThread* thread = nullptr, bool animation = true, bool expressions = true, bool caches = true,
                       BUILDFLAGS flags = BUILDFLAGS::NONE);
    bool IsEvaluating() const { return isEvaluating_; }

protected:
    void CopyContents(BaseList2D& destination) const override;

private:
    NodeList renderData_{*this, Rbase};
    NodeList materials_{*this, Mbase};
    NodeList objects_{*this, Obase};
    std::vector<std::unique_ptr<BaseList2D>> sceneHooks_;
    std::unique_ptr<Host::UndoStack> undoStack_;
    Filename fileName_ = "Untitled";
    Filename folder_;
    int action_ = ID_MODELING_MOVE;
    bool isEvaluating_ = false;
};
