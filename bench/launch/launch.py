#!/usr/bin/env python3
"""Launch benchmark: runs the release binary several times (under one Xvfb, or headless) with the store's test
user signed in, and prints the median time from process start to the first frame of the game scene, the peak RSS
and the peak private memory (RssAnon), and the times of the road's milestones read from the log's timestamps.

  bench/launch/launch.py [--runs N] [--cold-runs N] [--headless] [--after SECONDS] [--scene NAME] [--binary PATH]
                         [--reference PATH]

Each run gets fresh configuration, state and cache folders of its own. The system GL's shader cache is one folder
for the counted runs, as on a player's machine: a first, uncounted run fills it, and the counted runs find it
filled (warm); each cold run has an empty one of its own. A run ends SECONDS after the game scene's first frame
(memory is sampled until then), or after a time-out.

Beside the game, in the same Xvfb and with the same shader caches (one of its own), the reference presenter built
with the project (bench/reference, target reference_presenter: the same 1280x720 window on the same SDL GL
renderer, cleared and presented) is launched as often, its runs alternating with the game's; its time from the
process start to the end of its first present is the reference of the ratios printed. The game's time ends where
its first frame of the game scene is drawn, before that frame is presented."""

import argparse
import os
import re
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LINE = re.compile(r"^\[(\d+\.\d+)\] \[(\w+)\] (.*)$")

# Milestones: (name, pattern of the log line that marks it). The window opens on a thread of its own while the
# start-up road runs, so they are printed as times since the process started, not as a chain of phases.
MILESTONES = [
    ("window opening begins", re.compile(r"^Window: opening")),
    ("login done, loader begins", re.compile(r"^\[HybridCLRFlow\] Bootstrap begin")),
    ("loader complete", re.compile(r"^\[HybridCLRFlow\] Bootstrap completed")),
    ("window ready", re.compile(r"^Window: \d+x\d+")),
    ("start-up scene's first frame", re.compile(r'^Renderer: first frame of scene "Start"')),
]


def first_frame_pattern(scene):
    return re.compile(r'^Renderer: first frame of scene "%s"' % re.escape(scene))


def build(binary):
    if os.path.exists(binary):
        return
    build_dir = os.path.dirname(binary)
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DTILECARDS_TESTS=OFF", "-DTILECARDS_BENCH=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "tilecards"], check=True)


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    ready, _, _ = select.select([read_fd], [], [], 10)
    if not ready:
        xvfb.kill()
        sys.exit("launch: Xvfb did not start")
    display = ":" + os.read(read_fd, 32).decode().strip()
    os.close(read_fd)
    return xvfb, display


def status_kb(pid, field):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return 0


def stop_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


def one_run(args, display, game_frame, shader_cache):
    home = tempfile.mkdtemp(prefix="tilecards-launch-")
    env = dict(os.environ)
    env.update({
        "MESA_SHADER_CACHE_DIR": shader_cache,
        "HOME": home, "XDG_CONFIG_HOME": home + "/config", "XDG_STATE_HOME": home + "/state",
        "XDG_CACHE_HOME": home + "/cache", "XDG_RUNTIME_DIR": home,
        "TILECARDS_STORE_TEST_USER": "bench",
        # Without a session bus address SDL's video start-up lets libdbus fork to launch one: give one that leads
        # nowhere, as a desktop session would give one that works.
        "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent",
        "QELT_GAME_ID": env.get("QELT_GAME_ID", "12345"),
        "UMENG_CLIENT_ID_ANDROID": env.get("UMENG_CLIENT_ID_ANDROID", "0123456789abcdef01234567"),
    })
    command = [args.binary]
    if args.scene:
        command += ["--scene", args.scene]
    if display:
        env["DISPLAY"] = display
    else:
        env.pop("DISPLAY", None)
        command.append("--headless")
    lines = []  # (arrival, log time, level, text)
    done = threading.Event()
    started = time.monotonic()
    # A process group of its own, stopped whole: what the program leaves behind goes with it.
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            start_new_session=True)

    def reader():
        for raw in proc.stderr:
            arrival = time.monotonic() - started
            m = LINE.match(raw.rstrip("\n"))
            if m:
                lines.append((arrival, float(m.group(1)), m.group(2), m.group(3)))
                if game_frame.match(m.group(3)) and not done.is_set():
                    done.set()

    thread = threading.Thread(target=reader, daemon=True)
    thread.start()
    peak_anon = peak_rss = 0
    deadline = started + args.timeout
    end = None
    while proc.poll() is None:
        now = time.monotonic()
        peak_anon = max(peak_anon, status_kb(proc.pid, "RssAnon"))
        peak_rss = max(peak_rss, status_kb(proc.pid, "VmHWM"))
        if done.is_set() and end is None:
            end = now + args.after
        if (end is not None and now >= end) or now >= deadline:
            break
        time.sleep(0.002)
    stop_group(proc)
    thread.join(2)
    subprocess.run(["rm", "-rf", home])
    if not done.is_set():
        tail = "\n".join("  " + l[3] for l in lines[-8:])
        sys.exit("launch: the game scene's first frame never came (status %s); last lines:\n%s" % (proc.returncode, tail))
    # The log's clock starts while the program starts; its offset from the process start is the smallest delay
    # between a line's time and its arrival here.
    offset = min(arrival - logged for arrival, logged, _, _ in lines)
    first = next(logged for _, logged, _, text in lines if game_frame.match(text))
    milestones = {}
    for name, pattern in MILESTONES:
        at = next((logged for _, logged, _, text in lines if pattern.search(text)), None)
        if at is not None:
            milestones[name] = offset + at
    opened = [milestones.get(n) for n in ("window opening begins", "window ready")]
    return {"total": offset + first, "offset": offset, "milestones": milestones,
            "window": opened[1] - opened[0] if None not in opened else None,
            "rss": peak_rss / 1024, "anon": peak_anon / 1024}


