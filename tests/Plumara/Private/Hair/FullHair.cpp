/*
 * Builds a hair with many optional components filled with distinct numbers, and turns one strand
 * of a hair into named lists of floats that tests can compare. The builder sets the strand count,
 * then writes strand data and layout, and only then fills vertex data, since the vertex total
 * comes from the layout. A description holds values rather than vertex offsets, so a strand reads
 * the same wherever its vertices are stored.
 */
#include "FullHair.h"

#include <gtest/gtest.h>

namespace Quorvel::Testing {

using namespace Plumara;

namespace {

/// Hands out numbers that never repeat.
struct Counter {
    // Starting from 10 the first number is 10.25. Quarter steps are exact in a float below
    // 4194304, so numbers stay distinct up to there.
    float operator()() { return next += 0.25f; }

    std::vector<float> Floats(int count) {
        std::vector<float> values(count);
        for (float& value : values) value = (*this)();
        return values;
    }

    std::vector<Vector3f> Vectors(int count) {
        std::vector<Vector3f> values(count);
        // Braces evaluate left to right, so x, y and z always take their numbers in that order.
        for (Vector3f& value : values) value = {(*this)(), (*this)(), (*this)()};
        return values;
    }

    float next;
};

void AddStrands(TestHair& hair, int strandCount, Counter& next) {
    std::vector<unsigned> starts(strandCount);
    std::vector<GuideDependency2> guides;
    int vertexCount = 0;
    for (int strand = 0; strand < strandCount; ++strand) {
        // Vertices are laid out from the last strand to the first, so code that assumes strand 0
        // starts at vertex 0 shows up. With three strands, strand 2 gets {0, 4}, strand 1 {4, 3}
        // and strand 0 {7, 2}, nine vertices in all.
        const int reversed = strandCount - 1 - strand;
        hair.WriteStrandTopologies()[reversed] = {vertexCount, 2 + reversed % 3};
        vertexCount += 2 + reversed % 3;
        hair.WriteSurfaceDependencies()[strand] = {strand, {next(), next(), next()}};
        hair.WriteSurfaceDependencies2()[strand] = {strand, {next(), next()}};
        hair.WriteStrandToObjectTransforms()[strand].setTranslation({next(), next(), next()});
        hair.WriteStrandGroups()[strand] = strand + 1;
        starts[strand] = guides.size();
        // Guide counts run 4, 0, 1, 2, 3 and repeat, which covers both a long list and an empty
        // one. For three strands the starts are 0, 4 and 4, with strand 1 empty.
        for (int guide = 0; guide < (strand + 4) % 5; ++guide) guides.push_back({unsigned(guides.size()), next()});
    }
    hair.SetGuideDependencies2Impl(0, strandCount, starts.data(), std::ssize(guides), guides.data());
    hair.SetVertexCount(vertexCount);
}

std::vector<float> Flatten(Span<const Vector3f> vectors) {
    std::vector<float> values;
    for (const Vector3f& vector : vectors) values.insert(values.end(), vector.data(), vector.data() + 3);
    return values;
}

void DescribeTypedComponents(const IHair& hair, int strand, StrandContents& contents) {
    // Per-strand data is indexed by the strand itself with one element, per-vertex data by the
    // strand's range in the layout.
    const auto rangeOf = [&](IHair::StrandDataType type) {
        return type == IHair::PerStrand ? StrandTopology{strand, 1} : hair.GetStrandLayout()[strand];
    };
    for (const IHair::StrandDataType type : {IHair::PerStrand, IHair::PerVertex}) {
        const auto [first, count] = rangeOf(type);
        std::vector<float> values(count);
        for (int channel = 0; channel < hair.GetStrandChannelCount(type); ++channel) {
            EXPECT_TRUE(hair.GetStrandChannelData(type, channel, first, count, values.data()));
            // All channels share one list, per-strand ones first. Two of each kind on a
            // three-vertex strand give 1 + 1 + 3 + 3 = 8 floats.
            contents["channels"].insert(contents["channels"].end(), values.begin(), values.end());
        }
        // The buffer is reused here, which is fine because the channel values are already copied
        // out. It is stored only if the call succeeds.
        if (hair.GetStrandRotationsImpl(first, count, values.data(), type)) {
            contents[type == IHair::PerStrand ? "rotation" : "twists"] = values;
        }
    }
    for (int channel = 0; channel < hair.GetTextureCoordinateChannelCount(); ++channel) {
        const IHair::StrandDataType type = hair.GetTextureCoordinateDataType(channel);
        const auto [first, count] = rangeOf(type);
        std::vector<Vector3f> coordinates(count);
        EXPECT_TRUE(hair.GetTextureCoordinates(channel, first, count, coordinates.data(), type));
        contents["uv" + std::to_string(channel)] = Flatten(coordinates);
    }
}

}  // namespace

TestHair MakeFullHair(int strandCount, StrandId firstId) {
    Counter next{static_cast<float>(firstId)};
    TestHair hair = TestHair::Guides();
    hair.SetUsesGuideDependency(true);
    hair.SetUsesStrandGroups(true);
    hair.SetUseSurfaceDependency2Impl(true);
    // Must come before AddStrands, which writes to the per-strand arrays by index.
    hair.SetStrandCount(strandCount);
    AddStrands(hair, strandCount, next);

    const int vertexCount = hair.GetVertexCount();
    hair.SetVertices(0, vertexCount, next.Vectors(vertexCount).data(), IHair::Strand);
    hair.WithIdsFrom(firstId).WithWidths(next.Floats(vertexCount));
    hair.SetStrandRotationsImpl(0, vertexCount, next.Floats(vertexCount).data(), IHair::PerVertex);
    for (const IHair::StrandDataType type : {IHair::PerStrand, IHair::PerVertex}) {
        hair.AddChannel(type, L"a", next.Floats(hair.GetElementCount(type)));
        hair.AddChannel(type, L"b", next.Floats(hair.GetElementCount(type)));
        hair.AddTextureChannel(type, next.Vectors(hair.GetElementCount(type)));
    }
    // DescribeStrand does not record the selection, so a test that cares about it has to check it
    // separately.
    hair.SetSelectedStrandIds(&firstId, 1);
    return hair;
}

StrandContents DescribeStrand(const IHair& hair, int strand, const std::vector<std::string>& without) {
    StrandContents contents;
    contents["points"] = Flatten(hair.GetStrandPoints(strand, IHair::Object));
    contents["strand points"] = Flatten(hair.GetStrandPoints(strand, IHair::Strand));
    if (hair.HasWidths()) contents["widths"] = ToVector(hair.GetStrandLayout().Slice(hair.ReadWidths(), strand));
    // Ids become floats, which tell neighbouring whole numbers apart only up to 16777216.
    if (hair.HasStrandIds()) contents["id"] = {float(hair.ReadStrandIds()[strand])};
    if (hair.HasStrandGroups()) contents["group"] = {float(hair.ReadStrandGroups()[strand])};
    if (MeshSurfacePosition root; hair.GetSurfaceDependencies(strand, 1, &root)) {
        // Only the face and the first coordinate are recorded; a change in the others does not
        // show.
        contents["root"] = {float(root.faceIndex), root.barycentricCoordinate.x()};
    }
    if (SurfacePosition root; hair.GetSurfaceDependencies2Impl(strand, 1, &root)) {
        contents["polygon root"] = {float(root.faceIndex), root.coordinate.x()};
    }
    for (int slot = 0; const GuideDependency2& guide : hair.ReadGuideLists()[strand]) {
        // The key is created inside the loop, so a strand without guides has no entry at all
        // rather than an empty one.
        std::vector<float>& values = contents[slot++ < GuideDependency::SlotCount ? "guides" : "more guides"];
        values.insert(values.end(), {float(guide.guideIndex), guide.weight});
    }
    DescribeTypedComponents(hair, strand, contents);
    // Erasing a name that is absent does nothing, so callers may list components the hair lacks.
    for (const std::string& name : without) contents.erase(name);
    return contents;
}

}  // namespace Quorvel::Testing
