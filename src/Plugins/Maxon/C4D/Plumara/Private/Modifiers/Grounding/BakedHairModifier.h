#pragma once

#include <array>

#include "Platform/Host/Values/Filename.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Modifiers/Grounding/GroundStrandsBase.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Holds the frozen result of a stack: render hair that a bake captured, hair read from Alembic files, or both. It
/// starts the stack, grounds the hair on a mesh, shows a share of it in the viewport and displaces it with a map.
///
/// A bake inserts it empty. Its first evaluation captures the strand cache and asks the main thread, through a core
/// message, to remove the operators before it (`EndBake`).
class BakedHairModifier : public GroundStrandsBase {
public:
    static constexpr int FileCount = 5;

    enum Parameter {
        ViewportFraction = 2001,
        /// The first of the five file names.
        File = 2002,
        FilesLoaded = 2007,
        DisplacementMap = 2008,
        /// While on, the files' hair is added to the baked hair rather than replacing it.
        KeepBakedHair = 2009,
        /// The first of the five switches of the files.
        FileEnabled = 2010,
        /// The reference length of the captured hair, which a scene does not keep with the hair itself; 0 for none.
        ReferenceLength = 2015,
        /// On where the baked strands stand as the hair object would without its lock to the mesh, as the files'
        /// do, and both are carried to where it stands. Off in scenes from before, whose baked strands stand in the
        /// hair object's space at the bake and are grounded with the files' through the matrix without the lock.
        UnlockedSpace = 2016,
        /// How many strands the viewport showed of the stack when its bake began, which the capture turns into the
        /// Viewport Share; -1 once taken, and for hair that no bake made.
        ShownAtBake = 2017,
        ReloadFiles = 3000,
    };

    /// The level at which scenes store the node, from which on `UnlockedSpace` is stored.
    static constexpr int UnlockedSpaceLevel = 1;

    BakedHairModifier();

    /// The share is a subset spread over the baked strands.
    bool PlacesShareApartFromRender() const override { return true; }

    /// Reads the enabled files into the file hair, unless it is current. A file that is not an archive or cannot be
    /// read throws, with the number of its slot.
    void LoadFromFile(BaseObject* op);

    /// Notes, as a bake into the new `op` begins, how many strands the viewport shows of what `baked` makes, so that
    /// the baked hair shows as large a share of them.
    static void NoteShownStrands(BaseObject* op, const PlOperator& baked);
    /// Ends a bake started for `op`, on the main thread: the operators before it go, in one undo step.
    static void EndBake(BaseObject* op, BaseDocument* doc);

    /// The hair object's matrix; in scenes from before, as it would be without its lock to the mesh.
    Matrix GetObjectToWorldTransform(BaseObject* op) const override;
    std::optional<Matrix> GetHairToSurfaceToCarry(BaseObject* op) const override;

    // The host's callbacks

    /// Has the files read again after a scene is loaded.
    bool Read(GeListNode* node, HyperFile* file, int level) override;
    bool CopyTo(NodeData* destination, GeListNode* sourceNode, GeListNode* destinationNode, COPYFLAGS flags,
                AliasTrans* trans) override;
    bool Message(GeListNode* node, int type, void* data) override;
    /// Refuses a file that is not an Alembic archive.
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;

protected:
    bool Compute(BaseObject* mod, BaseDocument* doc, BaseObject* op, BaseThread* thread,
                 BaseObject* cacheObject) override;
    void Invalidate(int level) override;
    bool IsParameterEnabled(int id) const override;

private:
    // The level of invalidation of the files' rows.
    static constexpr int Files = 3;

    static const ModifierTable& Table();

    /// Takes the strand cache into the baked plug, when it is empty and the cache holds this operator's input. False
    /// when the cache holds no strands, which ends the evaluation.
    bool Capture(BaseObject* cacheObject, HairData& baked);
    /// Gives hair restored from the scene, which has no length of its own, the one that the node keeps.
    void TakeStoredReferenceLength(Hair& baked);
    /// The baked hair as the output shows it: all of it while rendering or baking, else the viewport's share.
    void MakeOutput(const Hair& baked, Hair& output);

    /// The hair that the files held at the last load.
    HairData fileHair_;
    /// The names of the last load, by slot.
    std::array<Filename, FileCount> loadedNames_;
};

bool RegisterBakedHairModifier();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
