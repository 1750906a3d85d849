// controls.cpp: the controls that forms hold: images, picture boxes, labels, frames, buttons, timers, menus.
#include "platform/detail.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>

namespace forms {
namespace detail {
namespace {

// Backs each control with a Qt object and turns Qt events into calls of the control's handler
// members. Visual controls go through place, which parents the widget to the container's inner
// widget, shifts it by that container's childOrigin and keeps the bounds in twips, so that reading
// them back shows no pixel rounding. Timers and menus have their own impl structures. Clicks,
// ticks and menu choices are dropped once the form is unloaded, which matters because a handler
// may unload its own form.
std::unique_ptr<ControlImpl> place(Container& parent, QWidget* widget, Rect bounds)
{
    auto impl = std::make_unique<ControlImpl>();
    ControlImpl& inside = parent.containerImpl();
    widget->setParent(inside.childParent);
    widget->setGeometry(inside.childOrigin.x() + toPixels(bounds.left), inside.childOrigin.y() + toPixels(bounds.top),
                        toPixels(bounds.width), toPixels(bounds.height));
    widget->show();
    impl->widget = widget;
    impl->childParent = widget;
    impl->bounds = bounds;
    impl->form = &parent.form();
    return impl;
}

// The codes are single bits; a button outside these three gives 0, and its mouse handlers still
// run.
std::int16_t buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The held keys add up: Shift with Alt gives 1 + 4 = 5.
std::int16_t shiftCode(Qt::KeyboardModifiers modifiers)
{
    return static_cast<std::int16_t>((modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
                                     | (modifiers & Qt::AltModifier ? 4 : 0));
}

// An unloaded form can still be asked, since unloadForm only sets the flag and leaves the deletion
// to a deferred delete. A null form counts as gone.
bool formGone(const Form* form)
{
    return !form || form->formImpl().unloaded;
}

// Paints its picture itself, at the picture's own size and never greyed, and turns
// raw mouse input into MouseDown, MouseUp and Click.
class ImageWidget : public QWidget {
public:
    // This runs while the Image's base class is still being built, before its handlers exist, so
    // the owner may only be stored here, not used.
    explicit ImageWidget(Image& owner) : m_owner(owner) {}
    Picture picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!picture)
            return;
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture.data()->pixmap);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepting keeps the press from travelling on to the container's widget.
        event->accept();
        if (event->button() == Qt::LeftButton)
            m_leftPressed = true;
        raiseMouse(m_owner.onMouseDown, event);
    }

    // A double click's second press counts as a press of its own.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // A click needs a left press and a left release, both on the image. Dragging off before
        // letting go still raises MouseUp, but no Click.
        const bool click = event->button() == Qt::LeftButton && m_leftPressed && rect().contains(event->position().toPoint());
        if (event->button() == Qt::LeftButton)
            m_leftPressed = false;
        // MouseUp may unload the form, as the lose dialog's button does, so the form is checked
        // again before Click follows.
        Form* form = m_owner.impl().form;
        raiseMouse(m_owner.onMouseUp, event);
        if (click && !formGone(form) && m_owner.onClick)
            m_owner.onClick();
    }

private:
    void raiseMouse(const MouseHandler& handler, QMouseEvent* event)
    {
        if (!handler)
            return;
        // Qt reports pixels from the image's corner; handlers receive twips.
        const QPointF at = event->position();
        handler(buttonCode(event->button()), shiftCode(event->modifiers()), static_cast<float>(at.x()) * TwipsPerPixel,
                static_cast<float>(at.y()) * TwipsPerPixel);
    }

    Image& m_owner;
    bool m_leftPressed = false;
};

// Space, Enter and the access key all press it: the button that has the focus is
// the one that Enter presses, as players expect of a dialog's only button.
class ButtonWidget : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter is handled here because the constructor of CommandButton turns the default-button
        // behaviour off. Repeats from a key held down are excluded, so one long press does not
        // click again and again.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            event->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

