#pragma once

#include <vector>

#include "Platform/Host/Plugins/SceneSaverData.h"
#include "Platform/Host/Values/BaseLink.h"
#include "Platform/Host/Values/BaseTime.h"
#include "Plumara/Private/Exchange/Export/AlembicExporter.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Writes the hair of the document's hair objects to an Alembic archive, frame after frame, from the host's File menu.
/// The frames are evaluated in the worker thread of a modal progress dialog, with render strand counts.
class AlembicSaver : public SceneSaverData {
public:
    using AlembicExporter = Quorvel::Plumara::AlembicExporter;

    enum Parameter {
        Format = 2000,
        StartTime = 2001,
        EndTime = 2002,
        FrameStep = 2003,
        ShowRenderHair = 2004,
        WriteVelocities = 2005,
        VelocityOffset = 2006,
        VelocityInterval = 2007,
        UpAxis = 2008,
        UseNodeTransform = 2009,
        WriteChannels = 2010,
        WriteTextureCoordinates = 2011,
        WriteWidths = 2012,
        WriteStrandIds = 2013,
        FlipZ = 2014,
        FilePerNode = 2015,
        GroomAttributes = 2016,
    };

    bool Init(GeListNode* node) override;
    /// Keeps the range within the document's and its start before its end, and the step at 1 or more.
    bool SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) override;
    bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                      const BaseContainer* settings) override;
    /// Takes the frame range and step of the render settings when the options are about to be shown.
    bool Message(GeListNode* node, int type, void* data) override;

    /// With no hair object to save, or one whose stack failed, nothing is written and the save fails.
    FILEERROR Save(BaseSceneSaver* node, const Filename& file, BaseDocument* doc, SCENEFILTER filter,
                   String* error) override;

    /// Exports the hair objects among `objects` from `start` to `end` by `step` frames. A failed export is a write
    /// error, whose reason goes to `error` when given; one that the user cancelled is none.
    static FILEERROR Export(BaseDocument* doc, const String& file, const BaseTime& start, const BaseTime& end, int step,
                            bool showRenderHair, AlembicExporter& exporter, const AtomArray& objects,
                            String* error = nullptr);

    /// The seconds of every `step`th frame from the start frame to the end frame, or of the start frame alone when the
    /// end lies before it.
    static std::vector<double> GetExportTimes(const BaseTime& start, const BaseTime& end, int step, int fps);

    /// Whether the evaluator mirrors each transform along z. Written on the main thread before an export starts.
    static inline bool flipZAxis_ = true;
};

/// What the exporter asks for each hair object at each time: it moves the document to the time on the dialog's worker
/// thread, evaluates it, and gives the object's published hair and global matrix.
AlembicSaver::AlembicExporter::AlembicNodeState Evaluator(void* userData, double time, float progress, bool& cancel);

bool RegisterAlembicSaver();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
