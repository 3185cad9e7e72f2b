#pragma once

// The Khronos C++ bindings for OpenCL 1.2. A call that fails throws a `cl::Error` whose text is the call's name.

#define CL_HPP_ENABLE_EXCEPTIONS
#define CL_HPP_TARGET_OPENCL_VERSION 120
#define CL_HPP_MINIMUM_OPENCL_VERSION 110
#include <CL/opencl.hpp>
