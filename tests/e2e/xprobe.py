# xprobe.py: a direct libX11 and XTEST connection for looks, clicks and close requests, without a process for each.
#
# The harness starts import or xdotool for every look and every click, which costs tens of milliseconds
# each: fine for a test, far too coarse for timing the game or for a storm of input. This connection makes
# the same requests (GetImage on the root, XTEST fake input, the window manager's close message) from
# inside the Python process through ctypes, so one look at a small rectangle takes a fraction of a
# millisecond. Like the harness, it knows nothing of the game.

import ctypes
import ctypes.util

from harness import Image

_Z_PIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as reading the pixels needs them.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def _library(name, fallback):
    return ctypes.CDLL(ctypes.util.find_library(name) or fallback)


_x11 = _library("X11", "libX11.so.6")
_xtst = _library("Xtst", "libXtst.so.6")
# Before any other Xlib call, so that connections may live in threads of their own.
_x11.XInitThreads()

_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.POINTER(_XImage)
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]


_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY_AND_REDIRECT = (1 << 19) | (1 << 20)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    # Xlib's XEvent is 24 longs whatever the kind.
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


class Connection:
    """One connection to a display; not for use from several threads at once."""

    def __init__(self, display):
        self._display = _x11.XOpenDisplay(display.encode())
        if not self._display:
            raise AssertionError(f"cannot open display {display} through libX11")
        self._root = _x11.XDefaultRootWindow(self._display)

    def close(self):
        if self._display:
            _x11.XCloseDisplay(self._display)
            self._display = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def grab(self, rect):
        """The screen inside rect as the server holds it now, as an RGB Image."""
        image = _x11.XGetImage(self._display, self._root, rect.x, rect.y, rect.width, rect.height,
                               _ALL_PLANES, _Z_PIXMAP)
        if not image:
            raise AssertionError(f"GetImage of {rect} failed")
        try:
            fields = image.contents
            if fields.bits_per_pixel != 32 or fields.byte_order != 0:
                raise AssertionError(f"GetImage gave {fields.bits_per_pixel} bits a pixel, byte order "
                                     f"{fields.byte_order}; only 32-bit little-endian is read")
            stride = fields.bytes_per_line
            raw = ctypes.string_at(fields.data, stride * rect.height)
        finally:
            _x11.XDestroyImage(image)
        if stride != rect.width * 4:
            raw = b"".join(raw[y * stride:y * stride + rect.width * 4] for y in range(rect.height))
        # Blue, green, red, pad in memory; slicing does the reordering at C speed.
        rgb = bytearray(rect.width * rect.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]
        return Image(rect.width, rect.height, rgb)

    def move(self, x, y):
        _xtst.XTestFakeMotionEvent(self._display, -1, int(x), int(y), 0)
        _x11.XSync(self._display, 0)

    def click(self, button=1):
        """Presses and releases a button where the pointer is; returns once the server has taken both."""
        _xtst.XTestFakeButtonEvent(self._display, button, 1, 0)
        _xtst.XTestFakeButtonEvent(self._display, button, 0, 0)
        _x11.XSync(self._display, 0)

    def request_close(self, window):
        """Asks the window manager to close window, as its close button and Alt+F4 do (_NET_CLOSE_WINDOW).
        The request names its window, so it cannot reach another one if that window has gone meanwhile."""
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = _x11.XInternAtom(self._display, b"_NET_CLOSE_WINDOW", 0)
        event.client.format = 32
        # No timestamp; the source is a direct user action.
        event.client.data[0], event.client.data[1] = 0, 2
        _x11.XSendEvent(self._display, self._root, 0, _SUBSTRUCTURE_NOTIFY_AND_REDIRECT, ctypes.byref(event))
        _x11.XSync(self._display, 0)
