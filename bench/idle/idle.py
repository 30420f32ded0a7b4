#!/usr/bin/env python3
"""Idle benchmark: the release binary under its own Xvfb, on SDL's GL renderer (Mesa's llvmpipe), left alone on the
map and in a battle for SECONDS each, beside the reference presenter (bench/reference: the same 1280x720 window on
the same renderer, cleared and presented at 60 frames a second) in the same run. Prints the CPU each uses (all
threads, as a share of one core) and the frames it presents per second, with the ratio to the reference; then
the CPU per drawn frame of the battle: every frame drawn whole (TILECARDS_REDRAW_EVERY_FRAME=1), and the frames
a player's gesture draws (the pointer moved from hand card to hand card every half second: each card rises, its
tooltip shows and the tiles it fits are raised), and while a hand card is dragged up over the board and back to
the hand, again and again (a surface that keeps the last frame redraws only what changed).

  bench/idle/idle.py [--build DIR] [--binary PATH] [--seconds S] [--cores LIST] [--shots DIR] [--before PATH]

DIR is a release build made with -DTILECARDS_BENCH=ON (it holds the reference presenter and the present
counter). The programs are pinned with taskset to the cores LIST (default 0-3). Frames presented are counted by
a preloaded wrapper of SDL_RenderPresent (bench/idle/PresentCounter.c). --shots keeps a screenshot of each
screen measured. --before also measures the drawn battle frames of another build of the game (an earlier one, say)
in the same run."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TICK = os.sysconf("SC_CLK_TCK")


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            sys.exit("idle: Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime of every thread


def presents(path):
    try:
        with open(path, "rb") as f:
            return int.from_bytes(f.read(8).ljust(8, b"\0"), "little")
    except OSError:
        return 0


def measure(pid, counter, seconds):
    c0, p0, t0 = cpu_seconds(pid), presents(counter), time.monotonic()
    time.sleep(seconds)
    c1, p1, t1 = cpu_seconds(pid), presents(counter), time.monotonic()
    return (c1 - c0) / (t1 - t0), (p1 - p0) / (t1 - t0)


class Game:
    def __init__(self, args, env, home, extra_env=None):
        self.home = home
        self.log = open(os.path.join(home, "tilecards.log"), "w")
        self.counter = os.path.join(home, "presents")
        e = dict(env, TILECARDS_PRESENT_COUNTER=self.counter, **(extra_env or {}))
        e.update(XDG_CONFIG_HOME=home + "/config", XDG_STATE_HOME=home + "/state", XDG_CACHE_HOME=home + "/cache")
        self.proc = subprocess.Popen(["taskset", "-c", args.cores, args.binary], env=e, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        self.env = env

    def wait_line(self, text, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(self.log.name) as f:
                if text in f.read():
                    return
            if self.proc.poll() is not None:
                break
            time.sleep(0.1)
        sys.exit("idle: no line %r in %s" % (text, self.log.name))

    def xdo(self, *words):
        subprocess.run(["xdotool"] + list(words), env=self.env, check=True)

    def click(self, x, y):
        self.xdo("mousemove", "--sync", str(x), str(y), "click", "1")

    def shot(self, path):
        subprocess.run(["import", "-window", "root", "-crop", "1280x720+0+0", "+repage", path], env=self.env,
                       check=True)

    def to_map(self):
        self.wait_line("[HotUpdate] HotUpdateEntry.Start: updatable code is running.")
        self.wait_line('Renderer: first frame of scene "Game"')
        time.sleep(3)  # the intro's first caption
        for _ in range(6):
            self.click(640, 360)
            time.sleep(0.5)
        time.sleep(2)  # the fade to the map
        self.xdo("mousemove", "--sync", "5", "5")  # away from anything that answers the pointer
        time.sleep(1)

    def while_moving(self, move, seconds):
        """CPU and presents per second while `move(done)` moves the pointer (until `done` is set)."""
        done = threading.Event()
        mover = threading.Thread(target=move, args=(done,))
        mover.start()
        try:
            time.sleep(1)
            return measure(self.proc.pid, self.counter, seconds)
        finally:
            done.set()
            mover.join()

    def hover_hand(self, seconds):
        """The pointer goes from hand card to hand card every half second."""
        def move(done):
            cards = [(490, 640), (640, 640), (790, 640), (640, 640)]
            i = 0
            while not done.is_set():
                x, y = cards[i % len(cards)]
                i += 1
                self.xdo("mousemove", str(x), str(y))
                done.wait(0.5)
        return self.while_moving(move, seconds)

    def drag_card(self, seconds):
        """The middle hand card is dragged up over the board and back, and dropped on the hand (where it stays
        in the hand), over and over."""
        path = [(640 - 4 * i, 620 - 28 * i) for i in range(10)]

        def move(done):
            while not done.is_set():
                self.xdo("mousemove", "640", "640")
                time.sleep(0.1)
                self.xdo("mousedown", "1")
                for x, y in path + path[::-1]:
                    self.xdo("mousemove", str(x), str(y))
                    time.sleep(0.05)
                self.xdo("mouseup", "1")
                done.wait(0.3)
        return self.while_moving(move, seconds)

    def to_battle(self):
        self.click(240, 540)  # the first battle spot
        time.sleep(4)
        self.xdo("mousemove", "--sync", "5", "5")
        time.sleep(1)

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.log.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    p.add_argument("--binary")
    p.add_argument("--seconds", type=float, default=20)
    p.add_argument("--cores", default="0-3")
    p.add_argument("--shots")
    p.add_argument("--before")
    args = p.parse_args()
    args.binary = args.binary or os.path.join(args.build, "tilecards")
    presenter = os.path.join(args.build, "bench", "reference_presenter")
    preload = os.path.join(args.build, "bench", "libpresent_counter.so")
    for path in (args.binary, presenter, preload):
        if not os.path.exists(path):
            sys.exit("idle: %s is missing (a release build with -DTILECARDS_BENCH=ON)" % path)

    server, display = start_xvfb()
    work = tempfile.mkdtemp(prefix="idle-")
    env = dict(os.environ, DISPLAY=display, XAUTHORITY="/dev/null", LD_PRELOAD=preload,
               DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent", TILECARDS_STORE_TEST_USER="Idle Bench",
               QELT_GAME_ID="24680", UMENG_CLIENT_ID_ANDROID="00112233445566778899aabb", ALSOFT_DRIVERS="null")
    env.pop("TILECARDS_SOFTWARE_RENDERER", None)
    rows = {}
    try:
        with open("/proc/loadavg") as f:
            load = f.read().split()[:3]
        # The reference.
        counter = os.path.join(work, "reference-presents")
        ref = subprocess.Popen(["taskset", "-c", args.cores, presenter], env=dict(env, TILECARDS_PRESENT_COUNTER=counter),
                               stdout=subprocess.DEVNULL)
        time.sleep(2)
        rows["reference presenter"] = measure(ref.pid, counter, args.seconds)
        ref.terminate()
        ref.wait()

        home = os.path.join(work, "game")
        os.makedirs(home)
        game = Game(args, env, home)
        try:
            game.to_map()
            if args.shots:
                game.shot(os.path.join(args.shots, "idle-map.png"))
            rows["game idle on the map"] = measure(game.proc.pid, game.counter, args.seconds)
            game.to_battle()
            if args.shots:
                game.shot(os.path.join(args.shots, "idle-battle.png"))
            rows["game idle in a battle"] = measure(game.proc.pid, game.counter, args.seconds)
        finally:
            game.stop()

        def in_battle(kind, binary, extra_env, *measures):
            """Starts `binary` in a home of its own, goes to a battle and returns what each of `measures` gives."""
            home = os.path.join(work, kind)
            os.makedirs(home)
            game = Game(argparse.Namespace(cores=args.cores, binary=binary), env, home, extra_env)
            try:
                game.to_map()
                game.to_battle()
                return [m(game) for m in measures]
            finally:
                game.stop()

        drawn, hovered, dragged = {}, {}, {}
        for n, (label, binary) in enumerate([("this build", args.binary)] +
                                            ([("--before", args.before)] if args.before else [])):
            drawn[label], = in_battle("drawn-%d" % n, binary, {"TILECARDS_REDRAW_EVERY_FRAME": "1"},
                                      lambda g: measure(g.proc.pid, g.counter, args.seconds))
            hovered[label], dragged[label] = in_battle("gestures-%d" % n, binary, None,
                                                       lambda g: g.hover_hand(args.seconds),
                                                       lambda g: g.drag_card(args.seconds))
            with open(os.path.join(work, "gestures-%d" % n, "tilecards.log")) as f:
                renderer = re.findall(r"with the (\S+) renderer", f.read())
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)

    ref_cpu = rows["reference presenter"][0]
    print("idle (%s, %.0f s each, pinned to cores %s, load average %s at the start; renderer %s):" %
          (os.path.basename(args.binary), args.seconds, args.cores, " ".join(load), renderer[0] if renderer else "?"))
    print("  %-24s %10s %12s %8s" % ("", "CPU %core", "presents/s", "ratio"))
    for name, (cpu, fps) in rows.items():
        print("  %-24s %10.1f %12.1f %8.2f" % (name, cpu * 100, fps, cpu / ref_cpu if ref_cpu > 0 else float("nan")))
    print("battle, drawn frames (reference: %.2f ms of CPU per present):" %
          (ref_cpu * 1000 / rows["reference presenter"][1]))
    for title, runs in (("every frame drawn whole", drawn), ("hand cards hovered", hovered),
                        ("a hand card dragged over the board and back", dragged)):
        print("  %s:" % title)
        for label, (cpu, fps) in runs.items():
            print("    %-12s %.1f %%core at %.1f presents/s: %.2f ms of CPU per drawn frame" %
                  (label, cpu * 100, fps, cpu * 1000 / fps if fps else float("nan")))


if __name__ == "__main__":
    main()
