# test_play.py: a whole lost game played by real clicks on the palette, read back from the screen.
#
# The labels' counts are checked without reading text: once the lose dialog has shown the answer, the
# counts of every row are known, and the halves of two labels that show the colour counts (or the
# position counts) must look alike exactly when those counts are equal, and like the blank label's
# when the count is 0.

import random

import harness
import tarnwheel
from harness import Rect
from tarnwheel import EMPTY, name, pixels


def score(guess, answer):
    return (sum(colour in answer for colour in guess), sum(g == a for g, a in zip(guess, answer)))


def halve(label):
    """The label's left half, which shows the colour count, and its right half, the position count.
    Digits have one width in the label fonts, so each half depends on its own count alone."""
    middle = label.width // 2
    return (label.crop(Rect(0, 0, middle, label.height)).rgb,
            label.crop(Rect(middle, 0, label.width - middle, label.height)).rgb)


def inside(rect, point):
    return rect.x <= point[0] < rect.x + rect.width and rect.y <= point[1] < rect.y + rect.height


class Won(Exception):
    """A game won by chance: the test closes the box and plays again."""


class PlayTest(tarnwheel.GameTestCase):
    def win_box(self):
        return self.desktop.windows(pid=self.game.pid, name="^You Win!!!$")

    def wait_on_board(self, condition, what):
        def check():
            if self.win_box():
                raise Won()
            return condition()
        return self.wait(check, 10, what)

    def play_ten_rows(self, board, chooser):
        """Plays ten rows of four different colours, checking every hole after every piece."""
        expected = [[EMPTY] * 4 for _ in range(10)]
        guesses, labels = [], {}
        for row in range(10):
            guess = chooser.sample(sorted(tarnwheel.COLOURS), 4)
            guesses.append(guess)
            repeat_before = 1 + row % 3
            for column, colour in enumerate(guess):
                if column == repeat_before:
                    # Refused: had it been taken, it would fill this very hole before the next click.
                    board.click_piece(chooser.choice(guess[:column]))
                board.click_piece(colour)
                expected[row][column] = colour
                screen = self.wait_on_board(lambda: board.placed(row, column),
                                            f"the {name(colour)} piece in row {row}, column {column}")
                # The last piece brings the lose dialog over the middle rows, so only the last row is
                # read then.
                shown = slice(9, 10) if (row, column) == (9, 3) else slice(0, 10)
                self.assertEqual(board.rows(screen)[shown], expected[shown],
                                 f"the board after the {name(colour)} piece in row {row}, column {column}")
                if column == 0 and row > 0:
                    labels[row - 1] = board.label(screen, row - 1)
        return guesses, labels

    def test_lost_game_by_palette_clicks(self):
        board = self.wait_for_board()
        blank = board.label(self.desktop.screenshot(), 0)
        for attempt in range(3):
            try:
                guesses, labels = self.play_ten_rows(board, random.Random(attempt))
                dialog = self.wait_on_board(lambda: self.desktop.windows(pid=self.game.pid, name="^You Lose!!!$"),
                                            "the lose dialog")[0]
                break
            except Won:
                print(f"game {attempt + 1} was won by chance; playing again")
                self.desktop.key("Return")
                self.wait(lambda: not self.win_box(), 5, "the win box to close")
                self.wait(lambda: board.rows(self.desktop.screenshot()) == [[EMPTY] * 4] * 10, 5,
                          "a fresh board after the win")
        else:
            self.fail("three games in a row were won by chance")

        self.assertFalse(self.desktop.shows_in_taskbar(dialog), "the lose dialog has no taskbar entry")

        # The dialog shows the answer in four different colours.
        area = self.desktop.geometry(dialog)
        holes = [(int(area.x + pixels(tarnwheel.LOSE_HOLES_LEFT + 375 * i)) + tarnwheel.CELL // 2,
                  int(area.y + pixels(tarnwheel.LOSE_HOLES_TOP)) + tarnwheel.CELL // 2) for i in range(4)]

        def answer_shown():
            shot = self.desktop.screenshot()
            colours = [tarnwheel.cell(shot, point) for point in holes]
            return (colours, shot) if all(colour in tarnwheel.COLOURS for colour in colours) else None

        answer, screen = self.wait(answer_shown, 5, "the answer in the lose dialog")
        print("answer:", ", ".join(name(colour) for colour in answer))
        self.assertEqual(len(set(answer)), 4, f"the answer {answer} repeats a colour")
        stacking = self.desktop.stacking()
        self.assertGreater(stacking.index(dialog), stacking.index(board.window), "the dialog stands over the board")

        # The tenth row stays in colour behind the dialog, and every row's label carries its counts.
        frame = self.desktop.frame(dialog)
        for column in range(4):
            if not inside(frame, board.holes[9][column]):
                self.assertEqual(board.hole(screen, 9, column), guesses[9][column], f"row 9, column {column}")
        self.assertFalse(inside(frame, (board.label_rect(9).x, board.label_rect(9).y)),
                         "the dialog hides the last row's label")
        labels[9] = board.label(screen, 9)
        counts = [score(guess, answer) for guess in guesses]
        halves = {row: halve(labels[row]) for row in labels}
        blank_halves = halve(blank)
        for row in range(10):
            for side, what in enumerate(("colour count", "position count")):
                self.assertEqual(halves[row][side] == blank_halves[side], counts[row][side] == 0,
                                 f"row {row} scored {counts[row]}: its {what} reads wrong against the blank 0")
                for other in range(row):
                    self.assertEqual(halves[row][side] == halves[other][side], counts[row][side] == counts[other][side],
                                     f"rows {other} and {row} scored {counts[other]} and {counts[row]}: "
                                     f"their {what}s read alike where they differ, or unlike where they agree")

        # The board is disabled: a palette click now must come to nothing, also once the dialog is gone.
        self.assertFalse(inside(frame, board.pieces[1]), "the dialog hides the palette")
        board.click_piece(1)

        left, top, width, height = tarnwheel.LOSE_BUTTON
        button = Rect(int(area.x + pixels(left)), int(area.y + pixels(top)), int(pixels(width)), int(pixels(height)))
        face = (button.x + 5, button.y + 5)
        self.assertEqual(self.desktop.screenshot().pixel(*face), (255, 255, 255), "the button's released face")
        self.desktop.press(*button.centre)
        try:
            self.wait(lambda: self.desktop.screenshot().pixel(*face) == (0xC0, 0xC0, 0xC0), 5, "the pressed button face")
        except AssertionError:
            stacking = self.desktop.stacking()
            if stacking.index(board.window) > stacking.index(dialog):
                self.fail("the click on the disabled board brought the board over the lose dialog")
            raise
        self.desktop.release()
        self.wait(lambda: not self.desktop.windows(pid=self.game.pid, name="^You Lose!!!$"), 5, "the dialog to close")

        def fresh():
            shot = self.desktop.screenshot()
            return board.rows(shot) == [[EMPTY] * 4] * 10 and \
                all(board.label(shot, row).rgb == blank.rgb for row in range(10))

        self.wait(fresh, 5, "a fresh empty board after the dialog")
        board.click_piece(2)
        screen = self.wait(lambda: board.placed(0, 0), 5, "a piece on the fresh board")
        self.assertEqual(board.rows(screen), [[2, EMPTY, EMPTY, EMPTY]] + [[EMPTY] * 4] * 9,
                         "the new game takes its first piece in row 0, column 0, and only that")


if __name__ == "__main__":
    tarnwheel.executable()
    harness.main(time_limit=200)
