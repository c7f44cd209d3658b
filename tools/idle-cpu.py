#!/usr/bin/python3
"""Measures how much of one core the program takes while it stands still on a screen: starts
its own Xvfb at the given size, starts build/ovelindra (full screen, or windowed) with private
settings, data and runtime folders, drives it with xdotool to the title screen, the main menu
or a play screen of a given grid size, lets it settle, and reads the process's CPU ticks
(utime + stime of /proc/PID/stat, all threads) over the measured seconds.

The play screens are reached through a prepared profile: every country open and introduced,
the tips switched off, and the country of the first puzzle of that size as the current one,
so "Travel On" leads straight to its page of puzzles. The 5 x 5 puzzles are the guided ones:
their offer of a guide is declined.

Usage: tools/idle-cpu.py [--size 1920x1080] [--windowed] [--screen title|menu|play] [--grid N]
                         [--seconds 10] [--settle 6] [--startup 16] [--build DIR] [--display :N]
                         [--log FILE] [--shot FILE]
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BUILD = os.path.join(ROOT, "build")
GAME_W, GAME_H = 800, 600

# Places on the 800 x 600 screen.
TITLE_PLAY = (400, 501)
MENU_TRAVEL_ON = (400, 252)
GUIDE_NO_THANKS = (300, 485)
RESTING_POINTER = (796, 596)  # a corner of the page, over no button


def puzzle_place(index):
    """The button of a country's index-th puzzle on its page: rows of four."""
    return (75 + 84 * (index % 4), 261 + 90 * (index // 4))


def read_puzzles():
    """The grid sizes of the content's puzzles: one list per set, one list of sets per mode."""
    text = open(os.path.join(ROOT, "content", "properties", "puzzles.xml"), encoding="utf-8").read()
    modes = [m.split("</mode>")[0] for m in text.split("<mode>")[1:]]
    return [[[len(g.split()) for g in re.findall(r"<grid>([^<]*)</grid>", body)]
             for body in re.findall(r"<set\b.*?</set>", mode, re.S)] for mode in modes]


def first_puzzle_of_size(sets, size):
    """(set index, puzzle index) of the first main-mode puzzle of that size."""
    for s, sizes in enumerate(sets):
        if size in sizes:
            return s, sizes.index(size)
    sys.exit("no %d x %d puzzle in the main mode" % (size, size))


def write_profile(folder, country, puzzles):
    """profiles.xml with one traveller who has every puzzle open and no tips."""
    def state(name, open_all):
        modes = ""
        for mode in puzzles:
            sets = ""
            for count in map(len, mode):
                entries = '<puzzle completed="0" best-time="0"/>' * count
                sets += '<set unlock="%d" introduced="%d">%s</set>' % (count if open_all else 0, 1 if open_all else 0, entries)
            modes += "<mode>%s</mode>" % sets
        return ('<profile name="%s"><state current-country="%d" made-mistake="1" seen-hint="1" disable-tips="1" '
                'toggle-mode="0" started="1" hours="0" minutes="0" centiseconds="0">%s</state></profile>'
                % (name, country if open_all else 0, modes))
    xml = '<profiles selected="0">' + state("Bench", True) + state("", False) * 7 + "</profiles>"
    os.makedirs(folder, mode=0o700, exist_ok=True)
    with open(os.path.join(folder, "profiles.xml"), "wb") as f:
        f.write(b"\xff\xfe" + xml.encode("utf-16-le"))


def write_settings(folder, windowed):
    os.makedirs(folder, mode=0o700, exist_ok=True)
    with open(os.path.join(folder, "settings.reg"), "w") as f:
        f.write('[""]\n"ScreenMode"=dword:%08x\n' % (0 if windowed else 1))


def free_display():
    for n in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    sys.exit("no free display number")


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime (fields 14 and 15)


class Game:
    def __init__(self, display, pid):
        self.display = display
        self.pid = pid
        self.window = None

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, text=True).stdout

    def find_window(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = self.xdotool("search", "--onlyvisible", "--pid", self.pid).split()
            if ids:
                self.window = ids[-1]
                return
            time.sleep(0.5)
        sys.exit("the program's window did not appear")

    def to_screen(self, point):
        """A point of the 800 x 600 game screen in root-window pixels."""
        geometry = dict(re.findall(r"^(\w+)=(-?\d+)$", self.xdotool("getwindowgeometry", "--shell", self.window), re.M))
        x, y, w, h = (int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        scale = min(w / GAME_W, h / GAME_H)
        left = x + (w - GAME_W * scale) / 2
        top = y + (h - GAME_H * scale) / 2
        return int(left + point[0] * scale), int(top + point[1] * scale)

    def click(self, point, wait):
        sx, sy = self.to_screen(point)
        self.xdotool("mousemove", sx, sy)
        time.sleep(0.3)
        self.xdotool("click", 1)
        time.sleep(wait)

    def rest_pointer(self):
        sx, sy = self.to_screen(RESTING_POINTER)
        self.xdotool("mousemove", sx, sy)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size", default="1920x1080", help="the display, WIDTHxHEIGHT")
    parser.add_argument("--windowed", action="store_true", help="windowed instead of full screen")
    parser.add_argument("--screen", choices=("title", "menu", "play"), default="menu")
    parser.add_argument("--grid", type=int, default=5, help="the play screen's grid size")
    parser.add_argument("--seconds", type=float, default=10.0, help="the measured span")
    parser.add_argument("--settle", type=float, default=6.0, help="seconds to wait on the screen first")
    parser.add_argument("--startup", type=float, default=16.0, help="seconds from the window to the title's Play")
    parser.add_argument("--build", default=BUILD, help="the folder with ovelindra and main.pak (default build/)")
    parser.add_argument("--display", help="X display to start Xvfb on (default: a free one)")
    parser.add_argument("--log", help="a file for the program's own output")
    parser.add_argument("--shot", help="a picture of the screen after the measurement")
    args = parser.parse_args()
    # Ended from outside, the program and the display still go.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended"))

    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit("%s is needed" % tool)
    display = args.display or free_display()
    puzzles = read_puzzles()
    set_index, puzzle_index = first_puzzle_of_size(puzzles[0], args.grid) if args.screen == "play" else (0, 0)

    home = tempfile.mkdtemp(prefix="ovl-idle-cpu-")
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", args.size + "x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program = None
    try:
        time.sleep(1.5)
        env = dict(os.environ, DISPLAY=display, HOME=home, SDL_AUDIODRIVER="dummy")
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
            env[name] = os.path.join(home, name.lower())
            os.makedirs(env[name], mode=0o700, exist_ok=True)
        product = os.path.join("Travok", "Ovelindra 3")
        write_settings(os.path.join(env["XDG_CONFIG_HOME"], product), args.windowed)
        if args.screen != "title":
            write_profile(os.path.join(env["XDG_DATA_HOME"], product), set_index, puzzles)

        log = open(args.log, "w") if args.log else subprocess.DEVNULL
        program = subprocess.Popen([os.path.join(args.build, "ovelindra")], cwd=args.build, env=env,
                                   stdout=log, stderr=log)
        game = Game(display, program.pid)
        game.find_window()
        time.sleep(args.startup)  # the logo, the loading and the title's entrance
        if args.screen in ("menu", "play"):
            game.click(TITLE_PLAY, 4)
        if args.screen == "play":
            game.click(MENU_TRAVEL_ON, 4)
            game.click(puzzle_place(puzzle_index), 6)
            if args.grid == 5:
                game.click(GUIDE_NO_THANKS, 3)
        game.rest_pointer()
        time.sleep(args.settle)
        if program.poll() is not None:
            sys.exit("the program ended early (status %d)" % program.returncode)

        hz = os.sysconf("SC_CLK_TCK")
        before = cpu_ticks(program.pid)
        start = time.monotonic()
        time.sleep(args.seconds)
        after = cpu_ticks(program.pid)
        elapsed = time.monotonic() - start
        percent = 100.0 * (after - before) / hz / elapsed
        what = args.screen + (" %dx%d" % (args.grid, args.grid) if args.screen == "play" else "")
        mode = "windowed" if args.windowed else "full screen"
        print("%s at %s %s: %.1f%% of one core over %.1f s" % (what, args.size, mode, percent, elapsed))
        if args.shot:
            subprocess.run(["import", "-display", display, "-window", "root", args.shot], check=False)
    finally:
        if program and program.poll() is None:
            program.terminate()
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
