#pragma once

/// The bits with which `PlOperator::InvalidateOperator` is told what has changed.
namespace Quorvel::Plugins::Maxon::C4D::Plumara::Invalidation {

/// A strand cache that a converter has closed may be opened again.
inline constexpr int ReopenCache = 1;
/// The distribution mesh may have other points and polygons.
inline constexpr int Topology = 2;

// What has changed about an object that the operator depends on.
inline constexpr int DependencyData = 4;
inline constexpr int DependencyMatrix = 8;
inline constexpr int DependencyCache = 16;

inline constexpr int Full = 255;
/// The distribution mesh has only been deformed.
inline constexpr int Light = Full & ~Topology;
/// What the bits of the changed dependencies are added to.
inline constexpr int Dependency = Full & ~(DependencyData | DependencyMatrix | DependencyCache);
/// For a converter whose hair object was edited: the operators before it have nothing new to say.
inline constexpr int KeepCacheClosed = ~ReopenCache;

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara::Invalidation
