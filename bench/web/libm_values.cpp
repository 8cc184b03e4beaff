// Prints the bits of float maths results over 200,000 pseudo-random arguments for each function, so that
// the native build's C library and the web build's can be compared result by result
// (bench/web/libm_compare.sh).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
// Copying the bytes keeps what a float comparison would hide: 0 and -0 give different numbers
// here, and a NaN still gives one that can be compared.
static uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
int main() {
    // The order must match the switch below, since index f picks both the function and its label,
    // printed after that function's 200,000 results.
    const char* names[] = {"sinf", "cosf", "atan2f", "asinf", "acosf",
                           "expf", "powf", "sqrtf",  "tanf",  "logf"};
    uint32_t state = 12345;
    // The low 8 bits are dropped, leaving 24, which a float holds exactly: a state of 2^31 gives
    // 0.5, and the result stays below 1.
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1 << 24);
    };
    for (int f = 0; f < 10; ++f) {
        uint64_t hash = 1469598103934665603ull;
        int n = 200000;
        for (int i = 0; i < n; ++i) {
            float x = (next() - 0.5f) * 20, y = (next() - 0.5f) * 20, u = next() * 2 - 1, r;
            switch (f) {
            case 0:
                r = std::sin(x);
                break;
            case 1:
                r = std::cos(x);
                break;
            case 2:
                r = std::atan2(y, x);
                break;
            case 3:
                r = std::asin(u);
                break;
            case 4:
                r = std::acos(u);
                break;
            case 5:
                r = std::exp(x);
                break;
            case 6:
                // A negative base with a fractional exponent would give NaN, hence the fabs.
                r = std::pow(std::fabs(x), u * 3);
                break;
            case 7:
                r = std::sqrt(std::fabs(x));
                break;
            case 8:
                r = std::tan(x);
                break;
            default:
                // The small offset keeps x = 0 finite, at about -6.9.
                r = std::log(std::fabs(x) + 1e-3f);
                break;
            }
            hash = (hash ^ bits(r)) * 1099511628211ull;
            std::printf("%u\n", bits(r));
        }
        std::printf("= %s\n", names[f]);
        (void)hash;
    }
}
