// tst_animation.cpp: the board's turning icon: switched by Resize events, four frames in turn, untouched by the game.
#include "tests/board/boardtest.h"

using namespace boardtest;

namespace {

// Pixels are compared because two pictures with the same image can have different handles. A null
// picture on either side gives false, and that test comes first because data() is dereferenced
// next.
bool samePixels(const forms::Picture& a, const forms::Picture& b)
{
    return a && b && a.data()->pixmap.toImage() == b.data()->pixmap.toImage();
}

// Minimising and restoring are the Resize events that a player can cause.
void minimise() { forms::windowOf(Form1::instance())->showMinimized(); }
void restore() { forms::windowOf(Form1::instance())->showNormal(); }

} // namespace

// Each test starts on a freshly loaded board whose timer handler is wrapped to log every tick.
// Tests change the window state, let the event loop run the timer, then compare the log with the
// handles of the imgIcon frames.
class TestAnimation : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        gameState = GameState{};
        m_sounds = std::make_unique<SoundCounter>();
        drawColours({1, 2, 3, 4});
        Form1::Load();
        Form1& board = Form1::instance();
        m_icons.clear();
        m_framesAfter.clear();
        m_afterTick = nullptr;
        // Each tick is logged as it ends: the icon that it showed and the next frame.
        board.Timer1.onTimer = [&board, tick = board.Timer1.onTimer, this] {
            // The closure took its copy of the handler before the assignment replaced it, so this
            // calls the board's own code. It runs first because both log entries describe the
            // state that it leaves.
            tick();
            m_icons.push_back(board.Icon().Handle());
            m_framesAfter.push_back(gameState.IconFrame);
            // The hook comes after the logging, so a hook that stops the timer still leaves its
            // own tick in the log.
            if (m_afterTick)
                m_afterTick();
        };
    }

    void cleanup()
    {
        unloadEverything();
        m_sounds.reset();
        QVERIFY(noWindowLeftOpen());
    }

    void resizeSwitchesTheAnimation()
    {
        Form1& board = Form1::instance();
        // The load gives two Resize events, the width set and the first showing:
        // the icon stands still while the board is in its normal state.
        QVERIFY(!board.Timer1.Enabled());
        minimise();
        QVERIFY(board.Timer1.Enabled());
        restore();
        QVERIFY(!board.Timer1.Enabled());
        QCOMPARE(board.Timer1.Interval(), 200);
    }

    void ticksShowTheFramesInTurn()
    {
        Form1& board = Form1::instance();
        const forms::Picture designIcon = board.Icon();
        QVERIFY(samePixels(designIcon, board.imgIcon(0).Picture()));
        minimise();
        QTRY_VERIFY(m_icons.size() >= 6);
        std::vector<std::int32_t> frames;
        for (int i : {0, 1, 2, 3, 0, 1})
            frames.push_back(board.imgIcon(std::int16_t(i)).Picture().Handle());
        // The wait ends at six ticks or more, so extra entries are cut off before the exact
        // comparison.
        m_icons.resize(6);
        m_framesAfter.resize(6);
        QCOMPARE(m_icons, frames);
        // After each shown frame the counter holds the next one: showing 0 leaves 1, and showing 3
        // wraps to 0.
        QCOMPARE(m_framesAfter, (std::vector<std::int16_t>{1, 2, 3, 0, 1, 2}));
    }

    void stoppedAfterFrameTwoGoesOnWithFrameThree()
    {
        Form1& board = Form1::instance();
        const std::int32_t frameTwo = board.imgIcon(2).Picture().Handle();
        // Restoring from inside the tick stops the timer right at frame 2. From a fresh start the
        // ticks show 0, 1 and 2, so the log holds three entries and IconFrame is 3.
        m_afterTick = [&] {
            if (board.Icon().Handle() == frameTwo && board.Timer1.Enabled())
                restore();
        };
        minimise();
        QTRY_VERIFY(!board.Timer1.Enabled());
        const std::size_t ticks = m_icons.size();
        // This wait gives a timer that was still running the time to add ticks, which the
        // unchanged count then rules out.
        QTest::qWait(500);
        QCOMPARE(m_icons.size(), ticks);
        QCOMPARE(board.Icon().Handle(), frameTwo);
        QCOMPARE(gameState.IconFrame, std::int16_t(3));

        // The hook is cleared so that it takes no part in the second run, which must go on with
        // frame 3 and wrap the counter to 0.
        m_afterTick = nullptr;
        minimise();
        QTRY_COMPARE(m_icons.size(), ticks + 1);
        QCOMPARE(board.Icon().Handle(), board.imgIcon(3).Picture().Handle());
        QCOMPARE(gameState.IconFrame, std::int16_t(0));
    }

    void gameLeavesTheAnimationAlone_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("running");
        for (const char* event : {"new game", "win", "loss"}) {
            QTest::addRow("%s, stopped", event) << QString::fromLatin1(event) << false;
            QTest::addRow("%s, running", event) << QString::fromLatin1(event) << true;
        }
    }

    void gameLeavesTheAnimationAlone()
    {
        QFETCH(QString, event);
        QFETCH(bool, running);
        Form1& board = Form1::instance();
        // Frame 2 differs from the starting value 0, so a game event that reset the counter would
        // show up.
        gameState.IconFrame = 2;
        if (running)
            minimise();
        const std::int32_t icon = board.Icon().Handle();

        if (event == QLatin1String("new game")) {
            board.mnuFileItem.trigger(0);
        } else if (event == QLatin1String("win")) {
            // The closer must exist before the winning click, since that click does not return
            // until the box is closed.
            MessageBoxCloser closer;
            clickColours({1, 2, 3, 4});
            QCOMPARE(closer.seen.size(), std::size_t(1));
        } else {
            LoseDialogCloser closer(DialogClose::LeftButton);
            for (int row = 0; row < 10; ++row)
                clickColours({2, 1, 4, 3});
            QCOMPARE(closer.dialogsSeen, 1);
        }
        QVERIFY(boardIsEmpty());
        QCOMPARE(board.Timer1.Enabled(), running);
        // A running timer may tick during the event, so the exact frame and icon can be compared
        // only when it is stopped.
        if (!running) {
            QCOMPARE(gameState.IconFrame, std::int16_t(2));
            QCOMPARE(board.Icon().Handle(), icon);
        }
    }

private:
    std::unique_ptr<SoundCounter> m_sounds;
    std::vector<std::int32_t> m_icons;
    std::vector<std::int16_t> m_framesAfter;
    std::function<void()> m_afterTick;
};

QTEST_MAIN(TestAnimation)
#include "tst_animation.moc"
