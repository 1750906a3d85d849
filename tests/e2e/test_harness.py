# test_harness.py: proves the end-to-end desktop on plain X programs, so a harness fault never reads as a game fault.

import harness
from harness import poll


class DesktopTest(harness.DesktopTestCase):
    def start_message(self, *options):
        program = self.desktop.start(["xmessage", "-geometry", "+100+120", "-bg", "blue", "-fg", "white",
                                      *options, "e2e stand-in"], name="xmessage")
        window = poll(lambda: self.desktop.windows(window_class="Xmessage"), 10, "the xmessage window")[0]
        return program, window

    def test_window_is_seen_framed_and_clicked(self):
        program, window = self.start_message()
        frame = self.desktop.frame(window)
        area = self.desktop.geometry(window)
        left, right, top, bottom = self.desktop.frame_extents(window)
        self.assertGreater(top, 0, "openbox should give a plain window a title bar")
        self.assertEqual((frame.x, frame.y), (100, 120), "a program-placed frame stands where it asked")
        self.assertEqual((area.x, area.y), (100 + left, 120 + top))

        screen = self.desktop.screenshot()
        self.assertEqual((screen.width, screen.height), (harness.SCREEN_WIDTH, harness.SCREEN_HEIGHT))
        self.assertEqual(screen.pixel(area.x + 2, area.y + 2), (0, 0, 255), "the window's own blue ground")
        self.assertEqual(screen.pixel(1000, 700), (0, 0, 0), "the bare root is black")
        self.assertEqual(self.desktop.text_property(window, "WM_CLASS"), 'xmessage", "Xmessage')
        self.assertIn("_NET_WM_ACTION_MAXIMIZE_HORZ", self.desktop.atoms(window, "_NET_WM_ALLOWED_ACTIONS"))
        self.assertEqual(self.desktop.size_hints(window).get("location"), (100, 120))

        # The one button sits at the bottom left; a real click on it ends xmessage with its value, 0.
        self.desktop.click(area.x + 12, area.y + area.height - 10)
        self.assertEqual(program.wait(5, "xmessage after a click on its button"), 0)
        poll(lambda: not self.desktop.windows(window_class="Xmessage"), 5, "the xmessage window to go")

    def test_minimise_restore_and_keys(self):
        program, window = self.start_message("-default", "okay")
        self.desktop.minimise(window)
        poll(lambda: "_NET_WM_STATE_HIDDEN" in self.desktop.atoms(window, "_NET_WM_STATE"), 5, "minimised state")
        self.desktop.activate(window)
        poll(lambda: "_NET_WM_STATE_HIDDEN" not in self.desktop.atoms(window, "_NET_WM_STATE"), 5, "restored state")
        self.desktop.key("Return")
        self.assertEqual(program.wait(5, "xmessage after Return"), 0)

    def test_desktops_stand_apart(self):
        other = harness.Desktop(self.workdir + "/other")
        self.addCleanup(other.close)
        self.assertNotEqual(other.display, self.desktop.display)
        self.assertEqual(other.windows(window_class="Xmessage"), [])


if __name__ == "__main__":
    harness.main(time_limit=60)
