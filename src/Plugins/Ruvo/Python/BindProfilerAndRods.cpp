/*
 * Registers the process's profiler and a set of free functions for the frames of rods with a
 * Python module. The rod functions keep no state: each takes lists of positions or orientations
 * and hands them on to the native helper that does the work.
 */
#include "NativeTools/Profile/Profiler.h"
#include "Plugins/Ruvo/Python/RodFrames.h"
#include "Plugins/Ruvo/Python/RuvoBindings.h"

namespace Quorvel::Plugins::Ruvo {

using namespace Quorvel::Ruvo;

void BindProfiler(py::module_& module) {
    using Profile::Profiler;
    constexpr auto reference = py::return_value_policy::reference;
    // The function may be registered before the class that it returns, since pybind11 looks up the
    // Python type of a result at the call.
    module.def("GetProfilerInstance", &Profile::GetProfilerInstance, reference);
    // The process has one profiler, which scripts only ever refer to.
    py::class_<Profiler, std::unique_ptr<Profiler, py::nodelete>>(module, "Profiler")
        .def_static("GetInstance", &Profile::GetProfilerInstance, reference)
        .def("SetEnabled", &Profiler::SetEnabled)
        .def("Reset", &Profiler::Reset)
        .def("Dump", &Profiler::Dump)
        .def("GetCallGraph", &Profiler::GetCallGraph)
        .def("GetEnabledTime", &Profiler::GetEnabledTime)
        .def("GetProfiledTime", &Profiler::GetProfiledTime)
        .def(
            "SaveToFiles",
            [](const Profiler& profiler, const std::string& prefix, const std::optional<std::string>& dot) {
                // None becomes a null pointer. The characters belong to the optional, which lives
                // only until this call returns.
                return profiler.SaveToFiles(prefix, dot ? dot->c_str() : nullptr);
            },
            py::arg("pathAndFileNamePrefix"), py::arg("pathToDotExe") = py::none());
}

void BindRodFrames(py::module_& module) {
    module.def(
        "CosseratOrientationsFromPositions",
        [](const std::vector<Ruvo_Vector3>& positions, bool hasReference) {
            // This function and CosseratOrientationsFromPositions2 share one helper and differ
            // only in its last flag, so a change to the helper reaches both.
            return GetSegmentOrientations(positions, hasReference, false);
        },
        py::arg("positions"), py::arg("hasReferenceDirectionAsFirstElement") = false);
    module.def(
        "CosseratRootOrientations",
        [](const std::vector<Ruvo_Vector3>& positions, const std::vector<Ruvo_Quaternion>& orientations) {
            return TurnSegmentOrientations(positions, orientations);
        },
        py::arg("newVertexPositions"), py::arg("oldSegmentOrientations"));
    module.def(
        "CosseratOrientationsFromPositions2",
        [](const std::vector<Ruvo_Vector3>& positions, bool hasReference) {
            return GetSegmentOrientations(positions, hasReference, true);
        },
        py::arg("positions"), py::arg("hasReferenceDirectionAsFirstElement") = false);
    // No argument names are registered for the two interpolations, so scripts have to pass the
    // arguments by position.
    module.def("InterpolatePositions", [](const std::vector<Ruvo_Vector3>& a, const std::vector<Ruvo_Vector3>& b,
                                          int count) { return InterpolatePositions(a, b, count); });
    module.def("InterpolateOrientations",
               [](const std::vector<Ruvo_Quaternion>& a, const std::vector<Ruvo_Quaternion>& b, int count) {
                   return InterpolateOrientations(a, b, count);
               });
}

}  // namespace Quorvel::Plugins::Ruvo
