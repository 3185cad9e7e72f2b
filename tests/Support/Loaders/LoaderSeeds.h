#pragma once

// Sound files of every kind that the system reads from outside, written by its own writers and holding all that each
// kind can hold. The mutation test damages them, and the fuzzing harnesses start from them. Each writer answers
// false when the file could not be written; those of scenes, grooms and parameters need the plug-in started.

#include <string>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/StrandId.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Hair/TestHair.h"

namespace Quorvel::Plumara {
class RuvoPythonContext;
}

namespace Quorvel::Testing {

/// The ids under which a scene's null keeps guides and an edit of them.
inline constexpr int KeptGuidesId = 1008;
inline constexpr int DeltaId = 2000;

/// The mesh that the guides of the deltas grow on.
const TestMesh& DeltaMesh();

/// Guides with channels of both kinds, bent a little, as an artist starts to edit them.
TestHair MakeGuides(float length, Span<const Plumara::StrandId> ids);

/// A dynamics context whose script declares a parameter of every type, made once.
Plumara::RuvoPythonContext& GetDynamicsParameters();

bool WriteSavedHair(const std::string& path);
/// A guides delta as a stream of chunks.
bool WriteDelta(const std::string& path);
/// Guides and a delta as a node stores them in a scene.
bool WriteStoredGuides(const std::string& path);
bool WriteStoredDelta(const std::string& path);
/// Hair with every property the exporter writes, in three samples that move it, stored mirrored and turned as the
/// host's saver stores it; `format` is one of `AlembicExporter`'s.
bool WriteAlembic(const std::string& path, int format);
bool WriteCapture(const std::string& path);
bool WriteParameters(const std::string& path);
bool WriteGroom(const std::string& path);
bool WriteScene(const std::string& path);
/// A scene whose grounding holds strands out of sight.
bool WriteGroundedScene(const std::string& path);
bool WriteObj(const std::string& path);

}  // namespace Quorvel::Testing
