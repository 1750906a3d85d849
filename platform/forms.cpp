// forms.cpp: forms: loading and unloading, whole-window geometry, enabled state, icons, pictures.
#include "platform/detail.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <atomic>

namespace forms {
namespace detail {

namespace {

int g_loadedForms = 0;

// The frame that a window of each border style gets, in pixels. Until the window
// manager has told us its real frame, a window is assumed to get a 3-pixel border
// and a 19-pixel caption bar, as a classic desktop draws them; what the window
// manager says replaces the guess, so that whole-window sizes and centring come
// out right on the desktop at hand.
FrameMargins g_frames[4] = {
    {0, 0, 0, 0},   // None
    {3, 22, 3, 3},  // FixedSingle
    {4, 23, 4, 4},  // Sizable
    {3, 22, 3, 3},  // FixedDialog
};

FrameMargins& frameFor(BorderStyle style)
{
    return g_frames[static_cast<int>(style)];
}

} // namespace

// The first window of each bordered style asks the window manager for its frame
// before anything reads a whole-window size, so that the first centring is right.
void learnFrameInAdvance(BorderStyle style, QWidget* window)
{
    static bool asked[4] = {};
    if (style == BorderStyle::None || asked[static_cast<int>(style)])
        return;
    asked[static_cast<int>(style)] = true;
    if (const auto margins = askFrameExtents(window))
        frameFor(style) = *margins;
}

QColor toQColor(Color color)
{
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

ControlImpl::~ControlImpl()
{
    delete widget.data();
}

FrameMargins FormImpl::frame() const
{
    return frameFor(design.borderStyle);
}

int FormImpl::menuBarHeight() const
{
    return menuBar ? menuBar->sizeHint().height() : 0;
}

bool FormImpl::canMinimize() const
{
    return design.controlBox && design.minButton && (design.borderStyle == BorderStyle::FixedSingle
                                                     || design.borderStyle == BorderStyle::Sizable);
}

float FormImpl::clientWidthNow() const
{
    if (!outerWidth)
        return design.client.width;
    const FrameMargins f = frame();
    return *outerWidth - (f.left + f.right) * TwipsPerPixel;
}

float FormImpl::clientHeightNow() const
{
    if (!outerHeight)
        return design.client.height;
    const FrameMargins f = frame();
    return *outerHeight - (f.top + f.bottom + menuBarHeight()) * TwipsPerPixel;
}

void FormImpl::applyGeometry()
{
    if (!window)
        return;
    const int width = std::max(1, toPixels(clientWidthNow()));
    const int clientPixels = std::max(1, toPixels(clientHeightNow()));
    const int bar = menuBarHeight();
    if (menuBar)
        menuBar->setGeometry(0, 0, width, bar);
    client->setGeometry(0, bar, width, clientPixels);
    if (design.borderStyle == BorderStyle::Sizable)
        window->resize(width, bar + clientPixels);
    else
        window->setFixedSize(width, bar + clientPixels);
    // Left and Top are the frame's corner; the native window is placed by its
    // inside, which the frame's left border and caption bar push in.
    const FrameMargins f = frame();
    window->move(toPixels(left) + f.left, toPixels(top) + f.top);
}

void FormImpl::raiseResize()
{
    if (loaded && !unloaded)
        form->raiseResize();
}

void FormImpl::learnFrame()
{
    if (!window || !window->windowHandle() || design.borderStyle == BorderStyle::None)
        return;
    // The offscreen platform invents a thin frame of its own that no window
    // manager draws; the model stays the better guess there.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    const QMargins m = window->windowHandle()->frameMargins();
    // No frame at all means no window manager (or the offscreen platform): keep
    // the model rather than pretend that bordered windows have no border.
    if (m.isNull())
        return;
    FrameMargins& known = frameFor(design.borderStyle);
    const FrameMargins real{m.left(), m.top(), m.right(), m.bottom()};
    if (known.left == real.left && known.top == real.top && known.right == real.right
        && known.bottom == real.bottom)
        return;
    known = real;
    if (design.borderStyle == BorderStyle::FixedSingle || design.borderStyle == BorderStyle::FixedDialog) {
        // Fixed windows of both kinds get the same frame from most window managers.
        frameFor(BorderStyle::FixedSingle) = real;
        frameFor(BorderStyle::FixedDialog) = real;
    }
    applyGeometry();
}

int loadedFormCount()
{
    return g_loadedForms;
}

namespace {
std::vector<FormImpl*> g_forms; // every form that exists, in the order made
} // namespace

FormImpl* disabledFormBelow(const FormImpl& form)
{
    for (auto it = g_forms.rbegin(); it != g_forms.rend(); ++it) {
        FormImpl* other = *it;
        if (other != &form && !other->enabled && !other->unloaded && other->window && other->window->isVisible())
            return other;
    }
    return nullptr;
}

void FormWindow::activatedWhileDisabled()
{
    // Like a dialog's owner on a classic desktop: activating a disabled form
    // hands the activation to the form that stands over it.
    for (auto it = g_forms.rbegin(); it != g_forms.rend(); ++it) {
        FormImpl* other = *it;
        if (other->owner == m_form->window && !other->unloaded && other->window && other->window->isVisible()) {
            bringToFront(other->window);
            return;
        }
    }
}

bool inputBlocked(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* form = dynamic_cast<const FormWindow*>(w))
            return !form->formImpl().enabled || form->formImpl().unloaded;
    }
    return false;
}

FormWindow::FormWindow(FormImpl& form) : m_form(&form) {}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // The run time decides what closing means: the form unloads (and is hidden
    // there), unless it is disabled or its Unload handler cancels.
    event->ignore();
    if (m_form->unloaded || !m_form->enabled)
        return;
    Form::unloadForm(m_form->form);
}

void FormWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_form->enabled) {
        activatedWhileDisabled();
        return;
    }
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool minimized = isMinimized();
    // Some window managers minimise any window, whatever its hints say, and take a
    // dialog's owner down with it. A form without a minimise button, or a disabled
    // one (whose buttons take no clicks), comes straight back.
    if (minimized && (!m_form->canMinimize() || !m_form->enabled)) {
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                showNormal();
        });
        return;
    }
    if (minimized == m_form->minimized)
        return;
    m_form->minimized = minimized;
    m_form->raiseResize();
}

void FormWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    m_form->learnFrame();
}

void FormWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_form->learnFrame();
}

} // namespace detail

using detail::FormImpl;
using detail::toPixels;

// ---------------------------------------------------------------------------
// Pictures

std::int32_t Picture::Handle() const
{
    return m_data ? m_data->handle : 0;
}

int Picture::pixelWidth() const
{
    return m_data ? m_data->pixmap.width() : 0;
}

int Picture::pixelHeight() const
{
    return m_data ? m_data->pixmap.height() : 0;
}

Picture LoadPicture(const std::string& name)
{
    detail::initialize();
    // The pixels of a file are decoded once; each call still makes an object of
    // its own, with a handle of its own.
    static QHash<QString, QPixmap> decoded;
    static std::atomic<std::int32_t> nextHandle{1};
    const QString key = QString::fromStdString(name);
    auto it = decoded.find(key);
    if (it == decoded.end()) {
        QPixmap pixmap(QStringLiteral(":/pictures/") + key);
        if (pixmap.isNull())
            return {};
        it = decoded.insert(key, pixmap);
    }
    auto data = std::make_shared<detail::PictureData>();
    data->handle = nextHandle++;
    data->pixmap = *it;
    Picture picture;
    picture.m_data = std::move(data);
    return picture;
}

// ---------------------------------------------------------------------------
// Forms

Form::Form(const FormDesign& design) : m_impl(std::make_unique<FormImpl>())
{
    detail::initialize();
    FormImpl& d = *m_impl;
    d.form = this;
    d.design = design;
    detail::g_forms.push_back(&d);

    Qt::WindowFlags flags = Qt::Window;
    switch (design.borderStyle) {
    case BorderStyle::None:
        flags |= Qt::FramelessWindowHint;
        break;
    case BorderStyle::FixedSingle:
    case BorderStyle::Sizable:
    case BorderStyle::FixedDialog:
        // Asking for the exact buttons keeps the window manager from adding a
        // maximise button to a window that cannot be maximised.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (design.controlBox)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (d.canMinimize())
            flags |= Qt::WindowMinimizeButtonHint;
        if (design.controlBox && design.maxButton && design.borderStyle == BorderStyle::Sizable)
            flags |= Qt::WindowMaximizeButtonHint;
        break;
    }
    if (!design.showInTaskbar)
        flags |= design.borderStyle == BorderStyle::None ? Qt::SplashScreen : Qt::Dialog;

    d.window = new detail::FormWindow(d);
    d.window->setWindowFlags(flags);
    d.window->setAttribute(Qt::WA_QuitOnClose, false);
    d.window->setWindowTitle(QString::fromStdString(design.caption));
    // The window system learns at creation whether the window can be resized
    // (and with it, maximised): fix the size before the native window exists.
    if (design.borderStyle != BorderStyle::Sizable)
        d.window->setFixedSize(std::max(1, toPixels(design.client.width)), std::max(1, toPixels(design.client.height)));
    d.window->winId(); // the native window exists from here on, shown or not
    if (design.borderStyle != BorderStyle::None)
        detail::setWindowButtons(d.window, design.borderStyle == BorderStyle::Sizable,
                                 (flags & Qt::WindowMinimizeButtonHint) != 0, (flags & Qt::WindowMaximizeButtonHint) != 0,
                                 design.controlBox);
    if (!design.showInTaskbar)
        detail::setSkipTaskbar(d.window);
    detail::learnFrameInAdvance(design.borderStyle, d.window);
    d.client = new QWidget(d.window);
    d.client->setObjectName(QStringLiteral("client"));
    if (design.backColor) {
        QPalette palette = d.client->palette();
        palette.setColor(QPalette::Window, detail::toQColor(*design.backColor));
        d.client->setPalette(palette);
        d.client->setAutoFillBackground(true);
    }
    d.clientImpl.childParent = d.client;
    d.clientImpl.form = this;

    if (!design.picture.empty()) {
        // The form's own picture is a label behind every control, shown unscaled
        // from the top-left corner; what it leaves uncovered shows the back colour.
        auto* picture = new QLabel(d.client);
        picture->setPixmap(LoadPicture(design.picture).data()->pixmap);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        picture->setGeometry(0, 0, 4096, 4096);
        picture->lower();
    }
    if (!design.icon.empty())
        setIcon(LoadPicture(design.icon));
    d.left = design.client.left - d.frame().left * TwipsPerPixel;
    d.top = design.client.top - d.frame().top * TwipsPerPixel;
}

