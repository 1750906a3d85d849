# test_about.py: Help > About by keyboard opens the box over a board that takes no clicks until the box is closed.
#
# Whether a click reached the board is read from where the next accepted piece lands: X delivers input
# in order, so a palette click that got through while the box was open would fill the hole first.

import harness
import tarnwheel
from harness import Rect
from tarnwheel import EMPTY, pixels


class AboutTest(tarnwheel.GameTestCase):
    def open_about(self, board):
        self.open_menu_item(board.window, "alt+h", "a")
        box = self.window("About Tarnwheel", timeout=5)
        self.assertTrue(self.desktop.shows_in_taskbar(box), "the About box has a taskbar entry")
        board_frame, box_frame = self.desktop.frame(board.window), self.desktop.frame(box)
        for axis, got, wanted in zip("xy", box_frame.centre, board_frame.centre):
            self.assertLessEqual(abs(got - wanted), tarnwheel.CENTRE_TOLERANCE,
                                 f"the About box {box_frame} is not centred over the board {board_frame} in {axis}")
        for colour, point in board.pieces.items():
            self.assertFalse(box_frame.x <= point[0] < box_frame.x + box_frame.width and
                             box_frame.y <= point[1] < box_frame.y + box_frame.height,
                             f"the About box hides the {tarnwheel.name(colour)} piece")
        return box

    def closed(self, box, board):
        try:
            self.wait(lambda: box not in self.desktop.windows(pid=self.game.pid), 5, "the About box to close")
        except AssertionError:
            if self.desktop.cardinals("root", "_NET_ACTIVE_WINDOW")[:1] == [board.window]:
                self.fail("the click on the disabled board took the focus from the About box")
            stacking = self.desktop.stacking()
            if stacking.index(board.window) > stacking.index(box):
                self.fail("the click on the disabled board brought the board over the About box")
            raise

    def test_about_box_holds_the_board(self):
        board = self.wait_for_board()

        box = self.open_about(board)
        board.click_piece(1)
        self.desktop.key("Return")
        self.closed(box, board)
        board.click_piece(2)
        screen = self.wait(lambda: board.placed(0, 0), 5, "a piece after the About box closed by Enter")
        self.assertEqual(board.rows(screen)[0], [2, EMPTY, EMPTY, EMPTY],
                         "the click made while the box was open placed a piece")

        box = self.open_about(board)
        board.click_piece(3)
        area = self.desktop.geometry(box)
        left, top, width, height = tarnwheel.ABOUT_OK
        self.desktop.click(*Rect(int(area.x + pixels(left)), int(area.y + pixels(top)),
                                 int(pixels(width)), int(pixels(height))).centre)
        self.closed(box, board)
        board.click_piece(4)
        screen = self.wait(lambda: board.placed(0, 1), 5, "a piece after the About box closed by OK")
        self.assertEqual(board.rows(screen)[0], [2, 4, EMPTY, EMPTY],
                         "the click made while the box was open placed a piece")


if __name__ == "__main__":
    tarnwheel.executable()
    harness.main(time_limit=120)
