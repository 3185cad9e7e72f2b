#pragma once

// Each loader of outside files called as the product calls it, and what it loaded then used as the product uses it.
// A loader answers whether the file loaded; what loads must be sound, and a hair that is not is reported to the
// misfit handler. Those of scenes, grooms and parameters need the plug-in started.

#include <functional>
#include <string>

namespace Quorvel::Plumara {
class GuidesDelta;
class IHair;
}  // namespace Quorvel::Plumara

namespace Quorvel::Testing {

/// Receives what makes a loaded hair unsound. By default it fails the running test.
using MisfitHandler = std::function<void(const std::string& message)>;
void SetMisfitHandler(MisfitHandler handler);

/// The first array of a loaded hair that is too short for its counts, or empty: a loader that takes such a hair for
/// sound hands on a fault that its users meet later.
std::string FindMisfit(const Plumara::IHair& hair);

/// All that the host does with a delta that it has loaded.
void UseDelta(const Plumara::GuidesDelta& delta);

/// Why the host did not open the last scene or mesh that LoadScene or LoadObj refused, as it said; empty once taken.
std::string TakeRefusal();

bool LoadGroom(const std::string& path);
bool LoadScene(const std::string& path);
bool LoadObj(const std::string& path);
bool LoadSavedHair(const std::string& path);
bool LoadDelta(const std::string& path);
bool LoadStoredGuides(const std::string& path);
bool LoadStoredDelta(const std::string& path);
/// Reads every sample of the archive, then the hair in it as the engine imports it.
bool LoadAlembic(const std::string& path);
/// Restores the objects of a capture into a solver and steps it once.
bool LoadCapture(const std::string& path);
bool LoadParameters(const std::string& path);

}  // namespace Quorvel::Testing