Form::~Form()
{
    std::erase(detail::g_forms, m_impl.get());
    // Controls, timers and menus are members of the concrete form and have gone
    // already; the window takes whatever remains with it.
    delete m_impl->window.data();
}

void Form::loadForm(Form* form, void (*forget)(Form*))
{
    FormImpl& d = *form->m_impl;
    d.forget = forget;
    d.loaded = true;
    ++detail::g_loadedForms;
    d.applyGeometry();
    form->raiseLoad();
}

void Form::unloadForm(Form* form)
{
    FormImpl& d = *form->m_impl;
    if (d.unloaded)
        return;
    std::int16_t cancel = 0;
    form->raiseUnload(cancel);
    if (cancel || d.unloaded)
        return;
    d.unloaded = true;
    if (d.forget)
        d.forget(form);
    if (d.window)
        d.window->hide();
    // As a closing dialog gives the activation back to its owner, so the form it
    // stood over takes the keyboard again without a click.
    if (d.owner && d.owner->isVisible())
        detail::bringToFront(d.owner);
    // The form may be unloading itself from inside one of its own handlers, which
    // still has to return through the form's members: destroy it afterwards. A
    // deferred delete, unlike a zero timer, waits until control is back in the
    // event loop that was running, not in some loop nested inside the handler.
    (new detail::FormReaper(form))->deleteLater();
    if (--detail::g_loadedForms == 0 && detail::mainLoopRunning())
        QCoreApplication::exit(0);
}

void Form::Show()
{
    FormImpl& d = *m_impl;
    if (!d.window || d.unloaded)
        return;
    if (d.window->isVisible()) {
        detail::bringToFront(d.window);
        return;
    }
    d.applyGeometry();
    // A form shown over a form that it has disabled stays above it, as a dialog
    // stays above its owner, wherever the player clicks.
    if (detail::FormImpl* below = detail::disabledFormBelow(d); below && !d.owner) {
        d.owner = below->window;
        d.window->windowHandle()->setTransientParent(below->window->windowHandle());
    }
    d.window->show();
    detail::bringToFront(d.window);
    if (!d.shownOnce) {
        d.shownOnce = true;
        d.raiseResize();
    }
    detail::paintNow(d.window);
}

float Form::Left() const { return m_impl->left; }
float Form::Top() const { return m_impl->top; }

float Form::Width() const
{
    const FormImpl& d = *m_impl;
    if (d.outerWidth)
        return *d.outerWidth;
    const auto f = d.frame();
    return d.design.client.width + (f.left + f.right) * TwipsPerPixel;
}

float Form::Height() const
{
    const FormImpl& d = *m_impl;
    if (d.outerHeight)
        return *d.outerHeight;
    const auto f = d.frame();
    return d.design.client.height + (f.top + f.bottom + d.menuBarHeight()) * TwipsPerPixel;
}

void Form::setLeft(float twips)
{
    m_impl->left = twips;
    m_impl->applyGeometry();
}

void Form::setTop(float twips)
{
    m_impl->top = twips;
    m_impl->applyGeometry();
}

void Form::setWidth(float twips)
{
    const bool changed = twips != Width();
    m_impl->outerWidth = twips;
    m_impl->applyGeometry();
    if (changed)
        m_impl->raiseResize();
}

void Form::setHeight(float twips)
{
    const bool changed = twips != Height();
    m_impl->outerHeight = twips;
    m_impl->applyGeometry();
    if (changed)
        m_impl->raiseResize();
}

bool Form::Enabled() const { return m_impl->enabled; }

void Form::setEnabled(bool enabled)
{
    // The window's widgets stay enabled so that they keep their look; input is
    // refused where it arrives (see the run time's event filter).
    m_impl->enabled = enabled;
    if (!enabled && m_impl->menuBar)
        for (QMenu* menu : m_impl->menuBar->findChildren<QMenu*>())
            menu->close();
}

void Form::setIcon(const Picture& picture)
{
    FormImpl& d = *m_impl;
    d.icon = picture;
    if (d.window) {
        d.window->setWindowIcon(picture ? QIcon(picture.data()->pixmap) : QIcon());
        detail::flushWindowSystem();
    }
}

Picture Form::Icon() const { return m_impl->icon; }

std::string Form::Caption() const { return m_impl->design.caption; }

bool Form::Visible() const { return m_impl->window && m_impl->window->isVisible(); }

detail::ControlImpl& Form::containerImpl() const { return m_impl->clientImpl; }

} // namespace forms
