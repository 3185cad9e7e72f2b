#pragma once

#include <array>
#include <memory>

#include "Ruvo/solver/Engines/IParticleLookup.h"
#include "Ruvo/solver/Engines/ISolverEngine.h"

namespace Quorvel::Ruvo {

/// Owns a solver's engines, at most one of each type, and makes each when it is first asked for.
class SolverFactory final : public IParticleLookup {
public:
    /// Walks the engines that exist, in ascending type.
    class Iterator {
    public:
        Iterator(const SolverFactory& factory, SolverEngineTypeId index) : factory_(&factory), index_(index) {}

        ISolverEngine& operator*() const { return *factory_->engines_.at(index_); }
        Iterator& operator++() {
            index_ = factory_->FindNextValidIndex(index_ + 1);
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const SolverFactory* factory_;
        SolverEngineTypeId index_;
    };

    SolverFactory() = default;
    SolverFactory(const SolverFactory&) = delete;
    SolverFactory& operator=(const SolverFactory&) = delete;

    /// The engine of a type, made if need be, and handed the parameters as they stand.
    /// Logs and throws `std::runtime_error` for an unknown type.
    ISolverEngine& GetSolver(SolverEngineTypeId type);

    /// The engine of a type, or null. It changes nothing, so any thread may call it.
    ISolverEngine* FindSolver(SolverEngineTypeId type) const {
        return type < engines_.size() ? engines_[type].get() : nullptr;
    }

    /// Shares a record, and hands it to every engine. With null, engines keep what they last received.
    void SetParams(std::shared_ptr<const Ruvo_SolverParams> params);

    Iterator begin() const { return {*this, FindNextValidIndex(0)}; }
    Iterator end() const { return {*this, EngineTypeCount}; }

    /// The first type from `index` on that has an engine, else the number of types, or `index` if that is more.
    SolverEngineTypeId FindNextValidIndex(SolverEngineTypeId index) const;

    bool IsValidParticle(GlobalId id) const override;
    Vector3r GetPosition(GlobalId id) const override;

private:
    static constexpr SolverEngineTypeId EngineTypeCount = 2;

    std::array<std::unique_ptr<ISolverEngine>, EngineTypeCount> engines_;
    std::shared_ptr<const Ruvo_SolverParams> params_;
};

}  // namespace Quorvel::Ruvo
