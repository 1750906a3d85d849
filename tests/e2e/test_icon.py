# test_icon.py: the board's window icon as the window manager reads it: still while normal, turning while minimised.

import statistics
import time

import harness
import tarnwheel

# The board's load gives an even number of Resize events, so the icon stands still until the board is
# first minimised; flip this if the run time's choice changes.
TURNS_WHILE_NORMAL = False

# Disc colours by quadrant (top left, top right, bottom left, bottom right) of the four frames.
FRAMES = [("blue", "red", "black", "green"), ("black", "blue", "green", "red"),
          ("green", "black", "red", "blue"), ("red", "green", "blue", "black")]
ICON_COLOURS = {(0, 0, 255): "blue", (255, 0, 0): "red", (0, 0, 0): "black", (0, 255, 0): "green"}
WHITE = (255, 255, 255)
TICK = 0.2


class IconTest(tarnwheel.GameTestCase):
    def frame(self, board):
        icons = self.desktop.icons(board.window)
        if (32, 32) not in icons:
            raise AssertionError(f"the board has no 32 x 32 window icon, only {sorted(icons)}")
        pixels = icons[(32, 32)]
        quadrants = []
        for left, top in ((0, 0), (16, 0), (0, 16), (16, 16)):
            centre = pixels[(top + 7) * 32 + left + 7]
            disc = ((centre >> 16) & 255, (centre >> 8) & 255, centre & 255)
            if disc not in ICON_COLOURS:
                raise AssertionError(f"the icon's disc at ({left}, {top}) has the colour {disc}")
            for y in range(top, top + 16):
                for x in range(left, left + 16):
                    value = pixels[y * 32 + x]
                    rgb = ((value >> 16) & 255, (value >> 8) & 255, value & 255)
                    if value >> 24 != 255 or rgb not in (WHITE, disc):
                        raise AssertionError(f"icon pixel ({x}, {y}) is {value:#010x}: "
                                             f"not a flat {ICON_COLOURS[disc]} disc on opaque white")
            quadrants.append(ICON_COLOURS[disc])
        if tuple(quadrants) not in FRAMES:
            raise AssertionError(f"the icon's discs {quadrants} are none of the four frames")
        return FRAMES.index(tuple(quadrants))

    def watch(self, board, seconds, changes_wanted=None):
        """[(seconds since the start, frame, seconds since the poll before)] for the first frame and each change."""
        seen = []
        start = last_poll = time.monotonic()
        while time.monotonic() - start < seconds:
            frame = self.frame(board)
            now = time.monotonic()
            if not seen or frame != seen[-1][1]:
                seen.append((now - start, frame, now - last_poll))
            last_poll = now
            if changes_wanted is not None and len(seen) > changes_wanted:
                break
            self.alive()
            time.sleep(0.01)
        return seen

    def assertTurning(self, seen, when):
        frames = [frame for _, frame, _ in seen]
        self.assertGreaterEqual(len(seen), 5, f"the icon did not turn {when}: frames {frames}")
        for (_, before, _), (_, after, gap) in zip(seen, seen[1:]):
            step = (after - before) % 4
            # A step past a frame is only fair when this test itself was held up longer than a tick.
            self.assertTrue(step == 1 or gap > TICK * 1.25, f"frames out of order {when}: {frames}")
        intervals = [b[0] - a[0] for a, b in zip(seen[1:], seen[2:])]
        median = statistics.median(intervals)
        print(f"icon frames {when}: {frames}, median interval {median * 1000:.0f} ms")
        self.assertTrue(TICK * 0.6 <= median <= TICK * 2, f"frames {median * 1000:.0f} ms apart {when}")

    def assertStill(self, seen, when, settle=0.0):
        late = [(round(at, 3), frame) for at, frame, _ in seen[1:] if at > settle]
        self.assertEqual(late, [], f"the icon turned {when}")

    def expect(self, board, turning, when, settle=0.0):
        if turning:
            self.assertTurning(self.watch(board, 3.0, changes_wanted=4), when)
        else:
            # Four ticks' time with no change shows a stopped timer.
            self.assertStill(self.watch(board, settle + 4 * TICK + 0.2), when, settle)

    def test_icon_turns_while_minimised(self):
        board = self.wait_for_board()
        self.assertEqual(self.frame(board), 0, "the board starts with the program icon")
        self.expect(board, TURNS_WHILE_NORMAL, "while the board is normal")

        self.desktop.minimise(board.window)
        self.wait(lambda: "_NET_WM_STATE_HIDDEN" in self.desktop.atoms(board.window, "_NET_WM_STATE"), 5,
                  "the board to be minimised")
        self.expect(board, not TURNS_WHILE_NORMAL, "while the board is minimised")

        self.desktop.activate(board.window)
        self.wait(lambda: "_NET_WM_STATE_HIDDEN" not in self.desktop.atoms(board.window, "_NET_WM_STATE"), 5,
                  "the board to be restored")
        # A tick may fall between the restore and the Resize event that it raises.
        self.expect(board, TURNS_WHILE_NORMAL, "after the board was restored", settle=TICK * 1.5)


if __name__ == "__main__":
    tarnwheel.executable()
    harness.main(time_limit=120)