QString captionText(const std::string& caption)
{
    // CR LF, the forms' line break, is a plain new line to the toolkit.
    return QString::fromStdString(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace
} // namespace detail

using detail::toPixels;

Control::Control(std::unique_ptr<detail::ControlImpl> impl) : m_impl(std::move(impl)) {}
// The ControlImpl destructor deletes the widget. Its QPointer is already null if Qt destroyed the
// widget first, so nothing is deleted twice.
Control::~Control() = default;

float Control::Left() const { return m_impl->bounds.left; }
float Control::Top() const { return m_impl->bounds.top; }
float Control::Width() const { return m_impl->bounds.width; }
float Control::Height() const { return m_impl->bounds.height; }
Form& ContainerControl::form() { return *m_impl->form; }

// Visibility is judged relative to the window, so a control on a form not yet shown still counts
// as visible unless it or a container within the form is hidden.
bool Control::Visible() const { return m_impl->widget && m_impl->widget->isVisibleTo(m_impl->widget->window()); }

// ---------------------------------------------------------------------------

Image::Image(Container& parent, Rect bounds, const std::string& picture)
    : Control(detail::place(parent, new detail::ImageWidget(*this), bounds))
{
    // Without a name, or with one that LoadPicture cannot find, the picture stays empty: its
    // handle is 0 and nothing is painted.
    if (!picture.empty())
        setPicture(LoadPicture(picture));
}

// The copy shares its PictureData with the original, so both report the same handle. AddSelection
// depends on this to recognise a colour already placed in the row.
Picture Image::Picture() const
{
    return static_cast<detail::ImageWidget*>(m_impl->widget.data())->picture;
}

void Image::setPicture(const forms::Picture& picture)
{
    auto* widget = static_cast<detail::ImageWidget*>(m_impl->widget.data());
    widget->picture = picture;
    // This only schedules a paint for the event loop; a caller that blocks before returning there
    // needs Refresh as well.
    widget->update();
}

// Paints at once and pushes the result to the window system, so a piece just placed is visible
// before a message box or other long work follows.
void Image::Refresh()
{
    if (m_impl->widget) {
        m_impl->widget->repaint();
        detail::flushWindowSystem();
    }
}

// ---------------------------------------------------------------------------

namespace {
// The box is returned without a parent; place gives it one, and with it an owner.
QFrame* makeSunkenBox(std::optional<Color> backColor)
{
    auto* box = new QFrame;
    // The thin sunken edge of a classic picture box: two pixels, dark outside.
    box->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    box->setLineWidth(2);
    // Without a back colour the box keeps the inherited background. With one, only the Window role
    // changes, and auto-fill is what makes Qt paint it.
    if (backColor) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, detail::toQColor(*backColor));
        box->setPalette(palette);
        box->setAutoFillBackground(true);
    }
    return box;
}
} // namespace

PictureBox::PictureBox(Container& parent, Rect bounds, std::optional<Color> backColor)
    : ContainerControl(detail::place(parent, makeSunkenBox(backColor), bounds))
{
    // This matches the two-pixel edge: a child at 0, 0 lands at pixel 2, 2, just inside the
    // border. It must be set before any child is placed, since place reads it once.
    m_impl->childOrigin = QPoint(2, 2);
}

// ---------------------------------------------------------------------------

Label::Label(Container& parent, Rect bounds, const std::string& caption, LabelStyle style)
    : Control(detail::place(parent, new QLabel, bounds))
{
    auto* label = static_cast<QLabel*>(m_impl->widget.data());
    // Plain text keeps Qt from reading markup in a caption.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    const Qt::Alignment horizontal = style.alignment == Align::Center ? Qt::AlignHCenter
                                     : style.alignment == Align::Right ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setFont(detail::toQFont(style.font));
    // A transparent label fills nothing, so its container's background shows through.
    label->setAutoFillBackground(!style.transparent);
    setCaption(caption);
}

std::string Label::Caption() const { return m_impl->text; }

// The caption is kept as given, so Caption returns the original CR LF although the widget holds
// plain new lines.
void Label::setCaption(const std::string& caption)
{
    m_impl->text = caption;
    static_cast<QLabel*>(m_impl->widget.data())->setText(detail::captionText(caption));
}

// ---------------------------------------------------------------------------

Frame::Frame(Container& parent, Rect bounds, const std::string& caption)
    : ContainerControl(detail::place(parent, new QGroupBox(QString::fromStdString(caption)), bounds))
{
}

// ---------------------------------------------------------------------------

