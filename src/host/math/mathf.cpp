#include "host/math/mathf.h"

#include <algorithm>

namespace host {

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    // Polynomial stand-in for exp(-omega * dt); within 0.2% while omega * dt <= 1, i.e. any frame step.
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = clamp(current - target, -maxChange, maxChange);
    target = current - change;

    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // A step large against smoothTime would carry the spring past the goal; stop on it instead.
    if ((current < goal && output > goal) || (current > goal && output < goal)) {
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

} // namespace host
