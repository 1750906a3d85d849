# test_storm.py: a minute of seeded random clicks and keys over every window of the game, which must stay up and answer.
#
# Random input alone would never win a game and would take long to lose one, so the minute is played in
# scenes: a game played to its loss and one played to a win (a solver reads the row labels), each with
# random keys and clicks thrown in while every sound plays; then the lose dialog, the win box and the
# About box each get a storm of their own, the board held behind them; the rest of the minute storms
# whatever is open. The storm's own choices come from a fixed seed; the game's answers do not, as the game
# seeds itself from the clock, so the scenes' paths differ between runs while their mix stays the same.
#
# Never chosen, because each legitimately ends the program: File > Exit (no "E" key, which picks it on
# an open File menu, and no pointer over its item, so it is never highlighted for Return either), and a
# close request to the board while it takes input. Alt+F4 and close requests go out only once the game
# has handled all input before them and a dialog still holds the board, so they cannot meet the board
# freed by input still on its way. The pointer stays over the game's own client areas, off the window
# manager's frames, whose menus would otherwise take over the storm.

import collections
import itertools
import random
import time

import harness
import tarnwheel
import xprobe
from harness import Rect
from tarnwheel import EMPTY, pixels

SEED = 20240917
STORM_SECONDS = 60
ABOUT, LOSE, WIN = "About Tarnwheel", "You Lose!!!", "You Win!!!"
DIALOGS = (ABOUT, LOSE, WIN)

LETTERS = list("abcdfghijklmnopqrstuvwxyz")
KEYS = ["Return", "Escape", "space", "alt+f", "alt+h", "alt+o"] + LETTERS
# Keys that change nothing on the board, in the lose dialog or in the win box: the input thrown in while
# a game is played on purpose. Not F and H: once Alt or Escape has left the menu bar keyboard-active, as it
# does for a person, they open its menus.
NOISE_KEYS = [letter for letter in LETTERS if letter not in "fh"]
SOUND_SECONDS = 0.28
# Palette clicks wait their turn behind the sounds before them; beyond this much queued sound the storm
# aims elsewhere, so that the game's backlog stays short and the minute ends with the game answering.
MOST_QUEUED_SOUND = 0.9
FRAME_MARGIN = 8


def score(guess, answer):
    return (sum(colour in answer for colour in guess), sum(g == a for g, a in zip(guess, answer)))


def inside(rect, point, margin=0):
    return rect.x - margin <= point[0] < rect.x + rect.width + margin and \
        rect.y - margin <= point[1] < rect.y + rect.height + margin


