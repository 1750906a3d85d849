# bench.py: the game's speed, idle load and memory, measured from outside as a person meets them; run by scripts/bench.
#
# Every figure is taken the way a user would notice it: the screen read back from the X server, the
# click given as real X input, the processor time and memory from /proc. Nothing is asserted: the goals
# are printed beside the figures, and the script fails only when it could not measure.
#
# The timed runs go one after another, each on a fresh private desktop, so that they never compete for
# the processor. The idle loads run side by side, one desktop each, as a process's own processor time
# hardly depends on what else is running; that keeps the whole benchmark to a few minutes.

import argparse
import os
import random
import shutil
import statistics
import struct
import sys
import tempfile
import threading
import time

import harness
import tarnwheel
import xprobe
from harness import Rect, poll

SPLASH_SIZE = (479, 360)
PAUSE_MS = 3000
SOUND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "popsound.wav")

SPLASH_GOAL_MS = 150
BOARD_GOAL_MS = 100
PIECE_GOAL_MS = 30
IDLE_GOAL_PERCENT = 1.0

# The share of a picture's rows that must match its reference for it to count as painted; a little
# below all, so that a stray pixel (the pointer's, say) cannot hold a run up.
MATCHING_ROWS = 0.98
# Between two looks; a look at a small rectangle takes well under a millisecond by itself.
LOOK_INTERVAL = 0.0005


