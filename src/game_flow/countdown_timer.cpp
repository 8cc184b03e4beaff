/*
 * Counts `num` down by the frame time, writes it rounded into `txt`, and hides `obj` on the first
 * frame that finds less than 0.5 left.
 */
#include "game_flow/countdown_timer.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

#include <cmath>

HOST_COMPONENT(CountdwonTimer)

namespace game_flow {

std::string formatWhole(float value) {
    const long whole = std::lround(value);
    return std::to_string(whole == 0 ? 0L : whole);
}

} // namespace game_flow

void CountdwonTimer::describe(host::ClassBuilder& c) {
    c.field<&CountdwonTimer::txt>("txt");
    c.privateField<&CountdwonTimer::num>("num");
    c.field<&CountdwonTimer::obj>("obj");
}

void CountdwonTimer::onActivate() {
    // 3.4 rounds to 3, so the count opens on "3", not "4".
    num = 3.4f;
}

void CountdwonTimer::onFrame() {
    if (num >= 0.5f) {
        num -= world().time().deltaTime();
        txt->text = game_flow::formatWhole(num);
    } else {
        obj->setActive(false);
    }
}
