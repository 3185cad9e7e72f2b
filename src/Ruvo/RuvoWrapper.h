#pragma once

// All that a client of the solver library needs: the binding, and the handles that own the library's objects.
// Making any handle throws `std::runtime_error` until `RuvoLibrary` is loaded.

#include "Ruvo/CaptureHandle.h"
#include "Ruvo/GenericSet.h"
#include "Ruvo/IVisualizer.h"
#include "Ruvo/KernelHandle.h"
#include "Ruvo/Library.h"
#include "Ruvo/PolygonMeshHandle.h"
#include "Ruvo/Solver.h"