def sound_length_ms(path):
    """The sound's playing time from its WAVE header: the fact chunk's sample count over the rate."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise AssertionError(f"{path} is no RIFF WAVE file")
    chunks, offset = {}, 12
    while offset + 8 <= len(data):
        kind, size = data[offset:offset + 4], struct.unpack("<I", data[offset + 4:offset + 8])[0]
        chunks[kind] = data[offset + 8:offset + 8 + size]
        offset += 8 + size + (size & 1)
    rate = struct.unpack("<I", chunks[b"fmt "][4:8])[0]
    samples = struct.unpack("<I", chunks[b"fact"][:4])[0]
    return 1000.0 * samples / rate


def matching_rows(image, reference):
    stride = image.width * 3
    rows = sum(image.rgb[y * stride:(y + 1) * stride] == reference.rgb[y * stride:(y + 1) * stride]
               for y in range(image.height))
    return rows / image.height


def bounding(points, margin):
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return Rect(min(xs) - margin, min(ys) - margin, max(xs) - min(xs) + 2 * margin + 1,
                max(ys) - min(ys) + 2 * margin + 1)


class Layout:
    """Where the splash and the board stand and how they look once painted, learnt from a first run.
    The game centres both on the screen, so they stand in the same place in every run."""

    def __init__(self, splash_area, splash, board_area, board, holes, pieces):
        self.splash_area, self.splash = splash_area, splash
        self.board_area, self.board = board_area, board
        self.holes, self.pieces = holes, pieces
        points = [point for row in holes for point in row] + list(pieces.values())
        self.cells = bounding(points, tarnwheel.CELL // 2)
        # Three lines across the splash: its first, middle and last row.
        self.splash_lines = [Rect(splash_area.x, splash_area.y + y, splash_area.width, 1)
                             for y in (0, splash_area.height // 2, splash_area.height - 1)]


def cpu_seconds(pid):
    """User and system time of the whole process, its ended threads included."""
    with open(f"/proc/{pid}/stat") as file:
        fields = file.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory_kib(pid):
    def field(path, name):
        with open(path) as file:
            for line in file:
                if line.startswith(name + ":"):
                    return int(line.split()[1])
        raise AssertionError(f"{path} has no {name}")

    return field(f"/proc/{pid}/status", "VmRSS"), field(f"/proc/{pid}/smaps_rollup", "Pss")


class Session:
    """One private desktop with the game on it, and a direct connection for quick looks and clicks."""

    def __init__(self, executable, workdir):
        self.executable, self.workdir = executable, workdir
        self.desktop = harness.Desktop(workdir)
        try:
            self.probe = xprobe.Connection(self.desktop.display)
        except BaseException:
            self.desktop.close()
            raise
        self.game = None

    def close(self):
        self.probe.close()
        self.desktop.close()

    def launch(self):
        # The pointer starts in the middle of the screen, over the splash and the board: park it.
        self.desktop.move_pointer(0, 0)
        audio = os.path.join(self.workdir, "audio.raw")
        self.started = time.monotonic()
        self.game = self.desktop.start([self.executable], name="Tarnwheel", env={
            "SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio, "QT_QPA_PLATFORM": "xcb"})

    def alive(self):
        if not self.game.running():
            raise AssertionError(f"the game ended with status {self.game.popen.returncode}:\n{self.game.log()}")
        return True

    def until(self, look, timeout, what):
        """Looks until look() is true. Returns the moment the successful look began (the event happened
        before it and after the look before) and the median time between looks: the probe's resolution."""
        deadline = time.monotonic() + timeout
        starts = []
        while True:
            began = time.monotonic()
            starts.append(began)
            if look():
                periods = [b - a for a, b in zip(starts, starts[1:])]
                return began, statistics.median(periods) if periods else 0.0
            if began > deadline:
                self.alive()
                raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")
            if len(starts) % 64 == 0:
                self.alive()
            time.sleep(LOOK_INTERVAL)

    def windows(self, title):
        return self.desktop.windows(pid=self.game.pid, name=f"^{title}$")

    # What the screen shows -----------------------------------------------------------------------------

    def splash_painted(self, layout):
        lines = [self.probe.grab(line) for line in layout.splash_lines]
        reference = [layout.splash.crop(Rect(0, line.y - layout.splash_area.y, line.width, 1))
                     for line in layout.splash_lines]
        if any(line.rgb != want.rgb for line, want in zip(lines, reference)):
            return False
        # Three matching lines are a cheap sign; the whole picture is the proof.
        return matching_rows(self.probe.grab(layout.splash_area), layout.splash) >= MATCHING_ROWS

    def board_cells(self, layout):
        image = self.probe.grab(layout.cells)

        def at(point):
            return tarnwheel.cell(image, (point[0] - layout.cells.x, point[1] - layout.cells.y))

        return [[at(point) for point in row] for row in layout.holes], \
            {colour: at(point) for colour, point in layout.pieces.items()}

    def board_shown(self, layout):
        holes, pieces = self.board_cells(layout)
        if holes != [[tarnwheel.EMPTY] * 4] * 10 or any(pieces[colour] != colour for colour in pieces):
            return False
        return matching_rows(self.probe.grab(layout.board_area), layout.board) >= MATCHING_ROWS

    def hole_shows(self, layout, row, column, colour):
        x, y = layout.holes[row][column]
        half = tarnwheel.CELL // 2
        image = self.probe.grab(Rect(x - half, y - half, tarnwheel.CELL, tarnwheel.CELL))
        return tarnwheel.cell(image, (half, half)) == colour

    def board_window(self, layout):
        window = poll(lambda: self.alive() and self.windows("Tarnwheel"), 15, "the board window")[0]
        # openbox animates a restore, so the window may take a moment to reach its place.
        poll(lambda: self.desktop.geometry(window) == layout.board_area, 5,
             f"the board to stand at {layout.board_area} as in the first run")
        return window

    # Playing -----------------------------------------------------------------------------------------------

    def play_lost_game(self, layout, chooser):
        """Plays until the lose dialog comes, four different colours a row, and returns each accepted click's
        time until its piece showed (from the release to the look that saw it) and the dialog's window."""
        latencies = []
        for attempt in range(3):
            dialog = self.play_ten_rows(layout, chooser, latencies)
            if dialog:
                return latencies, dialog
        raise AssertionError("three games in a row were won by chance")

    def play_ten_rows(self, layout, chooser, latencies):
        """The lose dialog's window, or None when a row happened to be the answer (the win box is closed)."""
        for row in range(10):
            guess = chooser.sample(sorted(tarnwheel.COLOURS), 4)
            for column, colour in enumerate(guess):
                self.probe.move(*layout.pieces[colour])
                self.probe.click()
                clicked = time.monotonic()
                try:
                    seen, _ = self.until(lambda: self.hole_shows(layout, row, column, colour), 3,
                                         f"the {tarnwheel.name(colour)} piece in row {row}, column {column}")
                except AssertionError:
                    # The win box holds the click that follows a winning row.
                    if column == 0 and row > 0 and self.windows("You Win!!!"):
                        self.close_win_box(layout)
                        return None
                    raise
                latencies.append(seen - clicked)

        def outcome():
            self.alive()
            lost = self.windows("You Lose!!!")
            return lost[0] if lost else ("won" if self.windows("You Win!!!") else None)

        dialog = poll(outcome, 10, "the lose dialog")
        if dialog == "won":
            self.close_win_box(layout)
            return None
        return dialog

    def close_win_box(self, layout):
        self.desktop.activate(self.windows("You Win!!!")[0])
        self.desktop.key("Return")
        poll(lambda: not self.windows("You Win!!!"), 5, "the win box to close")
        poll(lambda: self.board_cells(layout)[0] == [[tarnwheel.EMPTY] * 4] * 10, 5, "a fresh board after the win")

    def cpu_share(self, seconds):
        """The share of one core that the game used over the next seconds."""
        pid = self.game.pid
        before, began = cpu_seconds(pid), time.monotonic()
        time.sleep(seconds)
        after, ended = cpu_seconds(pid), time.monotonic()
        self.alive()
        return 100.0 * (after - before) / (ended - began)


