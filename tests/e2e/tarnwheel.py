# tarnwheel.py: what the end-to-end tests know of the game's windows: where each thing stands and what its colours mean.
#
# Places come from the forms' stored layouts in twips at 15 twips a pixel, relative to a form's client
# area. The board's client area starts below its menu bar, whose height is the toolkit's: the board is
# found by looking for its forty empty holes and eight palette pieces together, at the layout's places,
# below the top of the window.

import os
import sys
import time

import harness
from harness import Rect, poll

TWIPS_PER_PIXEL = 15

# ColorID to the colour of the centre pixel of its piece.
COLOURS = {1: (0xFF, 0x00, 0x00), 2: (0x00, 0x00, 0xFF), 3: (0xFF, 0xFF, 0x00), 4: (0x00, 0xFF, 0x00),
           5: (0xFF, 0x00, 0xFF), 6: (0x00, 0xFF, 0xFF), 7: (0x00, 0x00, 0x00), 8: (0xCC, 0xCC, 0xCC)}
NAMES = {1: "red", 2: "blue", 3: "yellow", 4: "green", 5: "purple", 6: "light blue", 7: "black", 8: "white"}
EMPTY = "empty"
EMPTY_HOLE = (0x9E, 0x9E, 0x9E)

CELL = 25
# The picture boxes' thin sunken border, inside which their cells start.
PICTURE_BOX_BORDER = 2
GAME_PIC = (120, 720)
TRAY_PIC = (120, 4680)
ROW_LABEL = (1800, 825, 2175, 255)
HEADING_LABELS = [(1800, 240, 2175, 255), (1800, 480, 2175, 255)]
BOARD_OUTER_WIDTH = 4215
BOARD_CLIENT_HEIGHT = 5745

LOSE_HOLES_LEFT, LOSE_HOLES_TOP = 1130, 720
LOSE_BUTTON = (1560, 1200, 615, 375)
ABOUT_OK = (1627, 2780, 1215, 375)

# The splash artwork is mostly blue ground; the bare root is black and the board white.
SPLASH_BLUE_SHARE = 0.3

# openbox's frame is a pixel or so off the run time's frame model before the window is first shown.
CENTRE_TOLERANCE = 2


def pixels(twips):
    return twips / TWIPS_PER_PIXEL


def name(colour):
    return NAMES.get(colour, str(colour))


def classify(rgb, tolerance=24):
    """A ColorID, EMPTY for the empty hole's grey, or None for anything else."""
    def near(target):
        return all(abs(a - b) <= tolerance for a, b in zip(rgb, target))

    if near(EMPTY_HOLE):
        return EMPTY
    for colour, target in COLOURS.items():
        if near(target):
            return colour
    return None


def cell(screen, centre):
    """What the 25-pixel cell around centre shows: its centre's colour, but only on the cell's white
    ground, so that an unpainted (black) window never reads as black pieces."""
    x, y = centre
    corners = [screen.pixel(x + dx, y + dy) for dx in (-11, 11) for dy in (-11, 11)]
    if any(min(corner) < 224 for corner in corners):
        return None
    return classify(screen.pixel(x, y))


def executable():
    """The game's path from CMake; the test is skipped, loudly, while the game is not built yet."""
    path = os.environ.get("TARNWHEEL_EXECUTABLE", "")
    if not path or not os.access(path, os.X_OK):
        print(f"SKIPPED: the game is not built yet (no executable at '{path}')")
        sys.exit(harness.SKIP_EXIT_CODE)
    return path


def blue_share(image, step=3):
    """The share of pixels whose blue clearly leads red and green: the splash artwork's ground."""
    samples = list(image.pixels(step))
    blue = sum(1 for r, g, b in samples if b >= 96 and b >= r + 48 and b >= g + 48)
    return blue / len(samples)


def dark_pixels(image):
    return sum(1 for r, g, b in image.pixels() if r + g + b < 300)


