/*
 * Lets clients build OpenCL kernels, bind their arguments and run them over particle or constraint
 * sets. A `KernelCell` shares ownership of the kernel, and `GetKernel` lends out the raw pointer
 * that the other functions work with. Arguments are bound on the kernel itself, so they are set
 * before the update or select call that is to use them.
 */
#include "Ruvo/RuvoApi.h"
#include "Ruvo/solver/OpenCL/OpenCLAdapter.h"
#include "Ruvo/solver/OpenCL/OpenCLKernel.h"
#include "Ruvo/solver/SolverManager.h"

using namespace Quorvel::Ruvo;

namespace {

struct KernelCell : Ruvo_OpenCLKernel {
    std::shared_ptr<OpenCLKernel> kernel;
};

// A const handle still gives a mutable kernel, because the constness of a `shared_ptr` does not
// extend to what it points to.
OpenCLKernel* GetKernel(const Ruvo_OpenCLKernel* handle) {
    return handle ? static_cast<const KernelCell*>(handle)->kernel.get() : nullptr;
}

}  // namespace

Ruvo_OpenCLKernel* Ruvo_CreateKernel(Ruvo_SolverManager* solver, const char* source, const char* kernelName,
                                     bool useBuiltInHeaders) {
    // Exceptions are turned into a log entry and a null result here, so they do not reach the
    // caller of the exported function.
    try {
        const OpenCLAdapter& adapter = SolverManager::FromHandle(solver).GetOpenCLAdapter();
        // Null texts are replaced, so the adapter gets a valid pointer for both.
        return new KernelCell{
            {}, adapter.CreateKernel(source ? source : "", kernelName ? kernelName : "", useBuiltInHeaders)};
    } catch (const std::exception& error) {
        QV_LOG_ERROR("Error during OpenCL kernel creation: {}", error.what());
    } catch (...) {
        QV_LOG_ERROR("Error during OpenCL kernel creation");
    }
    // Reached only after one of the handlers above has logged the failure.
    return nullptr;
}

void Ruvo_DeleteKernel(const Ruvo_OpenCLKernel* kernel) {
    // Gives up this handle's share. The kernel itself goes when its last `shared_ptr` does.
    delete static_cast<const KernelCell*>(kernel);
}

// The argument functions dereference the result of `GetKernel`, so their handle must not be null.
void Ruvo_Kernel_SetArg(Ruvo_OpenCLKernel* kernel, unsigned index, unsigned size, const void* value) {
    GetKernel(kernel)->SetArg(index, size, value);
}

void Ruvo_Kernel_SetBufferArg(Ruvo_OpenCLKernel* kernel, unsigned index, unsigned size, void* data) {
    // The buffer has to be created first: the `SetArg` overload below gets only the index, with
    // neither size nor data.
    GetKernel(kernel)->CreateBuffer(index, size, data, true);
    GetKernel(kernel)->SetArg(index);
}

void Ruvo_Kernel_ReleaseBuffers(Ruvo_OpenCLKernel* kernel) {
    GetKernel(kernel)->ReleaseBuffers();
}

void Ruvo_Solver_UpdateParticlesCL(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set,
                                   Ruvo_ParticleInformation mask, const Ruvo_OpenCLKernel* kernel) {
    // The type of `set` picks the particle overload. A null kernel handle arrives in the manager
    // as a null pointer.
    SolverManager::FromHandle(solver).UpdateCL(set, GetKernel(kernel), mask);
}

void Ruvo_Solver_UpdateConstraintsCL(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set,
                                     Ruvo_ConstraintInformation mask, const Ruvo_OpenCLKernel* kernel) {
    SolverManager::FromHandle(solver).UpdateCL(set, GetKernel(kernel), mask);
}

const Ruvo_ParticleSet* Ruvo_Solver_SelectParticlesCL(Ruvo_SolverManager* solver, const Ruvo_ParticleSet* set,
                                                      Ruvo_ParticleInformation mask, const Ruvo_OpenCLKernel* kernel) {
    return SolverManager::FromHandle(solver).SelectCL(set, GetKernel(kernel), mask);
}

const Ruvo_ConstraintSet* Ruvo_Solver_SelectConstraintsCL(Ruvo_SolverManager* solver, const Ruvo_ConstraintSet* set,
                                                          Ruvo_ConstraintInformation mask,
                                                          const Ruvo_OpenCLKernel* kernel) {
    return SolverManager::FromHandle(solver).SelectCL(set, GetKernel(kernel), mask);
}
