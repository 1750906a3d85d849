// boardtest.h: what the board's and the start-up's tests share: a known answer, clicks, and closing the win box.
#pragma once

#include "board/form1.h"
#include "board/form2.h"
#include "board/gamestate.h"
#include "platform/forms.h"
#include "platform/qt_access.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace boardtest {

using Row = std::array<std::int16_t, 4>;

// The caption of a row that has not been scored, or a scored row's counts.
inline std::string rowCaption(int colours, int positions)
{
    return std::to_string(colours) + std::string(21, ' ') + std::to_string(positions);
}

// The generator values that make AIPicker draw these colours, in turn and then
// again from the start; it also counts how many values were taken.
struct DrawnColours {
    std::vector<std::int16_t> colours;
    std::size_t taken = 0;
};

inline std::shared_ptr<DrawnColours> drawColours(std::vector<std::int16_t> colours)
{
    auto drawn = std::make_shared<DrawnColours>(DrawnColours{std::move(colours)});
    forms::testing::setRandomSource([drawn] {
        const std::int16_t colour = drawn->colours[drawn->taken++ % drawn->colours.size()];
        return static_cast<float>(colour - 1) / 8.0f;
    });
    return drawn;
}

inline forms::Image& paletteImage(std::int16_t ColorID)
{
    Form1& board = Form1::instance();
    forms::Image* images[] = {&board.imgRed, &board.imgBlue, &board.imgYellow, &board.imgGreen,
                              &board.imgPurple, &board.imgLtBlue, &board.imgBlack, &board.imgWhite};
    return *images[ColorID - 1];
}

inline QPoint middleOf(const forms::Control& control)
{
    return forms::widgetOf(control)->rect().center();
}

inline void click(const forms::Control& control, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(forms::widgetOf(control), button, {}, middleOf(control));
}

inline void clickColours(const std::vector<std::int16_t>& colours)
{
    for (std::int16_t colour : colours)
        click(paletteImage(colour));
}

inline Row answer()
{
    return {gameState.Answer[0], gameState.Answer[1], gameState.Answer[2], gameState.Answer[3]};
}

inline std::int32_t holeHandle(int index)
{
    return Form1::instance().imgPlug(static_cast<std::int16_t>(index)).Picture().Handle();
}

inline bool boardIsEmpty()
{
    const std::int32_t empty = Form1::instance().imgSpare.Picture().Handle();
    for (int i = 0; i < 40; ++i)
        if (holeHandle(i) != empty)
            return false;
    for (std::int16_t r = 0; r < 10; ++r)
        if (Form1::instance().rowLabel(r).Caption() != rowCaption(0, 0))
            return false;
    return true;
}

// Counts the sounds that would have been played, without playing them.
struct SoundCounter {
    int plays = 0;
    SoundCounter()
    {
        forms::testing::setSoundRoutine([this](std::span<const std::byte> sound) {
            ++plays;
            return sound.size() > 0;
        });
    }
    ~SoundCounter() { forms::testing::setSoundRoutine(nullptr); }
};

// Closes each message box by its OK button once it is the active modal widget, as
// a user would, after letting the test look at the board behind it.
class MessageBoxCloser {
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    explicit MessageBoxCloser(std::function<void()> whileOpen = {}) : m_whileOpen(std::move(whileOpen))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen.push_back({box->windowTitle(), box->text(), box->icon()});
            if (m_whileOpen)
                m_whileOpen();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        m_poll.start(10);
    }

    std::vector<Seen> seen;

private:
    std::function<void()> m_whileOpen;
    QTimer m_poll;
};

enum class DialogClose { LeftButton, RightButton, ReleaseOutside, CloseBox };

// The rows of a data table over every way a player closes the lose dialog.
inline void addDialogCloseRows()
{
    QTest::addColumn<DialogClose>("how");
    QTest::newRow("button, left") << DialogClose::LeftButton;
    QTest::newRow("button, right") << DialogClose::RightButton;
    QTest::newRow("button, released outside") << DialogClose::ReleaseOutside;
    QTest::newRow("close box") << DialogClose::CloseBox;
}

// Closes the lose dialog once it is on screen, after an optional delay, the way
// the test asks; it looks at the board first.
class LoseDialogCloser {
public:
    LoseDialogCloser(DialogClose how, std::function<void()> whileOpen = {}, int delayMs = 0)
        : m_how(how), m_whileOpen(std::move(whileOpen)), m_delayMs(delayMs)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (m_armed || !Form2::isLoaded() || !Form2::instance().Visible())
                return;
            // A player sees the dialog only once it is on screen, when its Show has
            // returned; acting earlier would close it from inside that Show.
            QWindow* shown = forms::windowOf(Form2::instance())->windowHandle();
            if (!shown || !shown->isExposed())
                return;
            m_armed = true;
            ++dialogsSeen;
            if (m_whileOpen)
                m_whileOpen();
            QTimer::singleShot(std::max(m_delayMs, 50), Qt::PreciseTimer, [this] { close(); });
        });
        m_poll.start(5);
    }

    int dialogsSeen = 0;
    std::function<void()> beforeClose;

private:
    void close()
    {
        m_armed = false;
        if (!Form2::isLoaded())
            return;
        if (beforeClose)
            beforeClose();
        Form2& dialog = Form2::instance();
        QWidget* button = forms::widgetOf(dialog.imgButton);
        switch (m_how) {
        case DialogClose::LeftButton:
            QTest::mouseClick(button, Qt::LeftButton, {}, middleOf(dialog.imgButton));
            break;
        case DialogClose::RightButton:
            QTest::mouseClick(button, Qt::RightButton, {}, middleOf(dialog.imgButton));
            break;
        case DialogClose::ReleaseOutside:
            QTest::mousePress(button, Qt::LeftButton, {}, middleOf(dialog.imgButton));
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-40, 60));
            break;
        case DialogClose::CloseBox:
            forms::windowOf(dialog)->close();
            break;
        }
    }

    DialogClose m_how;
    std::function<void()> m_whileOpen;
    int m_delayMs;
    bool m_armed = false;
    QTimer m_poll;
};

// What every test leaves behind: no form loaded, none of them on screen, the
// seams back to the real routines.
inline void unloadEverything()
{
    Form2::Unload();
    Form1::Unload();
    QTest::qWait(1);
    forms::testing::setRandomSource(nullptr);
    forms::testing::setBeepRoutine(nullptr);
}

inline bool noWindowLeftOpen()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return false;
    return true;
}

} // namespace boardtest
