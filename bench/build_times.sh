#!/usr/bin/env bash
# Build-time figures of the debug preset: the compile of single components, and what touching a host
# header or a component costs. Usage: bench/build_times.sh [jobs] [compiles|rebuilds] (default 6 jobs,
# both parts). Needs a built debug tree. The compiles are single translation units, so they can be timed
# on one quiet core (flock /work/bench.lock taskset -c 13 bench/build_times.sh 1 compiles); the objects a
# touch rebuilds do not depend on the load, the wall times of those rebuilds do.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-6}"
part="${2:-all}"
build=build/debug
[ -f "$build/compile_commands.json" ] || { echo "build the debug preset first" >&2; exit 2; }
cmake --build --preset debug -j "$jobs" >/dev/null

# The best of three compiles of one translation unit, by its own compile command.
compile_time() {
    local file="$PWD/$1"
    local dir cmd
    dir=$(python3 -c "import json,sys;print(next(e['directory'] for e in json.load(open('$build/compile_commands.json')) if e['file']=='$file'))")
    cmd=$(python3 -c "import json,sys;print(next(e['command'] for e in json.load(open('$build/compile_commands.json')) if e['file']=='$file'))")
    local best=""
    for _ in 1 2 3; do
        local t0 t1
        t0=$(date +%s.%N)
        (cd "$dir" && eval "$cmd" -o /dev/null)
        t1=$(date +%s.%N)
        best=$(python3 -c "t=$t1-$t0;b='$best';print(f'{t:.2f}' if not b or t<float(b) else b)")
    done
    echo "compile $1: ${best} s"
}

# Objects rebuilt and wall time of the whole debug build after touching a file.
rebuild_after_touch() {
    [ -f "$1" ] || return 0
    touch "$1"
    local t0 t1 n
    t0=$(date +%s.%N)
    n=$(cmake --build --preset debug -j "$jobs" 2>&1 | grep -c "Building CXX object" || true)
    t1=$(date +%s.%N)
    echo "touch $1: $n objects rebuilt, $(python3 -c "print(f'{$t1-$t0:.1f}')") s (whole tree, -j $jobs)"
}

# Compile and relink of the runner alone after editing one component.
relink_after_edit() {
    touch "$1"
    local t0 t1
    t0=$(date +%s.%N)
    cmake --build --preset debug -j "$jobs" --target sandbox-run >/dev/null
    t1=$(date +%s.%N)
    echo "edit $1, rebuild sandbox-run: $(python3 -c "print(f'{$t1-$t0:.1f}')") s"
    cmake --build --preset debug -j "$jobs" >/dev/null
}

# A component of five lines that may call the world, compiled as a game component is (by obj_lerp.cpp's
# command).
five_line_component() {
    local file="$PWD/$build/five_line_component.cpp"
    cat >"$file" <<'CPP'
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"
class Five : public host::Component {
  public:
    int n = 0;
    void onFrame() override { ++n; }
    static void describe(host::ClassBuilder& c) { c.field<&Five::n>("n"); }
};
HOST_COMPONENT(Five)
CPP
    local dir cmd
    dir=$(python3 -c "import json;print(next(e['directory'] for e in json.load(open('$build/compile_commands.json')) if e['file'].endswith('src/projectiles/obj_lerp.cpp')))")
    cmd=$(python3 -c "import json;print(next(e['command'] for e in json.load(open('$build/compile_commands.json')) if e['file'].endswith('src/projectiles/obj_lerp.cpp')))")
    cmd="${cmd%% -o *} -o /dev/null -c $file"
    local best=""
    for _ in 1 2 3; do
        local t0 t1
        t0=$(date +%s.%N)
        (cd "$dir" && eval "$cmd")
        t1=$(date +%s.%N)
        best=$(python3 -c "t=$t1-$t0;b='$best';print(f'{t:.2f}' if not b or t<float(b) else b)")
    done
    rm -f "$file"
    echo "compile a five-line component: ${best} s"
}

if [ "$part" != rebuilds ]; then
    five_line_component
    compile_time src/game_flow/sound_manager.cpp
    compile_time src/projectiles/obj_lerp.cpp
    compile_time src/attacks/mouse_position.cpp
fi
if [ "$part" != compiles ]; then
    echo "objects in the debug tree: $(find "$build" -name '*.o' | wc -l)"
    rebuild_after_touch src/host/meta/field_types.h
    rebuild_after_touch src/host/scene/world.h
    rebuild_after_touch src/host/scene/world_api.h
    relink_after_edit src/projectiles/obj_lerp.cpp
fi
