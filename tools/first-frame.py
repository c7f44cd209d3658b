#!/usr/bin/python3
"""Measures the program's start-up under a display: starts build/ovelindra several times, each
run in build/ with fresh, private settings, data and runtime folders, and reports how long after
the start the first frame reached the window. The program writes that moment on the monotonic
clock to its debugger output (stderr with OVL_DEBUG_OUTPUT); the start is taken on the same
clock just before the program is started, so loading the executable counts too. Each run is
then ended as a session end would end it (SIGTERM).

The display is the one in DISPLAY; SDL_RENDER_DRIVER and the other variables pass through.
With --shot FILE, a picture of the whole screen is taken (ImageMagick's import) --delay seconds
after the last run's first frame.

Usage: tools/first-frame.py [--runs N] [--shot FILE] [--delay SECONDS] [-- program arguments]
"""
import argparse
import os
import re
import selectors
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BUILD = os.path.join(ROOT, "build")
TRACE = re.compile(r"First frame shown in the window at (\d+) us")


def run_once(args, timeout, shot, delay):
    with tempfile.TemporaryDirectory(prefix="ovl-first-frame-") as home:
        env = dict(os.environ)
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
            path = os.path.join(home, name.lower())
            os.makedirs(path, mode=0o700)
            env[name] = path
        env["OVL_DEBUG_OUTPUT"] = "1"
        start_ns = time.monotonic_ns()
        program = subprocess.Popen([os.path.join(BUILD, "ovelindra")] + args, cwd=BUILD, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        shown_us = None
        other = []
        watch = selectors.DefaultSelector()
        watch.register(program.stderr, selectors.EVENT_READ)
        deadline = time.monotonic() + timeout
        while shown_us is None and time.monotonic() < deadline:
            if not watch.select(timeout=max(0.0, deadline - time.monotonic())):
                break
            line = program.stderr.readline()
            if not line:
                break
            found = TRACE.search(line)
            if found:
                shown_us = int(found.group(1))
            else:
                other.append(line.rstrip())
        if shown_us is not None and shot:
            time.sleep(delay)
            subprocess.run(["import", "-window", "root", shot], check=True)
        if program.poll() is None:
            program.send_signal(signal.SIGTERM)
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        if shown_us is None:
            sys.stderr.write("no first frame within %g s; the program wrote:\n%s\n" % (timeout, "\n".join(other)))
            return None
        return shown_us / 1000.0 - start_ns / 1e6


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--shot", help="PNG of the screen after the last run's first frame")
    parser.add_argument("--delay", type=float, default=0.5)
    parser.add_argument("args", nargs="*", help="program arguments")
    options = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("DISPLAY is not set")
    times = []
    for i in range(options.runs):
        last = i == options.runs - 1
        ms = run_once(options.args, options.timeout, options.shot if last else None, options.delay)
        if ms is None:
            sys.exit(1)
        times.append(ms)
        print("run %d: first frame %.1f ms after the start" % (i + 1, ms))
    print("first frame: %.1f to %.1f ms, median %.1f ms over %d runs"
          % (min(times), max(times), sorted(times)[len(times) // 2], len(times)))


if __name__ == "__main__":
    main()
