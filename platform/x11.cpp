// x11.cpp: what the run time needs of X11 that the toolkit does not offer: taskbar hints, frame extents, flushing.
#include "platform/detail.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef TARNWHEEL_XCB
#include <xcb/xcb.h>
#endif

namespace forms::detail {

#ifdef TARNWHEEL_XCB
namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, length, name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

xcb_window_t rootOf(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::optional<FrameMargins> readFrameExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<FrameMargins> result;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        result = FrameMargins{int(v[0]), int(v[2]), int(v[1]), int(v[3])};
    }
    std::free(reply);
    return result;
}

} // namespace
#endif

void flushWindowSystem()
{
#ifdef TARNWHEEL_XCB
    if (xcb_connection_t* c = connection())
        xcb_flush(c);
#endif
}

void setSkipTaskbar(QWidget* window)
{
#ifdef TARNWHEEL_XCB
    xcb_connection_t* c = connection();
    if (!c)
        return;
    // The toolkit keeps what it finds in _NET_WM_STATE when it maps the window and
    // only adds its own states, so setting these before the first show sticks.
    const xcb_atom_t states[] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom(c, "_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(c);
#else
    (void)window;
#endif
}

void setWindowButtons(QWidget* window, bool resizable, bool minimize, bool maximize, bool close)
{
#ifdef TARNWHEEL_XCB
    xcb_connection_t* c = connection();
    if (!c)
        return;
    // The toolkit offers the resize function to every window and some window
    // managers then draw a maximise button: state exactly what the window can do.
    enum : std::uint32_t { Functions = 1, Decorations = 2 };
    enum : std::uint32_t { Resize = 2, Move = 4, Minimize = 8, Maximize = 16, Close = 32 };
    enum : std::uint32_t { Border = 2, ResizeHandle = 4, Title = 8, Menu = 16, MinimizeButton = 32, MaximizeButton = 64 };
    std::uint32_t functions = Move, decorations = Border | Title;
    if (resizable) {
        functions |= Resize;
        decorations |= ResizeHandle;
    }
    if (close) {
        functions |= Close;
        decorations |= Menu;
    }
    if (minimize) {
        functions |= Minimize;
        decorations |= MinimizeButton;
    }
    if (maximize) {
        functions |= Maximize;
        decorations |= MaximizeButton;
    }
    const std::uint32_t hints[5] = {Functions | Decorations, functions, decorations, 0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), motif, motif, 32, 5, hints);
    xcb_flush(c);
#else
    (void)window, (void)resizable, (void)minimize, (void)maximize, (void)close;
#endif
}

std::optional<FrameMargins> askFrameExtents(QWidget* window)
{
#ifdef TARNWHEEL_XCB
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    // Only ask a window manager that says it answers.
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, rootOf(c), supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool answers = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count && !answers; ++i)
            answers = atoms[i] == request;
    }
    std::free(reply);
    if (!answers)
        return std::nullopt;

    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = request;
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    // The window manager answers by setting a property; a short bounded wait
    // covers a busy one, and without an answer the model stays as it is.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto margins = readFrameExtents(c, id, extents))
            return margins;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
#else
    (void)window;
#endif
    return std::nullopt;
}

} // namespace forms::detail
