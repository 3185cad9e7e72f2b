#pragma once

#include <gmock/gmock.h>

#include <random>

#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Support/Geometry/TestMesh.h"
#include "Support/Geometry/VectorMatchers.h"
#include "Support/Hair/TestHair.h"
#include "ValueList.h"

namespace Quorvel::Testing {

using Plumara::GuidesDelta;

/// Bent guides with the ids 100, 101..., and the channels "a", "b" and "c" of both types.
TestHair MakeGuides(const TestMesh& mesh, int count = 8, int pointCount = 5);

/// Moves each point of a strand by its share of `tipOffset`, in object space.
void Bend(TestHair& guides, int strand, const Geometry::Vector3f& tipOffset);

/// Turns a strand's frame under its points.
void SetRotation(TestHair& guides, const TestMesh& mesh, int strand, float angle);

/// Appends a straight guide of five points.
void Plant(TestHair& guides, const TestMesh& mesh, const Geometry::MeshSurfacePosition& root, Plumara::StrandId id);

/// Makes a few edits of any kind, as a brush stroke or a command would.
void EditRandomly(TestHair& guides, const TestMesh& mesh, std::mt19937& random);

GuidesDelta Diff(const TestHair& before, const TestHair& after, bool multiResolution = false);
TestHair Applied(const GuidesDelta& delta, TestHair guides, const TestMesh* mesh);

std::vector<ValueList::Value> ToValues(const GuidesDelta& delta, GuidesDelta::Changes changes = GuidesDelta::All);
std::string ToChunks(const GuidesDelta& delta);
GuidesDelta ReloadedFromValues(const GuidesDelta& delta);
GuidesDelta ReloadedFromChunks(const GuidesDelta& delta);

/// The names of the channels of a type, joined by commas.
std::wstring GetChannelNames(const TestHair& guides, Plumara::IHair::StrandDataType type);

/// Compares strand by strand all that a delta can change, except the ids: created guides get new ones.
void ExpectSameGuides(const TestHair& actual, const TestHair& expected);

}  // namespace Quorvel::Testing
