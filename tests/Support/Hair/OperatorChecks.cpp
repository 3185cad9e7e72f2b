/*
 * Checks that hair operators obey their restrictions and give results that do not depend on
 * threads, strand order or the presence of other strands. Each check takes the operator as a
 * callback, applies it to copies of the input hair and compares the points afterwards, mostly
 * through GetLargestDistance. The checks that compare runs match strands by id, since positions
 * change when strands are reordered or left out. GetDifferences stands apart from them and
 * compares everything that two hairs hold, byte by byte.
 */
#include "Support/Hair/OperatorChecks.h"

#include <gtest/gtest.h>

#include <map>

#include <fmt/format.h>

#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Support/Foundation/ThreadLimit.h"
#include "Support/Hair/FunctionTextureMap.h"

namespace Quorvel::Testing {

using Geometry::Vector3f;
using Plumara::IHair;

namespace {

/// Every value that a hair holds, by name, as bytes, so that two hairs compare to the bit.
std::map<std::string, std::string> GetAllValues(const IHair& hair) {
    std::map<std::string, std::string> values;
    // The array has to be contiguous, with data() and size(). Single values are wrapped in a
    // vector of one element for that reason.
    const auto add = [&](const std::string& name, const auto& array) {
        values[name].assign(reinterpret_cast<const char*>(array.data()), array.size() * sizeof(array[0]));
    };
    add("space", std::vector{static_cast<int>(hair.GetCoordinateSpace())});
    add("points", hair.ReadVertices());
    // The cast is to a reference, so a hair of another class throws std::bad_cast.
    add("reference length", std::vector{dynamic_cast<const Plumara::HairBaseSA&>(hair).GetReferenceLength()});
    // An optional value is entered only if the hair has it. If just one of two hairs has widths,
    // the name is missing on the other side and counts as a difference.
    if (hair.HasWidths()) add("widths", hair.ReadWidths());
    if (hair.HasStrandToObjectTransforms()) add("frames", hair.ReadStrandToObjectTransforms());
    if (hair.HasStrandGroups()) add("groups", hair.ReadStrandGroups());
    if (hair.HasStrandIds()) add("ids", hair.ReadStrandIds());
    for (const IHair::StrandDataType type : {IHair::PerStrand, IHair::PerVertex}) {
        const std::vector<Plumara::StrandChannelName> names = hair.GetStrandChannelNames(type);
        for (int channel = 0; channel < hair.GetStrandChannelCount(type); ++channel) {
            add(fmt::format("channel {} {}", static_cast<int>(type), channel), hair.ReadStrandChannel(type, channel));
            add(fmt::format("channel name {} {}", static_cast<int>(type), channel), names[channel].View());
        }
    }
    for (int channel = 0; channel < hair.GetTextureCoordinateChannelCount(); ++channel) {
        add(fmt::format("texture {}", channel), hair.ReadTextureCoordinates(channel));
        add(fmt::format("texture type {}", channel),
            std::vector{static_cast<int>(hair.GetTextureCoordinateDataType(channel))});
    }
    return values;
}

}  // namespace

// Names from the first hair come first, in sorted order, whether their bytes differ or the second
// hair lacks them. The second loop adds only names that the first hair lacks, so no name is listed
// twice.
std::vector<std::string> GetDifferences(const IHair& a, const IHair& b) {
    const std::map<std::string, std::string> first = GetAllValues(a), second = GetAllValues(b);
    std::vector<std::string> differences;
    for (const auto& [name, bytes] : first) {
        if (!second.contains(name) || second.at(name) != bytes) differences.push_back(name);
    }
    for (const auto& [name, bytes] : second) {
        if (!first.contains(name)) differences.push_back(name);
    }
    return differences;
}

// Lists of different sizes are infinitely far apart, and two empty lists have distance 0.
float GetLargestDistance(const std::vector<Vector3f>& a, const std::vector<Vector3f>& b) {
    if (a.size() != b.size()) return INFINITY;
    float largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const float distance = Distance(a[i], b[i]);
        // std::max would drop a NaN and keep the old value. Returned as it is, it fails the
        // comparisons that callers make with it.
        if (std::isnan(distance)) return distance;
        largest = std::max(largest, distance);
    }
    return largest;
}