class Board:
    """The board window on screen: its holes, its palette and its row labels in root coordinates."""

    def __init__(self, desktop, window):
        self.desktop = desktop
        self.window = window
        self.area = desktop.geometry(window)
        poll(self._find_client_top, 5, "the board's holes and palette to be painted at their places")

    def _points(self, top):
        holes = [[self._cell(GAME_PIC, top, row, column) for column in range(4)] for row in range(10)]
        pieces = {colour: self._cell(TRAY_PIC, top, (colour - 1) // 4, (colour - 1) % 4) for colour in COLOURS}
        return holes, pieces

    def _cell(self, box, top, row, column):
        left = self.area.x + pixels(box[0]) + PICTURE_BOX_BORDER + CELL * column + CELL // 2
        return (int(left), int(self.area.y + top + pixels(box[1]) + PICTURE_BOX_BORDER + CELL * row + CELL // 2))

    def _find_client_top(self):
        # The flat centre of each hole and piece is five pixels across, so a run of neighbouring
        # offsets fits.
        screen = self.desktop.screenshot()
        fits = []
        for top in range(0, min(80, self.area.height)):
            holes, pieces = self._points(top)
            if all(cell(screen, point) == EMPTY for row in holes for point in row) and \
                    all(cell(screen, point) == colour for colour, point in pieces.items()):
                fits.append(top)
        if not fits:
            return False
        # The client area is the bottom 5745 twips of the window; where that fits it is exact.
        below_menu = self.area.height - round(pixels(BOARD_CLIENT_HEIGHT))
        self.menu_height = below_menu if below_menu in fits else fits[len(fits) // 2]
        self.holes, self.pieces = self._points(self.menu_height)
        self.client_top = self.area.y + self.menu_height
        return True

    def label_rect(self, row):
        left, top, width, height = ROW_LABEL
        return Rect(int(self.area.x + pixels(left)), int(self.client_top + pixels(top + 375 * row)),
                    int(pixels(width)), int(pixels(height)))

    def heading_rects(self):
        return [Rect(int(self.area.x + pixels(left)), int(self.client_top + pixels(top)),
                     int(pixels(width)), int(pixels(height))) for left, top, width, height in HEADING_LABELS]

    def hole(self, screen, row, column):
        return cell(screen, self.holes[row][column])

    def rows(self, screen):
        return [[self.hole(screen, row, column) for column in range(4)] for row in range(10)]

    def label(self, screen, row):
        return screen.crop(self.label_rect(row))

    def click_piece(self, colour):
        self.desktop.click(*self.pieces[colour])

    def placed(self, row, column):
        """The screen once hole (row, column) shows a piece, else None."""
        screen = self.desktop.screenshot()
        return screen if self.hole(screen, row, column) in COLOURS else None


class GameTestCase(harness.DesktopTestCase):
    """A desktop with the real game started on it."""

    def setUp(self):
        path = executable()
        super().setUp()
        self.audio_file = os.path.join(self.workdir, "audio.raw")
        self.launched = time.monotonic()
        self.game = self.desktop.start([path], name="Tarnwheel", env={
            "SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": self.audio_file, "QT_QPA_PLATFORM": "xcb"})

    def alive(self):
        if not self.game.running():
            raise AssertionError(f"the game ended with status {self.game.popen.returncode}:\n{self.game.log()}")
        return True

    def wait(self, condition, timeout, what):
        """poll(), failing at once when the game has died instead of waiting out the timeout."""
        return poll(lambda: self.alive() and condition(), timeout, what)

    def window(self, title, timeout=10):
        return self.wait(lambda: self.desktop.windows(pid=self.game.pid, name=f"^{title}$"), timeout,
                         f"a window titled '{title}'")[0]

    def wait_for_board(self):
        # Three seconds of splash come first.
        window = self.window("Tarnwheel", timeout=20)
        return Board(self.desktop, window)

    def open_menu_item(self, board_window, *keys):
        """Opens a menu by its access key and chooses an item by its own, as a person at the keyboard does."""
        self.desktop.activate(board_window)
        before = set(self.desktop.windows(pid=self.game.pid))
        self.desktop.key(keys[0])
        self.wait(lambda: set(self.desktop.windows(pid=self.game.pid)) - before, 5, f"the menu of {keys[0]}")
        for key in keys[1:]:
            self.desktop.key(key)
