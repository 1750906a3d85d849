// services.cpp: the run time's start and end, input filtering, and its system services.
#include "platform/detail.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QPointer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#ifdef TARNWHEEL_XCB
#include <xcb/xcb.h>
#endif

namespace forms {
namespace detail {
namespace {

std::function<float()> g_randomSource;
std::function<void()> g_beep;

// Input that a disabled form must refuse. Close requests are refused by the
// form window itself; everything the user can do with mouse or keyboard is here.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// One place refuses input to disabled forms, for every control and menu: the
// check runs when the event is delivered, so input queued before the form was
// disabled is refused as well.
class InputGate : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isUserInput(event->type()) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // A menu popup belongs to the menu bar of the form that opened it.
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->parentWidget())
            widget = menu->parentWidget();
        return inputBlocked(widget);
    }
};

// The installed font families, asked once: every label of a form asks for its face.
bool installed(const QString& face)
{
    static const QStringList families = QFontDatabase::families();
    return families.contains(face, Qt::CaseInsensitive);
}

// The run time's default font: a narrow 8-point sans, close to the metrics that
// the forms' layouts were drawn for.
QString defaultFace()
{
    static const QString face = [] {
        for (const char* candidate : {"MS Sans Serif", "Liberation Sans Narrow", "Arial Narrow", "Nimbus Sans Narrow"})
            if (installed(QString::fromLatin1(candidate)))
                return QString::fromLatin1(candidate);
        return QString::fromLatin1("Sans Serif");
    }();
    return face;
}

bool g_initialized = false;
bool g_mainLoopRunning = false;

} // namespace

bool mainLoopRunning()
{
    return g_mainLoopRunning;
}

void bringToFront(QWidget* window)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    window->raise();
    window->activateWindow();
}

QFont toQFont(const Font& font)
{
    QString face = font.face ? QString::fromLatin1(font.face) : defaultFace();
    if (!installed(face))
        face = defaultFace();
    QFont qfont(face);
    // Points as the layouts mean them, at 96 pixels an inch whatever the screen says,
    // since the twips of the layouts are fixed at 15 a pixel too.
    qfont.setPixelSize(std::max(1, qRound(font.points * 96.0 / 72.0)));
    qfont.setBold(font.bold);
    qfont.setUnderline(font.underline);
    return qfont;
}

namespace {

// The offscreen platform, which the tests use, says at every sized or raised
// window that it cannot do what no test needs of it; keep the rest of the log.
void quietenOffscreenPlatform()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return;
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (previous)
            previous(type, context, message);
    });
}

} // namespace

void initialize()
{
    if (g_initialized || !qApp)
        return;
    g_initialized = true;
    quietenOffscreenPlatform();
    qApp->installEventFilter(new InputGate(qApp));
    QApplication::setFont(toQFont(Font{}));
    QApplication::setQuitOnLastWindowClosed(false);
}

namespace {
int g_showWaits = 0;
} // namespace

bool showWaitRunning()
{
    return g_showWaits > 0;
}

void paintNow(QWidget* window)
{
    QPointer<QWidget> guard(window);
    QPointer<QWindow> handle = window->windowHandle();
    if (handle && !handle->isExposed()) {
        // Wait for the window system to map the window, handling no input
        // meanwhile; give up after a second rather than hang on a slow server.
        // A close request can still arrive here, so the window may go.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!handle || !guard || handle->isExposed() || !guard->isVisible())
                loop.quit();
        });
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        poll.start(2);
        ++g_showWaits;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        --g_showWaits;
    }
    if (guard && guard->isVisible()) {
        guard->repaint();
        flushWindowSystem();
    }
}

namespace {

// Without a display the toolkit would abort with a core dump; say what is
// missing instead.
bool displayAvailable()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
#ifdef TARNWHEEL_XCB
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool ok = connection && !xcb_connection_has_error(connection);
    if (connection)
        xcb_disconnect(connection);
    return ok;
#else
    return true;
#endif
}

} // namespace

int run(void (*loadStartForm)())
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "Tarnwheel: no display found (DISPLAY is unset or unreachable); "
                             "run it in a desktop session, or under xvfb-run.\n");
        return 1;
    }
    // Widgets never use OpenGL; loading a software GL stack under Xvfb costs
    // tens of megabytes and milliseconds at start.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The command line is the program's own business and it has none: the
    // toolkit gets only the program's name.
    static char name[] = "Tarnwheel";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwheel"));
    initialize();
    loadStartForm();
    if (loadedFormCount() == 0)
        return 0;
    g_mainLoopRunning = true;
    const int status = app.exec();
    g_mainLoopRunning = false;
    return status;
}

} // namespace detail

// ---------------------------------------------------------------------------

float Screen::Width()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() * TwipsPerPixel : 0.0f;
}

float Screen::Height()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() * TwipsPerPixel : 0.0f;
}

std::int16_t MsgBox(const std::string& prompt, std::int16_t style, const std::string& title)
{
    detail::initialize();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (style & 0x70) {
    case 16: icon = QMessageBox::Critical; break;
    case 32: icon = QMessageBox::Question; break;
    case 48: icon = QMessageBox::Warning; break;
    case 64: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(prompt), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return 1; // OK
}

void Beep()
{
    if (detail::g_beep)
        detail::g_beep();
    else
        QApplication::beep();
}

void DoEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

namespace {
std::mt19937& generator()
{
    static std::mt19937 engine{static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    return engine;
}
} // namespace

void Randomize()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    generator().seed(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

float Rnd()
{
    if (detail::g_randomSource)
        return detail::g_randomSource();
    // 24 random bits make exactly the singles k / 2^24: evenly spread, and never
    // rounded up to 1 as a float made from more bits could be.
    return static_cast<float>(generator()() >> 8) * (1.0f / 16777216.0f);
}

std::optional<std::vector<std::byte>> LoadResData(const std::string& name, const std::string& type)
{
    const QString path = QStringLiteral(":/%1/%2").arg(QString::fromStdString(type).toUpper(),
                                                       QString::fromStdString(name).toUpper());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    std::vector<std::byte> data(static_cast<std::size_t>(bytes.size()));
    std::memcpy(data.data(), bytes.constData(), data.size());
    return data;
}

void Sleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace testing {
void setRandomSource(std::function<float()> next) { detail::g_randomSource = std::move(next); }
void setBeepRoutine(std::function<void()> beep) { detail::g_beep = std::move(beep); }
} // namespace testing

} // namespace forms
