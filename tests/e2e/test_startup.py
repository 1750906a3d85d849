# test_startup.py: the program as a person starts it: the splash artwork through the pause, then the board, then File > Exit.

import time

import harness
import tarnwheel
from harness import Rect
from tarnwheel import EMPTY, pixels

SPLASH_SIZE = (479, 360)


class StartupTest(tarnwheel.GameTestCase):
    def find_painted_splash(self):
        for window in self.desktop.windows(pid=self.game.pid):
            area = self.desktop.geometry(window)
            if (area.width, area.height) == SPLASH_SIZE:
                if tarnwheel.blue_share(self.desktop.screenshot().crop(area)) >= tarnwheel.SPLASH_BLUE_SHARE:
                    return window, area
        return None

    def assertCentred(self, frame, what):
        expected = ((harness.SCREEN_WIDTH - frame.width) / 2, (harness.SCREEN_HEIGHT - frame.height) / 2)
        for axis, got, wanted in zip("xy", (frame.x, frame.y), expected):
            self.assertLessEqual(abs(got - wanted), tarnwheel.CENTRE_TOLERANCE,
                                 f"{what} {frame} is not centred: {axis} {got}, centred {wanted}")

    def test_splash_then_board_then_exit_by_keyboard(self):
        splash, area = self.wait(self.find_painted_splash, 10, "the splash artwork on screen")
        painted_after = time.monotonic() - self.launched
        print(f"splash artwork seen {painted_after * 1000:.0f} ms after launch")
        self.assertEqual(self.desktop.windows(pid=self.game.pid, name="^Tarnwheel$"), [],
                         "the artwork must show during the pause, before the board")
        self.assertEqual(self.desktop.frame_extents(splash), (0, 0, 0, 0), "the splash has no border")
        self.assertCentred(self.desktop.frame(splash), "the splash")
        self.assertFalse(self.desktop.shows_in_taskbar(splash), "the splash has no taskbar entry")
        self.assertNotIn((32, 32), self.desktop.icons(splash), "the splash has no icon")

        # The artwork stays on screen for the whole pause, until the board comes. The screen is read
        # before the windows are, so a board mapped in between is found rather than mistaken for a
        # splash that lost its picture.
        def board_or_unpainted_splash():
            screen = self.desktop.screenshot()
            boards = self.desktop.windows(pid=self.game.pid, name="^Tarnwheel$")
            if boards:
                return boards[0]
            if splash in self.desktop.windows(pid=self.game.pid):
                share = tarnwheel.blue_share(screen.crop(area))
                self.assertGreaterEqual(share, tarnwheel.SPLASH_BLUE_SHARE, "the splash artwork went away during the pause")
            return None

        board_window = self.wait(board_or_unpainted_splash, 15, "the board after the pause")
        board_after = time.monotonic() - self.launched
        print(f"board seen {board_after * 1000:.0f} ms after launch")
        self.assertGreaterEqual(board_after, 3.0, "the board opens only after the three-second pause")
        self.wait(lambda: splash not in self.desktop.windows(pid=self.game.pid), 5, "the splash to go")

        board = tarnwheel.Board(self.desktop, board_window)
        frame = self.desktop.frame(board_window)
        self.assertCentred(frame, "the board")
        self.assertLessEqual(abs(frame.width - pixels(tarnwheel.BOARD_OUTER_WIDTH)), tarnwheel.CENTRE_TOLERANCE,
                             f"the board's whole width {frame.width} px is not 4215 twips")

        # Minimise and close, but neither maximise nor resize, as the window manager has it and as asked.
        actions = self.wait(lambda: self.desktop.atoms(board_window, "_NET_WM_ALLOWED_ACTIONS"), 5,
                            "openbox's allowed actions for the board")
        for action in ("MINIMIZE", "CLOSE"):
            self.assertIn(f"_NET_WM_ACTION_{action}", actions)
        for action in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"):
            self.assertNotIn(f"_NET_WM_ACTION_{action}", actions)
        hints = self.desktop.size_hints(board_window)
        self.assertEqual(hints.get("minimum size"), (board.area.width, board.area.height), f"size hints {hints}")
        self.assertEqual(hints.get("maximum size"), (board.area.width, board.area.height), f"size hints {hints}")
        functions, decorations = self.desktop.motif_hints(board_window)
        if functions is not None:
            self.assertNotIn("maximize", functions)
            self.assertIn("minimize", functions)
        if decorations is not None:
            self.assertNotIn("maximize", decorations)
        self.assertTrue(self.desktop.shows_in_taskbar(board_window), "the board has a taskbar entry")

        # Ten rows of empty holes and every label painted; the ten row labels read alike.
        screen = self.desktop.screenshot()
        self.assertEqual(board.rows(screen), [[EMPTY] * 4] * 10)
        first = board.label(screen, 0)
        self.assertGreater(tarnwheel.dark_pixels(first), 10, "the row labels' text is painted")
        for row in range(1, 10):
            self.assertEqual(board.label(screen, row).rgb, first.rgb, f"row label {row} reads unlike row 0")
        for rect in board.heading_rects():
            self.assertGreater(tarnwheel.dark_pixels(screen.crop(rect)), 20, f"heading at {rect} is painted")
        # The icon stores lie past the client area's right edge at the run-time width.
        right_edge = screen.crop(Rect(board.area.x + board.area.width - 6, board.client_top + 40, 6, 48))
        self.assertEqual(set(right_edge.pixels()), {(255, 255, 255)}, "an icon store shows inside the board")

        self.open_menu_item(board_window, "alt+f", "e")
        self.assertEqual(self.game.wait(5, "the game after File > Exit"), 0)


if __name__ == "__main__":
    tarnwheel.executable()
    harness.main(time_limit=120)
