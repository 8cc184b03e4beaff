#!/usr/bin/env python3
"""Soak: random heavy sessions of the Gameplay scene, back to back, through one sandbox-run build (the asan
build, to catch memory faults and leaks). Each session is a random script of taps on the attack bar and in
the world (fireworks and rockets most of all), idle spells, time-scale changes, the app leaving and
returning, advertisements closed and scenes reloaded; it prints `world` every few hundred frames, which
counts the live objects. The run's resident memory is sampled twice a second.

    tools/soak.py --runner build/asan/src/app/sandbox-run --minutes 30 --out /tmp/soak

Writes OUT/memory.csv (seconds, session, resident MB), OUT/objects.csv (seconds, session, frame, objects)
and OUT/summary.txt; keeps the script and error output of any session that did not end cleanly. Exits 1
when one did (a sanitizer report, a crash or an exit code other than 0).
"""

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import threading
import time

# Widgets of the Gameplay interface at 1280x720 (centres), from `layout`.
TABS = [(420, 570), (640, 570), (860, 570)]  # Explosives, Guns, Specials
ATTACKS = [(352, 658), (467, 658), (582, 658), (697, 658), (812, 658), (927, 658)]
FIREWORK, ROCKET = (697, 658), (352, 658)
MENU_BUTTONS = [(85, 45), (1185, 45), (1185, 115), (1185, 185), (1185, 255), (640, 45)]


def world_tap(rng):
    return rng.randint(200, 1080), rng.randint(110, 520)


def make_script(rng, steps):
    lines = ["prefs Accepted 1", "prefs DirectPlay 1", "prefs MyLevel %d" % rng.randint(0, 2)]
    lines += ["frames 30", "world"]
    frames = 0
    next_report = 300
    for _ in range(steps):
        r = rng.random()
        if r < 0.35:  # a heavy attack: fireworks or rockets, then a burst of taps in the world
            x, y = FIREWORK if rng.random() < 0.6 else ROCKET
            lines.append("tap %d %d" % (x, y))
            for _ in range(rng.randint(3, 25)):
                lines.append("tap %d %d" % world_tap(rng))
            frames += 2 * 26
        elif r < 0.55:
            x, y = rng.choice(TABS + ATTACKS)
            lines.append("tap %d %d" % (x, y))
            lines.append("tap %d %d" % world_tap(rng))
            frames += 4
        elif r < 0.75:
            n = rng.randint(10, 240)
            lines.append("frames %d" % n)
            frames += n
        elif r < 0.82:
            lines.append("timescale %s" % rng.choice(["0.3", "1", "1", "2", "4"]))
        elif r < 0.86:
            lines += ["app background", "frames 2", "app foreground"]
            frames += 2
        elif r < 0.89:
            lines += ["ads close", "frames 5"]
            frames += 5
        elif r < 0.93:
            x, y = rng.choice(MENU_BUTTONS)
            lines.append("tap %d %d" % (x, y))
            frames += 2
        elif r < 0.95:
            lines.append("load Gameplay")
        else:
            lines.append("tap %d %d" % (rng.randint(0, 1279), rng.randint(0, 719)))
            frames += 2
        if frames >= next_report:
            lines.append("world")
            next_report = frames + 300
    lines.append("timescale 1")
    lines.append("seconds 5")
    lines.append("world")
    return "\n".join(lines) + "\n"


def resident_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runner", required=True)
    ap.add_argument("--data", default=os.path.join(os.path.dirname(__file__), "..", "data"))
    ap.add_argument("--minutes", type=float, default=30)
    ap.add_argument("--steps", type=int, default=120, help="random steps per session")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    start = time.monotonic()
    deadline = start + args.minutes * 60
    memory = open(os.path.join(args.out, "memory.csv"), "w")
    objects = open(os.path.join(args.out, "objects.csv"), "w")
    memory.write("seconds,session,resident_mb\n")
    objects.write("seconds,session,frame,objects\n")
    sessions = failures = 0
    peak_rss, peak_objects, frames_run = 0.0, 0, 0
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=99",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=98")
    while time.monotonic() < deadline:
        sessions += 1
        script = make_script(rng, args.steps)
        with tempfile.TemporaryDirectory() as tmp:
            session = os.path.join(tmp, "session.txt")
            with open(session, "w") as f:
                f.write(script)
            err = open(os.path.join(tmp, "err.txt"), "w+")
            p = subprocess.Popen([args.runner, "--data", args.data, "--scene", "Gameplay", "--session", session,
                                  "--prefs", os.path.join(tmp, "prefs.json")],
                                 stdout=subprocess.PIPE, stderr=err, env=env, text=True)
            stop = threading.Event()

            def sample(pid=p.pid, n=sessions):
                nonlocal peak_rss
                while not stop.is_set():
                    mb = resident_mb(pid)
                    if mb is not None:
                        peak_rss = max(peak_rss, mb)
                        memory.write("%.1f,%d,%.1f\n" % (time.monotonic() - start, n, mb))
                    stop.wait(0.5)

            sampler = threading.Thread(target=sample)
            sampler.start()
            last_frame = 0
            for line in p.stdout:
                try:
                    e = json.loads(line)
                except ValueError:
                    continue
                if e.get("kind") == "world" and "objects" in e:
                    peak_objects = max(peak_objects, e["objects"])
                    last_frame = e.get("frame", 0)
                    objects.write("%.1f,%d,%d,%d\n" % (time.monotonic() - start, sessions, last_frame,
                                                        e["objects"]))
            code = p.wait()
            stop.set()
            sampler.join()
            frames_run += last_frame
            err.seek(0)
            text = err.read()
            bad = code != 0 or "Sanitizer" in text or "runtime error" in text
            if bad:
                failures += 1
                keep = os.path.join(args.out, "failed-%d" % sessions)
                os.makedirs(keep, exist_ok=True)
                with open(os.path.join(keep, "session.txt"), "w") as f:
                    f.write(script)
                with open(os.path.join(keep, "stderr.txt"), "w") as f:
                    f.write("exit %d\n" % code + text)
        memory.flush()
        objects.flush()
    summary = ("sessions %d, failed %d, frames %d, minutes %.1f, peak resident %.0f MB, peak live objects %d\n"
               % (sessions, failures, frames_run, (time.monotonic() - start) / 60, peak_rss, peak_objects))
    with open(os.path.join(args.out, "summary.txt"), "w") as f:
        f.write(summary)
    sys.stdout.write(summary)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
