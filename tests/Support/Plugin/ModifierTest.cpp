/*
 * Puts one real modifier into a groom whose source is a test operator that hands on chosen
 * strands, then reads what the modifier makes of them. MakeGroom or MakeGroomBetween must run
 * first, since the other methods work on the groom and modifier that they store. Both end in
 * HasComputed, which notes the output's stamp, so a later call reports only what has changed
 * since.
 */
#include "Support/Plugin/ModifierTest.h"

#include <utility>

#include "Platform/Host/Application/AttributeManager.h"
#include "Platform/Host/Descriptions/Description.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Plugins/Maxon/C4D/Plumara/Private/PluginIds.h"
#include "Support/Host/HostShapes.h"
#include "Support/Plugin/HostHair.h"
#include "Support/Plugin/TestOperator.h"

namespace Quorvel::Testing {

TestHair ModifierTest::MakeStrands(int strandCount) {
    const auto square = MakeQuadStrip(1);
    Plugin::Hair holder;
    // The holder has no strands of its own; it only turns the square into the distribution mesh
    // that the test hair grows on.
    holder.SetMesh(square.get(), nullptr);
    TestHair strands = TestHair::OnMesh(*holder.GetDistributionMeshSA(), strandCount, PointCount, 10);

    std::vector<int> groups;
    std::vector<float> half;
    for (int strand = 0; strand < strandCount; ++strand) {
        // Groups repeat every 3 strands and halves every 2, so each of the six pairs occurs twice
        // among 12 strands.
        groups.push_back(strand % 3);
        half.push_back(static_cast<float>(strand % 2));
    }
    strands.WithGroups(groups).AddChannel(Plumara::IHair::PerStrand, L"Half", half);
    return strands;
}

namespace {

constexpr int Source = Plugin::PluginId::GuidesFromMeshModifier;

}  // namespace

std::pair<int, int> ModifierTest::GetSpareTypes(int modifierType) {
    constexpr int Candidates[] = {Plugin::PluginId::CurlModifier, Plugin::PluginId::FrizzModifier,
                                  Plugin::PluginId::GravityModifier};
    std::vector<int> spare;
    for (const int type : Candidates)
        if (type != modifierType) spare.push_back(type);
    // At most one of the three candidates drops out, so two are always left: Curl and Gravity for
    // the Frizz modifier.
    return {spare[0], spare[1]};
}

void ModifierTest::TearDown() {
    TestOperator::RestoreReplaced();
    PluginTest::TearDown();
}

void ModifierTest::MakeGroom(int modifierType, const TestHair& strands) {
    // Comes before AddGroom, so that the source made there is already a test operator, as
    // TestOperator::Of needs.
    TestOperator::Replace({Source});
    mesh_ = AddQuadStrip();
    groom_ = AddGroom(mesh_, {Source, modifierType});
    modifier_ = groom_[1];
    // Set before the first evaluation, and with its own copy of the strands, because the argument
    // may be a temporary that is gone when a later evaluation runs the shape.
    TestOperator::Of(groom_[0]).shape = [strands](Plugin::Hair& hair) { Fill(hair, strands); };
    HasComputed();
}

void ModifierTest::MakeGroomBetween(int modifierType, const TestHair& strands) {
    // Those that stood in for other modifiers before stand aside.
    TestOperator::RestoreReplaced();
    const auto [before, after] = GetSpareTypes(modifierType);
    TestOperator::Replace({Source, before, after});
    mesh_ = AddQuadStrip();
    // The indices matter to the other methods: 0 is the source, 1 and 3 are the counting
    // operators, and 2 is the modifier.
    groom_ = AddGroom(mesh_, {Source, before, modifierType, after});
    modifier_ = groom_[2];
    TestOperator::Of(groom_[0]).shape = [strands](Plugin::Hair& hair) { Fill(hair, strands); };
    HasComputed();
}

int ModifierTest::GetComputeCountBefore() const {
    return TestOperator::Of(groom_[1]).computeCount;
}

int ModifierTest::GetComputeCountAfter() const {
    // After MakeGroom there are only two operators, and the index 3 throws.
    return TestOperator::Of(groom_[3]).computeCount;
}

std::shared_ptr<Plugin::Hair> ModifierTest::GetOutput() const {
    for (const auto plug : {Plugin::PlugId::OutputStrands, Plugin::PlugId::OutputHair, Plugin::PlugId::OutputGuides})
        if (Plugin::PlOperator::FromObject(modifier_)->HasPlug(plug)) return GetPlugHair(modifier_, plug);
    return nullptr;
}

bool ModifierTest::HasComputed() {
    Evaluate();
    const auto output = GetOutput();
    const std::uint32_t stamp = output ? output->GetDirty() : 0;
    // No output counts as stamp 0, so losing the output is a change too. Stamps of 5, 5, 7, 7 on
    // successive calls, starting from 5, give false, false, true, false.
    return std::exchange(stamp_, stamp) != stamp;
}

BaseShader* ModifierTest::LinkShader(int id, int shaderType) {
    // The modifier takes the shader in before the link to it is set and evaluated.
    BaseShader* shader = modifier_->InsertShader(BaseShader::Alloc(shaderType));
    Edit(modifier_, id, BaseLink(shader));
    return shader;
}

void ModifierTest::ExpectDescriptionToFitDefaults() const {
    constexpr int FirstOwnId = 2000;
    Description description;
    ASSERT_TRUE(modifier_->GetDescription(&description));
    // A copy, because the edits below write to the modifier's own container during the loop.
    const BaseContainer defaults = *modifier_->GetDataInstance();
    for (const auto& [id, value] : defaults) {
        if (id < FirstOwnId) continue;
        const DescriptionEntry* entry = description.Find(id);
        ASSERT_TRUE(entry) << "Parameter " << id << " is not described";
        // Hidden or disabled parameters need a description but are not edited, since an artist
        // could not edit them either.
        if (entry->settings.GetBool(DESC_HIDE) || !modifier_->GetEnabling(id)) continue;

        String error;
        EXPECT_TRUE(Host::EditParameter(*modifier_, id, value, &error)) << error;
        // Writing a value back must leave it unchanged; one that the edit clamps to a limit comes
        // back different.
        EXPECT_TRUE(modifier_->GetParameter(id) == value) << "Parameter " << id << " lies outside its limits";
    }
}

}  // namespace Quorvel::Testing
