#pragma once

#include "host/platform/assert.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

/// An index into a HandleTable plus the generation it was issued with; generation 0 is the null handle.
struct HandleId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    [[nodiscard]] constexpr bool isNull() const { return generation == 0; }
    friend constexpr bool operator==(HandleId, HandleId) = default;
};

/// Generation-checked slots for scene objects and components. A released slot bumps its generation, so
/// every handle issued for the old occupant reads as empty from then on.
class HandleTable {
  public:
    [[nodiscard]] HandleId add(void* target) {
        HOST_ASSERT(target, std::string("a handle is issued for an object or a component, not for null"));
        std::uint32_t index;
        if (freeHead_ != kNone) {
            index = freeHead_;
            freeHead_ = slots_[index].nextFree;
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& slot = slots_[index];
        slot.target = target;
        slot.nextFree = kNone;
        return {index, slot.generation};
    }

    /// Releasing a handle that is no longer live does nothing (an object's handle goes when it is destroyed
    /// and again when it is freed); one this table never issued is a fault.
    void release(HandleId id) {
        HOST_ASSERT(issued(id), "handle " + describe(id) +
                                    " was never issued by this table: a handle of another World, or made up");
        if (!isLive(id)) return;
        Slot& slot = slots_[id.index];
        slot.target = nullptr;
        slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
        slot.nextFree = freeHead_;
        freeHead_ = id.index;
    }

    [[nodiscard]] void* get(HandleId id) const { return isLive(id) ? slots_[id.index].target : nullptr; }

    [[nodiscard]] bool isLive(HandleId id) const {
        return id.index < slots_.size() && slots_[id.index].generation == id.generation &&
               id.generation != 0 && slots_[id.index].target != nullptr;
    }

    /// True for the null handle and for any this table has issued, live or not. Generations count up
    /// from 1 and wrap, so "issued" means at most half the generation range behind the slot's.
    [[nodiscard]] bool issued(HandleId id) const {
        return id.isNull() || (id.index < slots_.size() &&
                               std::uint32_t(slots_[id.index].generation - id.generation) < 1u << 31);
    }

    [[nodiscard]] static std::string describe(HandleId id) {
        return std::to_string(id.index) + "." + std::to_string(id.generation);
    }

  private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Slot {
        void* target = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t nextFree = kNone;
    };
    std::vector<Slot> slots_;
    std::uint32_t freeHead_ = kNone;
};

} // namespace host