def calibrate(executable, workdir):
    session = Session(executable, workdir)
    try:
        session.launch()

        def painted_splash():
            for window in session.desktop.windows(pid=session.game.pid):
                area = session.desktop.geometry(window)
                if (area.width, area.height) == SPLASH_SIZE and \
                        tarnwheel.blue_share(session.probe.grab(area)) >= tarnwheel.SPLASH_BLUE_SHARE:
                    return area
            return None

        splash_area = poll(lambda: session.alive() and painted_splash(), 10, "the splash artwork")
        time.sleep(0.3)
        splash = session.probe.grab(splash_area)
        window = poll(lambda: session.alive() and session.windows("Tarnwheel"), 15, "the board")[0]
        board = tarnwheel.Board(session.desktop, window)
        time.sleep(0.5)
        return Layout(splash_area, splash, board.area, session.probe.grab(board.area), board.holes, board.pieces)
    finally:
        session.close()


def timed_run(executable, workdir, layout, seed):
    session = Session(executable, workdir)
    try:
        session.launch()
        splash_at, splash_look = session.until(lambda: session.splash_painted(layout), 10, "the splash painted")
        board_at, board_look = session.until(lambda: session.board_shown(layout), 15, "the board shown")
        session.board_window(layout)
        time.sleep(1.0)
        rss, pss = memory_kib(session.game.pid)
        latencies, _ = session.play_lost_game(layout, random.Random(seed))
        return {"splash": 1000 * (splash_at - session.started), "board": 1000 * (board_at - session.started),
                "board after splash": 1000 * (board_at - splash_at),
                "first click": 1000 * latencies[0], "click": 1000 * statistics.median(latencies),
                "clicks": len(latencies), "rss": rss / 1024, "pss": pss / 1024,
                "looks": (splash_look, board_look)}
    finally:
        session.close()


def idle_run(executable, workdir, layout, seed, seconds):
    session = Session(executable, workdir)
    try:
        session.launch()
        session.until(lambda: session.board_shown(layout), 20, "the board shown")
        window = session.board_window(layout)
        time.sleep(1.0)
        board = session.cpu_share(seconds)

        desktop = session.desktop
        icon = desktop.cardinals(window, "_NET_WM_ICON")
        desktop.minimise(window)
        poll(lambda: "_NET_WM_STATE_HIDDEN" in desktop.atoms(window, "_NET_WM_STATE"), 5, "the board minimised")
        # The figure is only worth having if the icon really turns meanwhile.
        poll(lambda: desktop.cardinals(window, "_NET_WM_ICON") != icon, 2, "the icon to turn while minimised")
        turning = session.cpu_share(seconds)
        desktop.activate(window)
        poll(lambda: "_NET_WM_STATE_HIDDEN" not in desktop.atoms(window, "_NET_WM_STATE"), 5, "the board restored")
        session.board_window(layout)

        _, dialog = session.play_lost_game(layout, random.Random(seed))
        time.sleep(1.0)
        lose = session.cpu_share(seconds)
        if dialog not in session.windows("You Lose!!!"):
            raise AssertionError("the lose dialog went away while it was measured")
        return {"cpu board": board, "cpu icon": turning, "cpu lose": lose}
    finally:
        session.close()


