/*
 * Wires the host's services together in member order, each from earlier ones.
 */
#include "bench_host.h"

namespace bench {

BenchHost::BenchHost()
    : prefs_(folder_.path() / "prefs.json", platform_.log), audio_(backend_),
      scene_(platform_, prefs_, audio_) {}

} // namespace bench
