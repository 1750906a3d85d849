# harness.py: a private X desktop (Xvfb and openbox) for end-to-end tests, real X input, screenshots and window properties.
#
# Everything here knows X and nothing of the game. Each Desktop owns its own X server, found through
# -displayfd so that tests can run side by side, and every child it starts dies with the test (a
# parent-death signal, then an orderly teardown), so a failing or timed-out test leaves nothing running.
# Every wait polls against a deadline; nothing sleeps for a fixed time to "let things settle".

import ctypes
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

# ctest counts a test that exits with this status as skipped, not passed or failed.
SKIP_EXIT_CODE = 77

# ImageMagick's own; some machines put a stand-in "convert" first on the path, so go by the full name.
IMPORT = "/usr/bin/import" if os.path.exists("/usr/bin/import") else "import"

SCREEN_WIDTH = 1024
SCREEN_HEIGHT = 768

MOTIF_FUNCTIONS = {"resize": 2, "move": 4, "minimize": 8, "maximize": 16, "close": 32}
MOTIF_DECORATIONS = {"border": 2, "resizeh": 4, "title": 8, "menu": 16, "minimize": 32, "maximize": 64}

_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # Runs in the child between fork and exec: if the test process is killed outright (a ctest
    # timeout sends SIGKILL), the kernel takes the X server, the window manager and the game with it.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def poll(condition, timeout, what, interval=0.02):
    """Calls condition until it returns something true and returns that, or fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


class Rect:
    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    @property
    def centre(self):
        return (self.x + self.width / 2, self.y + self.height / 2)

    def __eq__(self, other):
        return (self.x, self.y, self.width, self.height) == (other.x, other.y, other.width, other.height)

    def __repr__(self):
        return f"{self.width}x{self.height}+{self.x}+{self.y}"


class Image:
    """An RGB picture, 3 bytes a pixel, rows top to bottom."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def pixel(self, x, y):
        x, y = int(x), int(y)
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise AssertionError(f"pixel ({x}, {y}) lies outside the {self.width}x{self.height} picture")
        offset = (y * self.width + x) * 3
        return tuple(self.rgb[offset:offset + 3])

    def crop(self, rect):
        rows = []
        for y in range(rect.y, rect.y + rect.height):
            start = (y * self.width + rect.x) * 3
            rows.append(self.rgb[start:start + rect.width * 3])
        return Image(rect.width, rect.height, b"".join(rows))

    def pixels(self, step=1):
        for y in range(0, self.height, step):
            for x in range(0, self.width, step):
                yield self.pixel(x, y)

    def save_png(self, path):
        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        stride = self.width * 3
        raw = b"".join(b"\0" + self.rgb[y * stride:(y + 1) * stride] for y in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                       + chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


class Process:
    """A child process with its output in files, stopped for sure at teardown."""

    def __init__(self, args, env, workdir, name):
        self.name = name
        self.log_path = os.path.join(workdir, f"{name}.log")
        self._log = open(self.log_path, "wb")
        self.popen = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=self._log,
                                      stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout, what=None):
        try:
            return self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{what or self.name} did not end within {timeout:g} s") from None

    def stop(self):
        if self.popen.poll() is None:
            self.popen.terminate()
            try:
                self.popen.wait(3)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait(3)
        self._log.close()

    def log(self):
        with open(self.log_path, "rb") as file:
            return file.read().decode(errors="replace")