CommandButton::CommandButton(Container& parent, Rect bounds, const std::string& caption)
    : Control(detail::place(parent, new detail::ButtonWidget(QString::fromStdString(caption)), bounds))
{
    auto* button = static_cast<QPushButton*>(m_impl->widget.data());
    button->setAutoDefault(false);
    button->setDefault(false);
    // onClick is looked up at each click, so a handler assigned after construction, or replaced
    // later, takes effect.
    QObject::connect(button, &QPushButton::clicked, [this] {
        if (!detail::formGone(m_impl->form) && onClick)
            onClick();
    });
}

void CommandButton::SetFocus()
{
    if (m_impl->widget)
        m_impl->widget->setFocus(Qt::OtherFocusReason);
}

bool CommandButton::hasFocus() const
{
    return m_impl->widget && m_impl->widget->hasFocus();
}

// ---------------------------------------------------------------------------

void detail::TimerImpl::sync()
{
    // An interval of 0 stops the ticks while Enabled still reads true. Starting a running timer
    // begins a full interval again, so even setting the same value delays the next tick.
    if (enabled && interval > 0)
        timer.start(interval, Qt::CoarseTimer, this);
    else
        timer.stop();
}

void detail::TimerImpl::timerEvent(QTimerEvent* event)
{
    // While Show waits for its window to be mapped, no handler of the program
    // runs; a tick that falls there is simply skipped, as a busy thread skips it.
    if (event->timerId() != timer.timerId() || inHandler || formGone(form) || showWaitRunning())
        return;
    // A handler can open a nested event loop, for example through a dialog. Ticks arriving
    // meanwhile are dropped rather than run inside the first one.
    inHandler = true;
    if (owner->onTimer)
        owner->onTimer();
    // This object still exists even if the handler unloaded the form, because the deletion waits
    // until control is back in the outer event loop.
    inHandler = false;
}

Timer::Timer(Form& owner, int interval, bool enabled) : m_impl(std::make_unique<detail::TimerImpl>())
{
    m_impl->owner = this;
    m_impl->form = &owner;
    m_impl->interval = interval;
    m_impl->enabled = enabled;
    // sync reads both the interval and the enabled flag, so it comes after they are set.
    m_impl->sync();
}

Timer::~Timer() = default;

bool Timer::Enabled() const { return m_impl->enabled; }

void Timer::setEnabled(bool enabled)
{
    m_impl->enabled = enabled;
    m_impl->sync();
}

int Timer::Interval() const { return m_impl->interval; }

void Timer::setInterval(int milliseconds)
{
    m_impl->interval = milliseconds;
    m_impl->sync();
}

// ---------------------------------------------------------------------------

MenuArray::MenuArray(Form& owner, const std::string& menuCaption, std::initializer_list<std::string> items)
    : m_impl(std::make_unique<detail::MenuImpl>())
{
    detail::FormImpl& form = owner.formImpl();
    // The first menu of a form creates the bar and later ones append to it, so construction order
    // is the order from left to right. The bar is kept non-native so that it lies inside the
    // window, where the form's height calculation counts it.
    if (!form.menuBar) {
        form.menuBar = new QMenuBar(form.window);
        form.menuBar->setNativeMenuBar(false);
        form.menuBar->show();
    }
    m_impl->form = &owner;
    m_impl->menu = form.menuBar->addMenu(QString::fromStdString(menuCaption));
    std::int16_t index = 0;
    for (const std::string& item : items) {
        QAction* action = m_impl->menu->addAction(QString::fromStdString(item));
        // Each connection captures its own index by value: with &New and &Exit, the handler gets 0
        // and 1. Using the menu as context ends the connections when the menu is deleted.
        QObject::connect(action, &QAction::triggered, m_impl->menu, [this, index] { trigger(index); });
        m_impl->actions.push_back(action);
        ++index;
    }
}

// The menu goes before this object does, since its connections hold a pointer to it. If the window
// has already taken the menu along, the pointer is null and the delete does nothing.
MenuArray::~MenuArray()
{
    delete m_impl->menu.data();
}

std::int16_t MenuArray::Count() const { return static_cast<std::int16_t>(m_impl->actions.size()); }

// Disabling a form leaves its widgets enabled in Qt, so the form's own flag has to be tested here
// before a choice reaches the handler.
void MenuArray::trigger(std::int16_t index)
{
    const detail::FormImpl& form = m_impl->form->formImpl();
    if (!form.enabled || form.unloaded || !onClick)
        return;
    onClick(index);
}

} // namespace forms