class StormTest(tarnwheel.GameTestCase):
    def setUp(self):
        super().setUp()
        self.probe = xprobe.Connection(self.desktop.display)
        self.addCleanup(self.probe.close)

    # What is on screen ---------------------------------------------------------------------------------

    def scan(self):
        """The game's visible windows: {dialog title: window} and, under "menus", every other one but the board."""
        found = {"menus": []}
        for window in self.desktop.windows(pid=self.game.pid):
            if window == self.board.window:
                continue
            if window not in self.titles:
                title = self.desktop.run("xdotool", "getwindowname", str(window), check=False).strip()
                if not title:
                    continue
                self.titles[window] = title
            title = self.titles[window]
            if title not in DIALOGS:
                found["menus"].append(window)
            elif self.learn_frame(title, window):
                found[title] = window
        return found

    def learn_frame(self, title, window):
        """A dialog counts as open once its frame is known, so that the pointer can keep off the frame."""
        if title in self.frames:
            return True
        extents = self.desktop.frame_extents(window)
        if not extents:
            return False
        try:
            client = self.desktop.geometry(window)
        except AssertionError:  # It closed meanwhile.
            return False
        left, right, top, bottom = extents
        self.frames[title] = (Rect(client.x - left, client.y - top, client.width + left + right,
                                   client.height + top + bottom), client)
        return True

    def screen(self):
        return self.probe.grab(Rect(0, 0, harness.SCREEN_WIDTH, harness.SCREEN_HEIGHT))

    def hole_shows(self, row, column, colour):
        return self.board.hole(self.screen(), row, column) == colour

    def fresh(self):
        return self.board.rows(self.screen()) == [[EMPTY] * 4] * 10

    def halves(self, row):
        label = self.board.label(self.screen(), row)
        middle = label.width // 2
        return (label.crop(Rect(0, 0, middle, label.height)).rgb,
                label.crop(Rect(middle, 0, label.width - middle, label.height)).rgb)

    def main_thread_time(self):
        with open(f"/proc/{self.game.pid}/task/{self.game.pid}/schedstat") as file:
            return int(file.read().split()[0])

    def quiet(self, settle=0.15, timeout=15):
        """Returns once the game's main thread has not run for settle seconds: it has handled every input
        given so far and painted what that changed. A game that keeps running is busy or hung."""
        deadline = time.monotonic() + timeout
        last, since = self.main_thread_time(), time.monotonic()
        while time.monotonic() - since < settle:
            if time.monotonic() > deadline:
                raise AssertionError(f"the game's main thread kept running for {timeout} s: busy or hung")
            time.sleep(0.02)
            self.alive()
            now = self.main_thread_time()
            if now != last:
                last, since = now, time.monotonic()

    # Where the pointer may go ------------------------------------------------------------------------------

    def safe(self, point):
        """Over the board's client area or a dialog's, never near File > Exit nor on a window manager's frame."""
        if not inside(self.board.area, point) or inside(self.exit_item, point, margin=3):
            return False
        for frame, client in self.frames.values():
            if inside(frame, point, FRAME_MARGIN) and not inside(client, point, -FRAME_MARGIN):
                return False
        return True

    def uniform(self, rect):
        while True:
            point = (self.rng.randrange(rect.x, rect.x + rect.width), self.rng.randrange(rect.y, rect.y + rect.height))
            if self.safe(point):
                return point

    def on_palette(self, point):
        return any(abs(point[0] - x) <= tarnwheel.CELL // 2 and abs(point[1] - y) <= tarnwheel.CELL // 2
                   for x, y in self.board.pieces.values())

    def hot_spots(self, state):
        board = self.board
        spots = list(board.pieces.values()) + [self.rng.choice(row) for row in board.holes] + \
            [board.label_rect(self.rng.randrange(10)).centre, self.file_title, self.help_title]
        if state["menus"]:
            spots += [self.new_item, self.about_item]
        for title in DIALOGS:
            if title in state:
                _, client = self.frames[title]
                spots += [self.uniform(client) for _ in range(3)]
                if title == LOSE:
                    spots.append(self.dialog_point(client, tarnwheel.LOSE_BUTTON))
                elif title == ABOUT:
                    spots.append(self.dialog_point(client, tarnwheel.ABOUT_OK))
        return [spot for spot in spots if self.safe(spot)]

    @staticmethod
    def dialog_point(client, control):
        left, top, width, height = control
        return (int(client.x + pixels(left + width / 2)), int(client.y + pixels(top + height / 2)))

    # Input ---------------------------------------------------------------------------------------------------

    def click(self, point, button):
        if button == 1 and self.on_palette(point):
            self.queued_sound = max(self.queued_sound, time.monotonic()) + SOUND_SECONDS
        self.probe.move(*point)
        self.probe.click(button)
        self.counts["clicks"] += 1

    def key(self, key):
        self.desktop.key(key)
        self.counts["keys"] += 1

    def noise(self):
        """Input that changes nothing for the board, the lose dialog or the win box: letters, right clicks
        over the palette's band (which no dialog covers) and left clicks on the white ground beside it."""
        band = Rect(self.board.area.x, self.palette_band_top, self.board.area.width,
                    self.board.area.y + self.board.area.height - self.palette_band_top)
        roll = self.rng.random()
        if roll < 0.4:
            self.key(self.rng.choice(NOISE_KEYS))
        elif roll < 0.7:
            self.click(self.uniform(band), 3)
        else:
            ground = Rect(self.tray_right + 6, band.y, band.x + band.width - self.tray_right - 8, band.height)
            self.click(self.uniform(ground), 1)

    def refuse_close(self):
        """A close request for the board while a dialog holds it: the board and the dialog must both stay."""
        self.quiet()
        state = self.scan()
        held = [title for title in DIALOGS if title in state]
        if not held:
            return
        self.probe.request_close(self.board.window)
        self.counts[f"board close requests under {held[0]}"] += 1
        time.sleep(0.2)
        self.quiet()
        self.assertIn(self.board.window, self.desktop.windows(pid=self.game.pid),
                      f"a close request closed the board while the {held[0]} dialog held it")
        self.assertIn(held[0], self.scan(), f"a close request for the board closed the {held[0]} dialog")

    def close_dialog(self):
        """Alt+F4 on the dialog that has the focus, or a close request for any dialog."""
        self.quiet()
        state = self.scan()
        held = [state[title] for title in DIALOGS if title in state]
        if not held:
            return
        active = self.desktop.cardinals("root", "_NET_ACTIVE_WINDOW")[:1]
        if active and active[0] in held and self.rng.random() < 0.5:
            self.key("alt+F4")
            self.counts["Alt+F4 on a dialog"] += 1
        else:
            self.probe.request_close(self.rng.choice(held))
            self.counts["dialog close requests"] += 1

    def random_action(self, state):
        roll = self.rng.random()
        if roll < 0.15 and any(title in state for title in DIALOGS):
            (self.refuse_close if self.rng.random() < 0.4 else self.close_dialog)()
        elif roll < 0.4:
            self.key(self.rng.choice(KEYS))
        else:
            button = 1 if self.rng.random() < 0.7 else 3
            spots = self.hot_spots(state)
            for attempt in range(5):
                point = self.rng.choice(spots) if spots and self.rng.random() < 0.6 else self.uniform(self.board.area)
                if button != 1 or not self.on_palette(point) or \
                        self.queued_sound - time.monotonic() < MOST_QUEUED_SOUND:
                    break
            else:
                return
            self.click(point, button)

    def storm(self, seconds, until=None):
        """Random input over whatever is open, for seconds or until until(state) holds."""
        end = min(self.deadline, time.monotonic() + seconds)
        while time.monotonic() < end:
            self.alive()
            state = self.scan()
            if until and until(state):
                return
            for title in DIALOGS + ("menus",):
                if state.get(title):
                    self.stormed[title] += 1
            self.random_action(state)
            time.sleep(self.rng.uniform(0, 0.05))

    # Deliberate steps ---------------------------------------------------------------------------------------

    def settle_on_board(self):
        """Closes whatever menu or dialog is open, the way a person would, until only the board is left."""
        for attempt in range(20):
            self.quiet()
            state = self.scan()
            if state["menus"]:
                self.key("Escape")
            elif WIN in state or ABOUT in state:
                window = state.get(WIN) or state.get(ABOUT)
                self.desktop.activate(window)
                self.key("Return")
            elif LOSE in state:
                self.click(self.dialog_point(self.frames[LOSE][1], tarnwheel.LOSE_BUTTON), 1)
            else:
                return
            time.sleep(0.1)
        self.fail(f"the game kept a menu or dialog open: {self.scan()}")

    def choose_menu_item(self, *keys):
        self.settle_on_board()
        self.open_menu_item(self.board.window, *keys)
        self.quiet()

    def new_game(self):
        self.choose_menu_item("alt+f", "n")
        self.wait(self.fresh, 5, "a fresh board after File > New")

    def place(self, row, column, colour):
        """One palette click given on purpose, with noise while its sound plays, until its piece shows."""
        self.click(self.board.pieces[colour], 1)
        deadline = time.monotonic() + 10
        while not self.hole_shows(row, column, colour):
            if time.monotonic() > deadline:
                self.alive()
                raise AssertionError(f"the {tarnwheel.name(colour)} piece did not show in row {row}, column {column}")
            if self.rng.random() < 0.5:
                self.noise()
            time.sleep(self.rng.uniform(0, 0.03))

    def play_game(self, choose):
        """Plays one game on purpose from a fresh board; the lose dialog or the win box then gets its storm."""
        self.new_game()
        rows = []
        for row in range(10):
            guess = choose(rows)
            for column, colour in enumerate(guess):
                if time.monotonic() > self.deadline:
                    return
                self.place(row, column, colour)
            self.quiet()
            if WIN in self.scan():
                self.log(f"won in {row + 1} rows")
                self.refuse_close()
                self.storm(8, until=lambda state: WIN not in state)
                return
            rows.append((guess, self.halves(row)))
        self.wait(lambda: self.scan().get(LOSE), 10, "the lose dialog")
        self.learn(rows, self.answer())
        self.log("lost")
        self.refuse_close()
        self.storm(6, until=lambda state: LOSE not in state)

    def answer(self):
        _, client = self.frames[LOSE]
        holes = [(int(client.x + pixels(tarnwheel.LOSE_HOLES_LEFT + 375 * i)) + tarnwheel.CELL // 2,
                  int(client.y + pixels(tarnwheel.LOSE_HOLES_TOP)) + tarnwheel.CELL // 2) for i in range(4)]

        def shown():
            screen = self.screen()
            colours = [tarnwheel.cell(screen, point) for point in holes]
            return colours if all(colour in tarnwheel.COLOURS for colour in colours) else None

        return self.wait(shown, 5, "the answer in the lose dialog")

    def learn(self, rows, answer):
        """Once the answer is known, each label half's picture tells its count; a picture that stood for two
        counts would be a board that scored or showed its rows wrongly."""
        for row, (guess, halves) in enumerate(rows):
            for side, (value, picture) in enumerate(zip(score(guess, answer), halves)):
                known = self.counts_shown[side].setdefault(picture, value)
                self.assertEqual(known, value, f"row {row} ({guess} against {answer}) shows the "
                                               f"{('colour', 'position')[side]} count {value} as {known} looked before")

    def fits(self, answer, rows):
        """Whether answer could have given every row's label: each known picture its count, and unknown
        pictures counts of their own that no known picture stands for."""
        for side in (0, 1):
            known, seen = self.counts_shown[side], {}
            for guess, halves in rows:
                value, picture = score(guess, answer)[side], halves[side]
                if picture in known:
                    if known[picture] != value:
                        return False
                elif value in known.values():
                    return False
                if seen.setdefault(picture, value) != value:
                    return False
            if len(set(seen.values())) != len(seen):
                return False
        return True

    def solve(self, rows):
        candidates = [answer for answer in self.answers if self.fits(answer, rows)]
        if not candidates:
            self.fail(f"no answer fits the counts the labels showed for {[guess for guess, _ in rows]}")
        return list(self.rng.choice(candidates))

    def log(self, what):
        print(f"{time.monotonic() - self.deadline + STORM_SECONDS:5.1f} s: {what}")

    # The test ------------------------------------------------------------------------------------------------

    def learn_layout(self):
        """The menus' places (File > Exit to stay away from) and the About box's frame, learnt on purpose."""
        board = self.board
        for keys in (("alt+f",), ("alt+h",)):
            before = set(self.desktop.windows(pid=self.game.pid))
            self.open_menu_item(board.window, *keys)
            menu = self.desktop.geometry((set(self.desktop.windows(pid=self.game.pid)) - before).pop())
            self.key("Escape")
            self.wait(lambda: set(self.desktop.windows(pid=self.game.pid)) <= before, 5, "the menu to close")
            item = menu.height // (2 if keys[0] == "alt+f" else 1)
            if keys[0] == "alt+f":
                self.file_title = (menu.x + 8, board.area.y + board.menu_height // 2)
                self.new_item = (menu.x + menu.width // 2, menu.y + item // 2)
                self.exit_item = Rect(menu.x, menu.y + item, menu.width, menu.height - item)
            else:
                self.help_title = (menu.x + 8, board.area.y + board.menu_height // 2)
                self.about_item = (menu.x + menu.width // 2, menu.y + item // 2)
        self.choose_menu_item("alt+h", "a")
        self.wait(lambda: ABOUT in self.scan(), 5, "the About box")
        self.settle_on_board()
        tray = pixels(tarnwheel.TRAY_PIC[0] + 1575)
        self.tray_right = int(board.area.x + tray)
        self.palette_band_top = min(y for _, y in board.pieces.values()) - tarnwheel.CELL // 2 - 4
        blank = self.halves(0)
        self.counts_shown = ({blank[0]: 0}, {blank[1]: 0})

    def test_storm_of_clicks_and_keys(self):
        self.board = self.wait_for_board()
        self.rng = random.Random(SEED)
        # Storm steps taken while each dialog (or a menu) was open, and the input given.
        self.titles, self.frames, self.stormed = {}, {}, collections.Counter()
        self.counts = collections.Counter()
        self.queued_sound = 0.0
        self.answers = list(itertools.permutations(sorted(tarnwheel.COLOURS), 4))
        self.deadline = float("inf")
        self.learn_layout()

        began = time.monotonic()
        self.deadline = began + STORM_SECONDS
        while LOSE not in self.stormed and time.monotonic() < self.deadline:
            self.play_game(lambda rows: self.rng.sample(sorted(tarnwheel.COLOURS), 4))
        while WIN not in self.stormed and time.monotonic() < self.deadline:
            self.play_game(self.solve)
        about_end = min(self.deadline, time.monotonic() + 6)
        while time.monotonic() < about_end:
            self.choose_menu_item("alt+h", "a")
            self.wait(lambda: ABOUT in self.scan(), 5, "the About box")
            self.log("About box open")
            self.refuse_close()
            self.storm(about_end - time.monotonic(), until=lambda state: ABOUT not in state)
        self.log("storming whatever is open")
        self.storm(self.deadline - time.monotonic())
        print(f"storm of {time.monotonic() - began:.0f} s: {dict(self.counts)}; "
              f"steps with a dialog or menu open: {dict(self.stormed)}")
        self.assertTrue(set(DIALOGS) <= set(self.stormed),
                        f"the storm reached only {sorted(self.stormed)} of {list(DIALOGS)} within {STORM_SECONDS} s")

        # The game still answers: File > New empties a board that holds a piece, File > Exit ends it.
        self.settle_on_board()
        if self.fresh():
            self.place(0, 0, 1)
        self.new_game()
        self.settle_on_board()
        self.open_menu_item(self.board.window, "alt+f", "e")
        self.assertEqual(self.game.wait(10, "the game after File > Exit"), 0)


if __name__ == "__main__":
    tarnwheel.executable()
    harness.main(time_limit=240)
