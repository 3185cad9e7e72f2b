/*
 * Gives scripts the guides editor, the brush parameters and the tester for strand groups. Python
 * objects only point at the editor and the parameters, while a script creates and owns its
 * testers. Vertex weights need a helper, because the editor fills a buffer that must first be
 * sized from the guides.
 */
#include "Plugins/Plumara/Python/PlumaraBindings.h"
#include "Plumara/Private/Brushes/BrushesParameters.h"
#include "Plumara/Private/Editing/IGuidesEditor.h"
#include "Plumara/Private/Strands/StrandGroupApplicationTester.h"

namespace Quorvel::Plugins::Plumara {
namespace {

py::list IGuidesEditor__GetVertexWeights(IGuidesEditor& editor, unsigned strand) {
    // The editor is told how many weights to write, so the count comes from its own guides. A
    // negative count marks a strand that is not there and becomes a ValueError in Python; a strand
    // with 0 points gives an empty list.
    const int count = editor.GetGuides().GetStrandPointCount(static_cast<int>(strand));
    if (count < 0) throw std::length_error("The guides have no strand " + std::to_string(strand));
    std::vector<float> weights(count, 0.f);
    editor.GetVertexWeights(static_cast<int>(strand), 0, count, weights.data());
    return VectorToPythonList(weights);
}

void BindBrushParameters(py::module_& module) {
    using Brushes::Parameters;
    // Python neither copies nor frees the diagrams, so a script must not use one after its
    // parameters are gone.
    const auto reference = py::return_value_policy::reference;
    py::class_<Parameters, std::unique_ptr<Parameters, py::nodelete>>(module, "BrushParameters")
        .def("GetStrength", &Parameters::GetStrength, py::arg("usePenPressure") = true)
        .def("GetStrandStrengthAttenuationDiagram", &Parameters::GetStrandStrengthAttenuationDiagram, reference)
        .def("GetBrushStrengthAttenuationDiagram", &Parameters::GetBrushStrengthAttenuationDiagram, reference)
        .def_property_readonly("affectSelectedOnly", &Parameters::GetAffectSelectedOnly)
        .def_property_readonly("affectByRootsOnly", &Parameters::GetAffectByRootsOnly)
        .def_property_readonly("respectVertexWeights", &Parameters::GetRespectVertexWeights)
        .def_property_readonly("preserveStrandLength", &Parameters::GetPreserveStrandLength)
        .def_property_readonly("optimizeStrandGeometry", &Parameters::GetOptimizeStrandGeometry)
        .def_property_readonly("resampleStrands", &Parameters::GetResampleStrands)
        .def_property_readonly("reverseSign", &Parameters::GetReverseSign);
}

}  // namespace

void BindEditing(py::module_& module) {
    py::class_<IGuidesEditor, std::unique_ptr<IGuidesEditor, py::nodelete>>(module, "IGuidesEditor")
        .def("GetEditableGuides", &IGuidesEditor::GetEditableGuides, py::return_value_policy::reference)
        .def("GetVertexWeights", IGuidesEditor__GetVertexWeights);
    BindBrushParameters(module);
    // keep_alive holds the first argument of Set for as long as the tester exists, even after a
    // later Set names another.
    py::class_<StrandGroupApplicationTester>(module, "StrandGroupApplicationTester")
        .def(py::init<>())
        .def("Set", &StrandGroupApplicationTester::Set, py::keep_alive<1, 2>())
        .def("SetAllowedGroupSet", &StrandGroupApplicationTester::SetAllowedGroupSet)
        .def("IsOperatorApplicableToStrand", &StrandGroupApplicationTester::IsOperatorApplicableToStrand);
}

}  // namespace Quorvel::Plugins::Plumara
