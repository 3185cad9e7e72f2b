/*
 * Shows scripts the hair that the plug-in works on: its points, channels, channel names and strand
 * ids. Methods that fit Python bind straight to IHair; the rest go through small functions here,
 * which turn lists into vectors, fill buffers and pick overloads. Points and channel values are
 * checked to be finite before the hair is touched, so a call refused for that reason changes
 * nothing and reaches the script as a ValueError.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "NativeTools/Format.h"
#include "NativeTools/Log.h"
#include "NativeTools/StringTools.h"
#include "Plugins/Plumara/Python/PlumaraBindings.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/StrandChannelName.h"
#include "Plumara/Python/Dynamics/RuvoHairSimulator.h"

namespace Quorvel::Plugins::Plumara {
namespace {

using Space = RuvoHairSimulator::CoordinateSpace;

/// Names are stored cut to what a channel name holds; only a name longer than this is worth a warning.
constexpr int LongestQuietName = 16;

// Taken by pointer, so a null hair gives -1 instead of an error.
int IHair_GetChannelIndex(const IHair* hair, IHair::StrandDataType type, const std::wstring& name) {
    return hair ? hair->GetChannelIndex(type, name) : -1;
}

// An empty result stands for a null hair as well as for a channel whose name the hair does not
// give.
std::wstring IHair_GetStrandChannelName(const IHair* hair, IHair::StrandDataType type, int channel) {
    if (!hair) return {};
    StrandChannelName name;
    if (!hair->GetStrandChannelNames(type, channel, 1, &name)) return {};
    return std::wstring(name.View());
}

void IHair_SetStrandChannelName(IHair* hair, IHair::StrandDataType type, int channel, const std::wstring& name) {
    if (!hair) return;
    // A name of 16 characters passes quietly and one of 17 is logged; either way the call goes on
    // and stores the name.
    if (static_cast<int>(name.size()) > LongestQuietName) {
        QV_LOG_WARNING("Strand channel name '{}' too long, truncating to {} symbols", ToUtf8(name), LongestQuietName);
    }
    const StrandChannelName cut(name);
    hair->SetStrandChannelNames(type, channel, 1, &cut);
}

unsigned IHair_GetStrandId(const IHair& hair, int strand) {
    // The index itself serves as the id when the hair has none or the read fails: strand 7 then
    // answers 7.
    StrandId id = 0;
    if (hair.HasStrandIds() && hair.GetStrandIds(strand, 1, &id)) return id;
    return static_cast<unsigned>(strand);
}

py::list IHair_GetStrandPoints(const IHair& hair, unsigned strand, Space space) {
    // Reading in World gives an empty list. The other spaces cross to IHair's enumeration by
    // number, so Strand and Object must have the same values in both.
    if (space == Space::World) return py::list();
    return VectorToPythonList(
        hair.GetStrandPoints(static_cast<int>(strand), static_cast<IHair::CoordinateSpace>(space)));
}

// A point or a channel value that is not finite would reach every operator after the script, and the render, as it is:
// the script fails at the line that gives it, as it does through the simulator.

void CheckFinite(const std::vector<Vector3f>& points, unsigned strand) {
    // Stops at the first bad point and names it; an empty list passes.
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3f& point = points[i];
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()) || !std::isfinite(point.z())) {
            throw std::invalid_argument(Format("strand {}, point {} is ({}, {}, {}), where a finite one is wanted",
                                               strand, i, point.x(), point.y(), point.z()));
        }
    }
}

void CheckFinite(float value, const std::string& what) {
    if (!std::isfinite(value))
        throw std::invalid_argument(Format("{} is {}, where a finite value is wanted", what, value));
}

bool IHair_SetStrandPoints(IHair& hair, unsigned strand, const py::list& points, Space space) {
    // Tested before the list is read, so World gives false even when the points themselves are
    // bad.
    if (space == Space::World) return false;
    const std::vector<Vector3f> values = GetVectorFromList(points);
    CheckFinite(values, strand);
    // Writes from point 0 on, as many points as the list holds.
    return hair.SetStrandPoints(static_cast<int>(strand), 0, static_cast<int>(values.size()), values.data(),
                                static_cast<IHair::CoordinateSpace>(space));
}

}  // namespace

void BindHair(py::module_& module) {
    py::enum_<IHair::StrandDataType>(module, "StrandDataType", py::arithmetic())
        .value("PerStrand", IHair::PerStrand)
        .value("PerVertex", IHair::PerVertex);
    // Must follow the registration of the enumeration, which pybind11 looks up here.
    py::implicitly_convertible<py::int_, IHair::StrandDataType>();

    using ReadPerStrand = float (IHair::*)(int, int) const;
    using ReadPerVertex = float (IHair::*)(int, int, int) const;
    using WritePerStrand = bool (IHair::*)(int, int, float);
    using WritePerVertex = bool (IHair::*)(int, int, int, float);
    // The holder only points: the plug-in owns every hair that a script sees.
    py::class_<IHair, std::unique_ptr<IHair, py::nodelete>>(module, "IHair")
        .def("GetChannelIndex", IHair_GetChannelIndex)
        .def("GetStrandChannelCount", &IHair::GetStrandChannelCount)
        .def("SetStrandChannelCount", &IHair::SetStrandChannelCount)
        .def("GetStrandChannelData", static_cast<ReadPerStrand>(&IHair::GetStrandChannelData))
        .def("GetStrandChannelData", static_cast<ReadPerVertex>(&IHair::GetStrandChannelData))
        .def("GetVertexChannelData", &IHair::GetVertexChannelData)
        .def("SetStrandChannelData",
             [](IHair& hair, int channel, int strand, float value) {
                 // The two overloads differ in their number of arguments: three set a value for
                 // the strand, four a value for one of its points.
                 CheckFinite(value, Format("strand {} of channel {}", strand, channel));
                 (hair.*static_cast<WritePerStrand>(&IHair::SetStrandChannelData))(channel, strand, value);
             })
        .def("SetStrandChannelData",
             [](IHair& hair, int channel, int strand, int point, float value) {
                 CheckFinite(value, Format("strand {}, point {} of channel {}", strand, point, channel));
                 (hair.*static_cast<WritePerVertex>(&IHair::SetStrandChannelData))(channel, strand, point, value);
             })
        .def("SetStrandChannelAllData",
             [](IHair& hair, IHair::StrandDataType type, int firstChannel, int channelCount, float value) {
                 CheckFinite(value, Format("every value of channel {}", firstChannel));
                 // The value is the same for all the channels in the range, so the one check above
                 // covers the whole call.
                 hair.SetStrandChannelAllData(type, firstChannel, channelCount, value);
             })
        .def("GetUniqueStrandChannelName", &IHair::GetUniqueStrandChannelName)
        .def("GetStrandChannelName", IHair_GetStrandChannelName)
        .def("SetStrandChannelName", IHair_SetStrandChannelName)
        .def("GetStrandId", IHair_GetStrandId)
        .def("GetStrandPoints", IHair_GetStrandPoints)
        .def("SetStrandPoints", IHair_SetStrandPoints)
        .def("GetStrandPointCount", &IHair::GetStrandPointCount);
}

}  // namespace Quorvel::Plugins::Plumara
