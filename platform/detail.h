// detail.h: the run time's private side: the Qt objects behind forms, controls and pictures.
#pragma once

#include "platform/forms.h"

#include <QBasicTimer>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace forms::detail {

struct PictureData {
    std::int32_t handle = 0;
    QPixmap pixmap;
};

inline int toPixels(float twips)
{
    return qRound(twips / TwipsPerPixel);
}

QColor toQColor(Color color);
QFont toQFont(const Font& font);

// Frame thickness in pixels around the client area, caption bar included and
// menu bar excluded.
struct FrameMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class FormWindow;

struct ControlImpl {
    QPointer<QWidget> widget;
    QWidget* childParent = nullptr; // where child controls go, for containers
    QPoint childOrigin;             // offset of the inside (within a border)
    Rect bounds;                    // as stored, for reading back exactly
    Form* form = nullptr;
    std::string text;               // a label's caption as given

    ~ControlImpl();
};

struct FormImpl {
    Form* form = nullptr;
    FormDesign design;
    QPointer<FormWindow> window;
    QWidget* client = nullptr;
    QMenuBar* menuBar = nullptr;
    ControlImpl clientImpl;

    float left = 0, top = 0;
    // A set outer size stays as set when the run time learns the window
    // manager's real frame; an unset one follows from the client size.
    std::optional<float> outerWidth, outerHeight;

    bool enabled = true;
    bool loaded = false;
    bool unloaded = false;
    bool shownOnce = false;
    bool minimized = false;
    void (*forget)(Form*) = nullptr;
    QPointer<FormWindow> owner; // the disabled form this one was shown over
    Picture icon;

    FrameMargins frame() const;
    bool canMinimize() const;
    int menuBarHeight() const;
    float clientWidthNow() const;
    float clientHeightNow() const;
    void applyGeometry();
    void raiseResize();
    void learnFrame();
};

// Whether input to this widget must be refused because its form is disabled
// or already unloaded.
bool inputBlocked(const QWidget* widget);

// Whether the run time's own event loop runs (it does not under a test's).
bool mainLoopRunning();

// Raises and activates a window where the window system supports it.
void bringToFront(QWidget* window);

// How many forms are loaded now; the program ends when this falls to 0.
int loadedFormCount();

// The X connection needs a flush for changes made outside the event loop's own
// path (a window icon set from a timer, a paint before a blocking call).
void flushWindowSystem();

// Keeps a window that is not yet shown out of the taskbar and the pager.
void setSkipTaskbar(QWidget* window);

// Tells the window manager exactly which functions and buttons a window has.
void setWindowButtons(QWidget* window, bool resizable, bool minimize, bool maximize, bool close);

// Asks the window manager which frame it would give this window, before it is
// shown; nullopt where there is no window manager that answers.
std::optional<FrameMargins> askFrameExtents(QWidget* window);
void learnFrameInAdvance(BorderStyle style, QWidget* window);

// Shows what a window holds before returning: waits (handling no input) until the
// window system has mapped it, then paints it synchronously.
void paintNow(QWidget* window);
// Whether paintNow is waiting for a window to be mapped.
bool showWaitRunning();

class FormWindow : public QWidget {
public:
    explicit FormWindow(FormImpl& form);
    FormImpl& formImpl() const { return *m_form; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void activatedWhileDisabled();
    FormImpl* m_form;
};

// Destroys a form when it is itself destroyed, by a deferred delete.
class FormReaper : public QObject {
public:
    explicit FormReaper(Form* form) : m_form(form) {}
    ~FormReaper() override { delete m_form; }

private:
    Form* m_form;
};

// The visible, disabled form that a form now being shown stands over, if any.
FormImpl* disabledFormBelow(const FormImpl& form);

struct TimerImpl : QObject {
    QBasicTimer timer;
    int interval = 0;
    bool enabled = false;
    bool inHandler = false;
    Timer* owner = nullptr;
    Form* form = nullptr;
    void sync();

protected:
    void timerEvent(QTimerEvent* event) override;
};

struct MenuImpl {
    QPointer<QMenu> menu;
    std::vector<QAction*> actions;
    Form* form = nullptr;
};

} // namespace forms::detail