def reference_run(path, display, shader_cache):
    env = dict(os.environ)
    env.update({"DISPLAY": display, "MESA_SHADER_CACHE_DIR": shader_cache,
                "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent"})
    env["TILECARDS_SPAWN_MONOTONIC_NS"] = str(time.monotonic_ns())
    proc = subprocess.Popen([path, "--first-present"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True, start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        stop_group(proc)
        sys.exit("launch: the reference presenter did not present within 30 s")
    m = re.search(r"first present: ([0-9.]+) ms", out)
    if not m:
        sys.exit("launch: the reference presenter printed no first present (status %s)" % proc.returncode)
    return float(m.group(1)) / 1000


def find_reference(binary):
    build_dir = os.path.dirname(os.path.abspath(binary))
    for candidate in (os.path.join(build_dir, "bench", "reference_presenter"),
                      os.path.join(ROOT, "build", "bench", "bench", "reference_presenter")):
        if os.access(candidate, os.X_OK):
            return candidate
    return None


def load_text():
    with open("/proc/loadavg") as f:
        return "load %s on %d cores" % (" ".join(f.read().split()[:3]), os.cpu_count())


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--headless", action="store_true")
    parser.add_argument("--after", type=float, default=3.0, help="seconds to run on after the game scene's first frame")
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--game-scene", default="Game")
    parser.add_argument("--scene", help="the first scene (default: the build list's first)")
    parser.add_argument("--cold-runs", type=int, default=3, help="runs with an empty shader cache each")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build/release/tilecards"))
    parser.add_argument("--reference", help="the reference presenter (default: bench/reference_presenter of the "
                        "binary's build folder, or of build/bench)")
    args = parser.parse_args()
    if args.runs < 1 or args.cold_runs < 1:
        parser.error("--runs and --cold-runs must be at least 1")
    build(args.binary)
    reference = None if args.headless else (args.reference or find_reference(args.binary))
    xvfb, display = (None, None) if args.headless else start_xvfb()
    caches = []

    def cache():
        caches.append(tempfile.mkdtemp(prefix="tilecards-launch-shaders-"))
        return caches[-1]

    pattern = first_frame_pattern(args.game_scene)
    load_before = load_text()

    # Each run starts half a second after the one before: the X server is still closing the last run's window
    # and connections for a while, and a program started at once waits on it, inside its measured time.
    def game_run(cache_dir):
        time.sleep(0.5)
        return one_run(args, display, pattern, cache_dir)

    def ref_run(cache_dir):
        time.sleep(0.5)
        return reference_run(reference, display, cache_dir)

    try:
        cold, ref_cold = [], []
        for _ in range(args.cold_runs):
            cold.append(game_run(cache()))
            if reference:
                ref_cold.append(ref_run(cache()))
        warm_cache, ref_warm_cache = cache(), cache()
        game_run(warm_cache)
        if reference:
            ref_run(ref_warm_cache)
        results, ref_warm = [], []
        for _ in range(args.runs):
            results.append(game_run(warm_cache))
            if reference:
                ref_warm.append(ref_run(ref_warm_cache))
    finally:
        for c in caches:
            subprocess.run(["rm", "-rf", c])
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    med = statistics.median
    print("launch (%s, %d runs; %s before, %s after): process start -> first frame of scene \"%s\"" %
          ("headless" if args.headless else "Xvfb", args.runs, load_before, load_text(), args.game_scene))
    print("  median %.0f ms (min %.0f, max %.0f)" % (med(r["total"] for r in results) * 1000,
                                                    min(r["total"] for r in results) * 1000,
                                                    max(r["total"] for r in results) * 1000))
    cold_total = med(r["total"] for r in cold)
    print("  shader cache empty: median %.0f ms of %d runs" % (cold_total * 1000, len(cold)))
    if reference:
        warm_ratio = med(r["total"] for r in results) / med(ref_warm)
        cold_ratio = cold_total / med(ref_cold)
        print("  reference presenter's first present: warm median %.0f ms (min %.0f, max %.0f), cold median %.0f ms" %
              (med(ref_warm) * 1000, min(ref_warm) * 1000, max(ref_warm) * 1000, med(ref_cold) * 1000))
        print("  ratio to the reference: warm %.2fx, cold %.2fx" % (warm_ratio, cold_ratio))
    elif not args.headless:
        print("  no reference presenter (build the benchmarks, target reference_presenter, or pass --reference)")
    print("  peak RSS     median %.1f MB (max %.1f)" % (med(r["rss"] for r in results), max(r["rss"] for r in results)))
    print("  peak RssAnon median %.1f MB (max %.1f)" % (med(r["anon"] for r in results), max(r["anon"] for r in results)))
    print("  milestones (median ms since the process started; runs that reach them):")
    print("    %-38s %6.0f" % ("first log line", med(r["offset"] for r in results) * 1000))
    for name, _ in MILESTONES:
        values = [r["milestones"][name] for r in results if name in r["milestones"]]
        if values:
            print("    %-38s %6.0f  (%d of %d runs)" % (name, med(values) * 1000, len(values), len(results)))
    print("    %-38s %6.0f" % ("game scene's first frame", med(r["total"] for r in results) * 1000))
    windows = [r["window"] for r in results if r["window"] is not None]
    if windows:
        print("  window opening (beside the road)       %6.0f ms median" % (med(windows) * 1000))


if __name__ == "__main__":
    main()