class Desktop:
    """Xvfb on a free display with openbox managing it, and the X clients that read and drive it."""

    def __init__(self, workdir):
        self.workdir = workdir
        os.makedirs(workdir, exist_ok=True)
        self.processes = []
        self.display = None
        try:
            self._start_server()
            self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def _start_server(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.workdir, "xvfb.log"), "wb")
        try:
            # -displayfd lets the server take the first free display number under its own lock,
            # which is race-free where a probed number is not.
            server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24",
                 "-dpi", "96", "-nolisten", "tcp", "-noreset", "-br"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=log,
                pass_fds=(write_end,), preexec_fn=_die_with_parent)
            self._server = server
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + 15
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise AssertionError("Xvfb did not report its display within 15 s")
                chunk = os.read(read_end, 32)
                if not chunk:
                    raise AssertionError("Xvfb ended before it reported its display: "
                                         + open(os.path.join(self.workdir, "xvfb.log")).read())
                number += chunk
        finally:
            log.close()
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.display = ":" + number.decode().strip()
        runtime = os.path.join(self.workdir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        home = os.path.join(self.workdir, "home")
        os.makedirs(home, exist_ok=True)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("QT_", "SDL_", "WAYLAND_", "XDG_"))}
        # A home and config of its own keep the user's openbox and Qt settings out of the test.
        env.update(DISPLAY=self.display, HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"), LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("XAUTHORITY", None)
        self.env = env

    def _start_window_manager(self):
        self.window_manager = self.start(["openbox", "--sm-disable"], name="openbox")

        def managed():
            if not self.window_manager.running():
                raise AssertionError("openbox ended at start: " + self.window_manager.log())
            check = self.cardinals("root", "_NET_SUPPORTING_WM_CHECK")
            return bool(check) and self.text_property(check[0], "_NET_WM_NAME") == "Openbox"

        poll(managed, 15, "openbox to manage the screen", interval=0.05)

    def start(self, args, name, env=None):
        process = Process(args, dict(self.env, **(env or {})), self.workdir, name)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            process.stop()
        self.processes = []
        server = getattr(self, "_server", None)
        if server is not None and server.poll() is None:
            server.terminate()
            try:
                server.wait(5)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait(5)

    # X clients ------------------------------------------------------------------------------------

    def run(self, *args, timeout=10, check=True):
        try:
            result = subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                                    timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{' '.join(args)} did not finish within {timeout} s") from None
        if check and result.returncode != 0:
            raise AssertionError(f"{' '.join(args)} failed ({result.returncode}): "
                                 f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace")

    def screenshot(self):
        # ImageMagick's import reads the root as the screen shows it. xwd was tried first and dropped:
        # with Qt's windows on screen it dumps some of them as black.
        expected = SCREEN_WIDTH * SCREEN_HEIGHT * 3
        for attempt in range(3):
            result = subprocess.run([IMPORT, "-window", "root", "-depth", "8", "rgb:-"], env=self.env,
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
            if result.returncode == 0 and len(result.stdout) == expected:
                return Image(SCREEN_WIDTH, SCREEN_HEIGHT, result.stdout)
        raise AssertionError(f"import failed ({result.returncode}, {len(result.stdout)} of {expected} bytes): "
                             f"{result.stderr.decode(errors='replace').strip()}")

    def windows(self, pid=None, name=None, window_class=None, visible=True):
        """Windows by _NET_WM_PID, by title (a regular expression) and by class; all that are given must match."""
        args = ["xdotool", "search", "--all"]
        if visible:
            args.append("--onlyvisible")
        if pid is not None:
            args += ["--pid", str(pid)]
        if name is not None:
            args += ["--name", name]
        if window_class is not None:
            args += ["--class", window_class]
        if pid is None and name is None and window_class is None:
            args += ["--name", ""]
        return [int(word) for word in self.run(*args, check=False).split()]

    def geometry(self, window):
        """The window's own area (inside the window manager's frame), in root coordinates."""
        info = self.run("xwininfo", "-id", str(window))

        def field(label):
            match = re.search(rf"{label}:\s+(-?\d+)", info)
            if not match:
                raise AssertionError(f"xwininfo gave no {label} for window {window}")
            return int(match.group(1))

        return Rect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"))

    def frame_extents(self, window):
        extents = self.cardinals(window, "_NET_FRAME_EXTENTS")
        return tuple(extents) if len(extents) == 4 else None

    def frame(self, window):
        """The whole window as the user sees it, the window manager's frame included."""
        area = self.geometry(window)
        left, right, top, bottom = poll(lambda: self.frame_extents(window), 5,
                                        f"_NET_FRAME_EXTENTS of window {window}")
        return Rect(area.x - left, area.y - top, area.width + left + right, area.height + top + bottom)

    def _property(self, window, name, format_spec):
        target = ["-root"] if window == "root" else ["-id", str(window)]
        output = self.run("xprop", *target, "-notype", "-f", name, format_spec, "=$0+", name, check=False)
        if "=" not in output or "not found" in output.split("=", 1)[0]:
            return None
        return output.split("=", 1)[1].strip()

    def cardinals(self, window, name):
        """A 32-bit property as numbers (windows and cardinals alike), or [] when it is not set."""
        value = self._property(window, name, "32c")
        if not value:
            return []
        return [int(word, 0) for word in value.replace(",", " ").split()]

    def atoms(self, window, name):
        value = self._property(window, name, "32a")
        if not value:
            return []
        return [word.strip() for word in value.split(",") if word.strip()]

    def text_property(self, window, name):
        value = self._property(window, name, "8u")
        if value is None:
            value = self._property(window, name, "8s")
        if value is None:
            return None
        return value.strip('"')

    def size_hints(self, window):
        """WM_NORMAL_HINTS as xprop words them: {'minimum size': (w, h), 'maximum size': (w, h), ...}."""
        target = ["-id", str(window)]
        output = self.run("xprop", *target, "-notype", "WM_NORMAL_HINTS", check=False)
        hints = {}
        for match in re.finditer(r"(?:program|user) specified (minimum size|maximum size|size|location):"
                                 r"\s*(-?\d+)(?: by |, )(-?\d+)", output):
            hints[match.group(1)] = (int(match.group(2)), int(match.group(3)))
        return hints

    def motif_hints(self, window):
        """_MOTIF_WM_HINTS as ({allowed functions}, {decorations}); None for a part the window leaves to the WM."""
        values = self.cardinals(window, "_MOTIF_WM_HINTS")
        if len(values) < 3:
            return None, None

        def allowed(mask, names):
            # Bit 0 set means "all but the ones listed".
            chosen = {name for name, bit in names.items() if mask & bit}
            return set(names) - chosen if mask & 1 else chosen

        functions = allowed(values[1], MOTIF_FUNCTIONS) if values[0] & 1 else None
        decorations = allowed(values[2], MOTIF_DECORATIONS) if values[0] & 2 else None
        return functions, decorations

    def shows_in_taskbar(self, window):
        if "_NET_WM_STATE_SKIP_TASKBAR" in self.atoms(window, "_NET_WM_STATE"):
            return False
        types = self.atoms(window, "_NET_WM_WINDOW_TYPE")
        return not types or types[0] in ("_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG")

    def icons(self, window):
        """_NET_WM_ICON as {(width, height): [ARGB, ...]}."""
        values = self.cardinals(window, "_NET_WM_ICON")
        icons = {}
        while len(values) >= 2:
            width, height = values[0], values[1]
            icons[(width, height)] = values[2:2 + width * height]
            values = values[2 + width * height:]
        return icons

    def stacking(self):
        """Managed windows from the bottom of the stack to the top."""
        return self.cardinals("root", "_NET_CLIENT_LIST_STACKING")

    # Real input through XTEST -----------------------------------------------------------------------

    def pointer(self):
        found = re.search(r"x:(-?\d+) y:(-?\d+)", self.run("xdotool", "getmouselocation"))
        return int(found.group(1)), int(found.group(2))

    def move_pointer(self, x, y):
        # Not "mousemove --sync": it waits for motion, forever when the pointer is already there.
        target = (int(x), int(y))
        self.run("xdotool", "mousemove", str(target[0]), str(target[1]))
        poll(lambda: self.pointer() == target, 5, f"the pointer to reach {target}", interval=0.005)

    def click(self, x, y, button=1):
        self.move_pointer(x, y)
        self.run("xdotool", "click", str(button))

    def press(self, x, y, button=1):
        self.move_pointer(x, y)
        self.run("xdotool", "mousedown", str(button))

    def release(self, button=1):
        self.run("xdotool", "mouseup", str(button))

    def key(self, *keys):
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def activate(self, window):
        self.run("xdotool", "windowactivate", str(window), check=False)
        poll(lambda: self.cardinals("root", "_NET_ACTIVE_WINDOW")[:1] == [window], 5,
             f"window {window} to become active")

    def minimise(self, window):
        self.run("xdotool", "windowminimize", str(window))


class DesktopTestCase(unittest.TestCase):
    """A test with a fresh desktop of its own; the last screen it saw is kept for a person to look at."""

    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="tarnwheel-e2e-")
        self.addCleanup(shutil.rmtree, self.workdir, ignore_errors=True)
        self.desktop = Desktop(self.workdir)
        self.addCleanup(self.desktop.close)
        self.addCleanup(self._keep_last_screen)

    def _keep_last_screen(self):
        folder = os.environ.get("TARNWHEEL_E2E_ARTIFACTS", tempfile.gettempdir())
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, f"{self.id().split('.')[-1]}-last.png")
        try:
            self.desktop.screenshot().save_png(path)
            print(f"last screen: {path}", file=sys.stderr)
        except Exception as error:  # A dead server is reported by the test itself.
            print(f"no last screen: {error}", file=sys.stderr)
        for process in self.desktop.processes:
            log = process.log().strip() if os.path.exists(process.log_path) else ""
            if log:
                print(f"--- {process.name} output ---\n{log}", file=sys.stderr)


class _Watchdog(Exception):
    pass


def main(time_limit=240):
    """Runs the module's tests with a time limit of their own, below ctest's, so teardown still happens."""

    def expire(signum, frame):
        raise _Watchdog(f"the test ran past its own limit of {time_limit} s")

    signal.signal(signal.SIGALRM, expire)
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit("terminated"))
    signal.alarm(time_limit)
    unittest.main(verbosity=2)