def in_threads(work, count):
    results, errors = [None] * count, []

    def run(index):
        try:
            results[index] = work(index)
        except BaseException as error:
            errors.append(error)

    threads = [threading.Thread(target=run, args=(index,)) for index in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if errors:
        raise errors[0]
    return results


def report(timed, idle, sound_ms, seconds):
    """The table: each figure is the median over the runs of that run's value, with the lowest and highest."""
    rows = []

    def row(label, runs, key, unit, digits, goal=None, less=0.0):
        values = [run[key] - less for run in runs]
        median = statistics.median(values)
        figure = lambda value: f"{value:,.{digits}f}"
        rows.append((label, f"{figure(median)} {unit}", f"{figure(min(values))} to {figure(max(values))}",
                     "" if goal is None else f"{'<' if unit == '%' else '<='} {goal:g} {unit}",
                     "" if goal is None else ("met" if (median < goal if unit == "%" else median <= goal) else "MISSED")))

    clicks = sum(run["clicks"] for run in timed)
    row("start to splash painted", timed, "splash", "ms", 0, SPLASH_GOAL_MS)
    row("start to board shown", timed, "board", "ms", 0)
    row(f"  less the {PAUSE_MS:,} ms pause", timed, "board", "ms", 0, BOARD_GOAL_MS, less=PAUSE_MS)
    row("  splash to board, less the pause", timed, "board after splash", "ms", 0, less=PAUSE_MS)
    row(f"click to piece visible ({clicks} clicks)", timed, "click", "ms", 0)
    row(f"  less the sound's {sound_ms:.0f} ms", timed, "click", "ms", 0, PIECE_GOAL_MS, less=sound_ms)
    row("  first click of a run, less the sound", timed, "first click", "ms", 0, PIECE_GOAL_MS, less=sound_ms)
    row("CPU, idle with the board open", idle, "cpu board", "%", 2, IDLE_GOAL_PERCENT)
    row("CPU, icon turning (board minimised)", idle, "cpu icon", "%", 2, IDLE_GOAL_PERCENT)
    row("CPU, lose dialog waiting", idle, "cpu lose", "%", 2, IDLE_GOAL_PERCENT)
    row("memory with the board open: RSS", timed, "rss", "MiB", 1)
    row("memory with the board open: PSS", timed, "pss", "MiB", 1)

    header = ("", "median", "lowest to highest", "goal", "")
    widths = [max(len(line[column]) for line in rows + [header]) for column in range(5)]
    print(f"\nTarnwheel, {len(timed)} timed runs one after another and {len(idle)} idle runs side by side:\n")
    for line in [header] + rows:
        print(f"{line[0]:<{widths[0]}}  {line[1]:>{widths[1]}}  {line[2]:>{widths[2]}}  "
              f"{line[3]:>{widths[3]}}  {line[4]}".rstrip())

    splash_look = statistics.median(run["looks"][0] for run in timed)
    board_look = statistics.median(run["looks"][1] for run in timed)
    tick = 100.0 / os.sysconf("SC_CLK_TCK") / seconds
    print(f"\nThe screen is read back with GetImage on the root through libX11: every {splash_look * 1000:.1f} ms "
          f"for the splash, {board_look * 1000:.1f} ms for the board and about {LOOK_INTERVAL * 1000 + 0.1:.1f} ms "
          f"for a piece, the probes' resolution. Clicks go in through XTEST; a click's time runs from its "
          f"release. CPU is the game's user and system time from /proc/PID/stat over {seconds:g} s, in "
          f"percent of one core (one clock tick is {tick:.2f} %). RSS is VmRSS from /proc/PID/status, PSS "
          f"from /proc/PID/smaps_rollup. The goals are printed, never enforced.")


def main():
    parser = argparse.ArgumentParser(description="Measures Tarnwheel's start, response, idle load and memory.")
    parser.add_argument("executable")
    parser.add_argument("--runs", type=int, default=5, help="timed runs and idle runs (default 5)")
    parser.add_argument("--idle", type=float, default=20.0, help="seconds for each idle measurement (default 20)")
    arguments = parser.parse_args()
    if not os.access(arguments.executable, os.X_OK):
        sys.exit(f"bench: no executable at {arguments.executable}")

    workdir = tempfile.mkdtemp(prefix="tarnwheel-bench-")
    began = time.monotonic()
    try:
        sound_ms = sound_length_ms(SOUND)
        print("learning where the splash and the board stand ...", flush=True)
        layout = calibrate(arguments.executable, os.path.join(workdir, "calibration"))
        timed = []
        for run in range(arguments.runs):
            print(f"timed run {run + 1} of {arguments.runs} ...", flush=True)
            timed.append(timed_run(arguments.executable, os.path.join(workdir, f"timed-{run}"), layout, run))
        print(f"{arguments.runs} idle runs side by side, three times {arguments.idle:g} s each ...", flush=True)
        idle = in_threads(lambda run: idle_run(arguments.executable, os.path.join(workdir, f"idle-{run}"),
                                               layout, 100 + run, arguments.idle), arguments.runs)
        report(timed, idle, sound_ms, arguments.idle)
        print(f"\nmeasured in {time.monotonic() - began:.0f} s")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