void ExpectRestrictionsSplitStrands(const TestHair& input,
                                    const std::function<void(TestHair&, const Restriction&)>& apply, int kinds) {
    std::vector<int> groups;
    std::vector<float> values;
    std::vector<Vector3f> coordinates;
    for (int strand = 0; strand < input.GetStrandCount(); ++strand) {
        // Odd strands get group 2, value 1 and coordinate x = 1, and even strands get group 1,
        // value 0 and x = 0. All three restrictions thus select the same strands, and one test
        // below fits them all.
        groups.push_back(strand % 2 + 1);
        values.push_back(static_cast<float>(strand % 2));
        coordinates.emplace_back(strand % 2, 0, 0);
    }
    TestHair marked = input;
    marked.WithGroups(groups);
    const int channel = marked.AddChannel(IHair::PerStrand, L"Odd", values);
    const int textureChannel = marked.AddTextureChannel(IHair::PerStrand, coordinates);
    const FunctionTextureMap map([](const Vector3f& uvw) { return uvw.x(); }, false);

    const std::pair<RestrictionKind, Restriction> cases[] = {
        {ByMap, {{&map, textureChannel}, {}, {}}},
        {ByChannel, {{}, {Plumara::StrandChannelType::PerStrand, channel}, {}}},
        {ByGroup, {{}, {}, L"2"}}};
    const StrandPoints before = GetAllStrands(marked);
    for (const auto& [kind, restriction] : cases) {
        if (!(kinds & kind)) continue;
        // Each case starts from a fresh copy, so that no case sees what an earlier one moved.
        TestHair hair = marked;
        apply(hair, restriction);
        const StrandPoints after = GetAllStrands(hair);
        ASSERT_EQ(after.size(), before.size());
        for (size_t strand = 0; strand < before.size(); ++strand) {
            const float moved = GetLargestDistance(before[strand], after[strand]);
            // A strand whose point count changed has moved by infinity, which passes for an odd
            // strand and fails for an even one. NaN fails for both.
            EXPECT_TRUE(strand % 2 ? moved > 1e-4f : moved < 1e-4f)
                << "restriction " << kind << ": strand " << strand << " moved by " << moved;
        }
    }
    // Batch calls are allowed here. Only calls that sample a single coordinate are counted.
    EXPECT_EQ(map.GetSingleCallCount(), 0) << "A map that is not thread-safe was sampled from the loop";
}

void ExpectSameResultPerId(const TestHair& input, const std::function<void(TestHair&)>& apply) {
    // The hair is taken by value, so the input stays untouched for the next run. The ids must be
    // unique, because strands with equal ids would overwrite each other in the map.
    const auto run = [&](TestHair hair, int threadCount) {
        WithThreads(threadCount, [&] { apply(hair); });
        std::map<Plumara::StrandId, std::vector<Vector3f>> pointsById;
        for (int strand = 0; strand < hair.GetStrandCount(); ++strand)
            pointsById[hair.ReadStrandIds()[strand]] = hair.GetStrandPoints(strand, IHair::Strand);
        return pointsById;
    };
    std::vector<int> order;
    // The condition compares before it decrements, so 3 strands give the order 2, 1, 0.
    for (int strand = input.GetStrandCount(); strand-- > 0;) order.push_back(strand);
    TestHair reversed;
    input.GetSubset(reversed, order.data(), input.GetStrandCount(), nullptr);

    const auto expected = run(input, 1);
    // The thread count must not change the points at all, so the maps are compared with ==. The
    // reversed hair below is allowed a small tolerance.
    EXPECT_TRUE(run(input, 8) == expected) << "The result depends on the threads";
    const auto shuffled = run(reversed, 8);
    ASSERT_EQ(shuffled.size(), expected.size());
    for (const auto& [id, points] : expected)
        ASSERT_LT(GetLargestDistance(shuffled.at(id), points), 1e-4f) << "id " << id;
}

void ExpectSameResultInAShare(const TestHair& input, const std::function<void(TestHair&)>& apply) {
    const auto run = [&](TestHair hair) {
        apply(hair);
        std::map<Plumara::StrandId, std::vector<Vector3f>> pointsById;
        for (int strand = 0; strand < hair.GetStrandCount(); ++strand)
            pointsById[hair.ReadStrandIds()[strand]] = hair.GetStrandPoints(strand, IHair::Strand);
        return pointsById;
    };
    TestHair share;
    input.GetSubset(share, 0.05f, nullptr);
    const auto expected = run(input), shared = run(share);
    // The share has to be smaller than the whole but not empty, or the comparison would prove
    // nothing. The input therefore needs enough strands for a share of 0.05.
    ASSERT_LT(shared.size(), expected.size());
    ASSERT_GT(shared.size(), 0u);
    // The distance must be exactly 0: leaving out other strands may not change even the rounding.
    for (const auto& [id, points] : shared) ASSERT_EQ(GetLargestDistance(expected.at(id), points), 0) << "id " << id;
}

}  // namespace Quorvel::Testing
