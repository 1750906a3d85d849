// forms.h: the forms run time, the one header that game code includes.
//
// Game code reads like an event-driven forms program: a class per window with its
// controls as members under their own names, event handlers as member functions,
// geometry in twips. Everything toolkit-specific lives behind this header; it
// includes no Qt.
//
// The whole contract, in one screen:
//   Run<StartForm>()            start the program; ends when the last form unloads
//   F::Load() / F::Unload()     make a form from its design and run Form_Load /
//                               run Form_Unload and destroy it (safe from inside
//                               the form's own handlers)
//   F::instance()               the one program-wide instance (loads it if needed)
//   Form: Show, Left/Top/Width/Height (whole window, twips), Enabled, Icon
//   controls: Image, PictureBox, Label, Frame, CommandButton, Timer, MenuArray,
//             ControlArray<T>
//   Picture                     a shared picture object with a handle
//   MsgBox, Beep, DoEvents, WaitForEvents, Randomize, Rnd, LoadResData,
//   Screen::Width/Height, Sleep, sndPlaySoundA
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace forms {

namespace detail {
struct FormImpl;
struct ControlImpl;
struct PictureData;
struct TimerImpl;
struct MenuImpl;
class FormWindow;
} // namespace detail

// Positions and sizes are single-precision twips, 15 to a logical pixel.
inline constexpr float TwipsPerPixel = 15.0f;

struct Rect {
    float left = 0, top = 0, width = 0, height = 0;
};

// 0xRRGGBB.
using Color = std::uint32_t;
inline constexpr Color White = 0xFFFFFF;

// ---------------------------------------------------------------------------
// Pictures

// A picture object. Copying a Picture shares the object, so two copies have the
// same Handle(); two objects never share a handle, even with equal pixels.
// A default-constructed Picture is "no picture" and has handle 0.
class Picture {
public:
    Picture() = default;
    std::int32_t Handle() const;
    int pixelWidth() const;
    int pixelHeight() const;
    explicit operator bool() const { return static_cast<bool>(m_data); }

    // For the run time and tests; game code never needs it.
    const detail::PictureData* data() const { return m_data.get(); }

private:
    friend Picture LoadPicture(const std::string&);
    std::shared_ptr<const detail::PictureData> m_data;
};

// Makes a new picture object from an embedded picture file ("hole.bmp",
// "icon0.ico", ...). Every call gives a distinct object, as every control of a
// stored design holds its own copy. An unknown name gives an empty Picture.
Picture LoadPicture(const std::string& name);

// ---------------------------------------------------------------------------
// Forms and controls

enum class BorderStyle { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3 };
enum class Align { Left, Center, Right };

struct Font {
    const char* face = nullptr; // nullptr: the run time's default face
    float points = 8.25f;
    bool bold = false;
    bool underline = false;
};

// The stored properties of a form. The position and size are those of the client
// area, the part inside border, caption bar and menu bar.
struct FormDesign {
    std::string caption;
    BorderStyle borderStyle = BorderStyle::Sizable;
    bool controlBox = true;
    bool minButton = true;
    bool maxButton = true;
    bool showInTaskbar = true;
    std::optional<Color> backColor; // unset: the platform's default window colour
    std::string icon;               // picture name; empty: no icon
    std::string picture;            // drawn unscaled from the client area's top left
    Rect client;
};

class Form;

// Something controls can be placed in: a form, a picture box or a frame.
// Child positions are relative to its inside (within any border).
class Container {
public:
    virtual ~Container() = default;
    virtual detail::ControlImpl& containerImpl() const = 0;
    virtual Form& form() = 0;
};

class Control {
public:
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control();

    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    bool Visible() const;

    // For the run time and tests.
    detail::ControlImpl& impl() const { return *m_impl; }

protected:
    explicit Control(std::unique_ptr<detail::ControlImpl> impl);
    std::unique_ptr<detail::ControlImpl> m_impl;
};

// Mouse arguments: Button 1 left, 2 right, 4 middle; Shift bits 1 shift, 2 ctrl,
// 4 alt; X and Y in twips within the control.
using MouseHandler = std::function<void(std::int16_t Button, std::int16_t Shift, float X, float Y)>;

// An image control: shows its picture at the picture's own pixel size from its
// top-left corner, unchanged also when its form is disabled.
class Image : public Control {
public:
    Image(Container& parent, Rect bounds, const std::string& picture = {});

    forms::Picture Picture() const;
    void setPicture(const forms::Picture& picture);
    // Repaints before returning, so the change is on screen at once.
    void Refresh();

    std::function<void()> onClick; // press and release of the left button over it
    MouseHandler onMouseDown;       // any button
    MouseHandler onMouseUp;         // any button, wherever the pointer is
};

// A control that holds other controls.
class ContainerControl : public Control, public Container {
public:
    detail::ControlImpl& containerImpl() const override { return *m_impl; }
    Form& form() override;

protected:
    using Control::Control;
};

// A picture box used as a container: the standard thin sunken border.
class PictureBox : public ContainerControl {
public:
    PictureBox(Container& parent, Rect bounds, std::optional<Color> backColor = {});
};

struct LabelStyle {
    Align alignment = Align::Left;
    bool transparent = false; // the container's background shows through
    Font font{};
};

// A label: no wrapping, no self-sizing; CR LF in a caption starts a new line.
class Label : public Control {
public:
    Label(Container& parent, Rect bounds, const std::string& caption, LabelStyle style = {});
    std::string Caption() const;
    void setCaption(const std::string& caption);
};

// A frame with a caption, also a container.
class Frame : public ContainerControl {
public:
    Frame(Container& parent, Rect bounds, const std::string& caption);
};

// A command button; "&" marks its access key. Space, Enter and its access key
// press it while it has the focus or its form is active.
class CommandButton : public Control {
public:
    CommandButton(Container& parent, Rect bounds, const std::string& caption);
    void SetFocus();
    bool hasFocus() const;
    std::function<void()> onClick;
};

// A timer: one onTimer call about every Interval ms while enabled, never nested.
class Timer {
public:
    Timer(Form& owner, int interval, bool enabled);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    bool Enabled() const;
    void setEnabled(bool enabled);
    int Interval() const;
    void setInterval(int milliseconds);

    std::function<void()> onTimer;

private:
    std::unique_ptr<detail::TimerImpl> m_impl;
};

// A top-level menu with its items, the items forming one indexed array
// ("&File" with "&New", "&Exit"). onClick gets the item's index.
class MenuArray {
public:
    MenuArray(Form& owner, const std::string& menuCaption, std::initializer_list<std::string> items);
    MenuArray(const MenuArray&) = delete;
    MenuArray& operator=(const MenuArray&) = delete;
    ~MenuArray();

    std::int16_t Count() const;
    std::function<void(std::int16_t Index)> onClick;

    // For the run time and tests: fires the item as a user's choice would.
    void trigger(std::int16_t index);
    detail::MenuImpl& impl() const { return *m_impl; }

private:
    std::unique_ptr<detail::MenuImpl> m_impl;
};

// Controls sharing one name, indexed from 0: imgPlug(CurRow * 4 + c).
template <class T>
class ControlArray {
public:
    // make(i) returns std::unique_ptr<T> for member i.
    template <class Make>
    ControlArray(std::int16_t count, Make make)
    {
        m_items.reserve(count);
        for (std::int16_t i = 0; i < count; ++i)
            m_items.push_back(make(i));
    }
    T& operator()(std::int16_t index) const { return *m_items.at(static_cast<std::size_t>(index)); }
    std::int16_t Count() const { return static_cast<std::int16_t>(m_items.size()); }
    std::int16_t UBound() const { return static_cast<std::int16_t>(m_items.size() - 1); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

// A window. Left, Top, Width and Height are those of the whole window (border,
// caption bar and menu bar included); a set takes effect at once and reads back
// exactly, also before the window is first shown; fractions and negative values pass.
class Form : public Container {
public:
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    ~Form() override;

    void Show(); // not modal; paints the window before it returns

    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    void setLeft(float twips);
    void setTop(float twips);
    void setWidth(float twips);
    void setHeight(float twips);

    // A disabled form stays on screen, unchanged, and takes no mouse, key, menu or
    // close-box input, also none that was queued before it was disabled.
    bool Enabled() const;
    void setEnabled(bool enabled);

    void setIcon(const Picture& picture);
    void setIcon(const Image& image) { setIcon(image.Picture()); }
    Picture Icon() const;

    std::string Caption() const;
    bool Visible() const;

    detail::ControlImpl& containerImpl() const override;
    Form& form() override { return *this; }
    detail::FormImpl& formImpl() const { return *m_impl; }

protected:
    explicit Form(const FormDesign& design);

    virtual void Form_Load() {}
    virtual void Form_Unload(std::int16_t& Cancel) { (void)Cancel; }
    virtual void Form_Resize() {}

private:
    friend struct detail::FormImpl;
    friend class detail::FormWindow;
    template <class F>
    friend class FormOf;

    // forget clears the program-wide instance the moment the form unloads, so a
    // new Load makes a fresh form even before the old one has been destroyed.
    static void loadForm(Form* form, void (*forget)(Form*));
    static void unloadForm(Form* form);
    void raiseLoad() { Form_Load(); }
    void raiseUnload(std::int16_t& cancel) { Form_Unload(cancel); }
    void raiseResize() { Form_Resize(); }

    std::unique_ptr<detail::FormImpl> m_impl;
};

// Base of every concrete form: class Form1 : public forms::FormOf<Form1>.
// It keeps the one program-wide instance.
template <class F>
class FormOf : public Form {
public:
    // Makes the form hidden from its design, runs Form_Load and returns after it.
    // Loading a form that is loaded already does nothing.
    static void Load()
    {
        if (s_instance)
            return;
        s_instance = new F();
        Form::loadForm(s_instance, &forget);
    }
    // Runs Form_Unload and, unless it cancels, hides the form and destroys it once
    // the handler now running has returned to the run time.
    static void Unload()
    {
        if (s_instance)
            Form::unloadForm(s_instance);
    }
    static bool isLoaded() { return s_instance != nullptr; }
    // The loaded instance; referring to a form that is not loaded loads it.
    static F& instance()
    {
        if (!s_instance)
            Load();
        return *s_instance;
    }

protected:
    explicit FormOf(const FormDesign& design) : Form(design) {}
    ~FormOf() override
    {
        if (s_instance == this)
            s_instance = nullptr;
    }

private:
    static void forget(Form* form)
    {
        if (s_instance == form)
            s_instance = nullptr;
    }
    static inline F* s_instance = nullptr;
};

// ---------------------------------------------------------------------------
// Program and system services

namespace detail {
int run(void (*loadStartForm)());
void initialize();
} // namespace detail

// Starts the run time with F as the start-up form. The command line is ignored.
// Returns the exit status once the last form has been unloaded.
template <class F>
int Run()
{
    return detail::run([] { F::Load(); });
}

// Screen size in twips.
namespace Screen {
float Width();
float Height();
} // namespace Screen

enum : std::int16_t { vbOKOnly = 0, vbQuestion = 32 };
// A modal message box: no window of the program takes input until it is closed.
// Returns the button chosen (1, OK).
std::int16_t MsgBox(const std::string& prompt, std::int16_t style, const std::string& title);

void Beep();

// Handles every pending event and returns.
void DoEvents();
// Blocks until at least one event arrives, then handles every pending one.
void WaitForEvents();

// Random numbers: Randomize seeds from the clock; Rnd gives 0 <= r < 1 in single
// precision, never 1.
void Randomize();
float Rnd();

// The bytes of an embedded resource by name and type, matched without regard to
// case; nullopt when there is no such resource.
std::optional<std::vector<std::byte>> LoadResData(const std::string& name, const std::string& type);

// Blocks the thread for the given time.
void Sleep(std::uint32_t milliseconds);

inline constexpr std::uint32_t SND_SYNC = 0x0000;
inline constexpr std::uint32_t SND_MEMORY = 0x0004;
// Plays a RIFF WAVE image held in memory and returns when the last sample has been
// played. Returns false at once when no audio device can be opened or the image
// cannot be decoded.
bool sndPlaySoundA(std::span<const std::byte> sound, std::uint32_t flags);

// ---------------------------------------------------------------------------
// Seams for tests. The game never calls these.
namespace testing {
// Replaces the random source (nullptr restores the clock-seeded one).
void setRandomSource(std::function<float()> next);
// Replaces the sound routine (nullptr restores the real one).
void setSoundRoutine(std::function<bool(std::span<const std::byte>)> play);
// Replaces the beep (nullptr restores the system's).
void setBeepRoutine(std::function<void()> beep);
} // namespace testing

} // namespace forms
