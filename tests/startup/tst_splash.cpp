// tst_splash.cpp: the program's start: the centred splash, its three-second pause, and the hand-over to the board.
#include "startup/splash.h"
#include "tests/board/boardtest.h"

#include <QElapsedTimer>

#include <cmath>

using namespace boardtest;

class TestSplash : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        Splash::Unload();
        unloadEverything();
        QVERIFY(noWindowLeftOpen());
    }

    void holdsThenHandsOverToTheBoard()
    {
        // The board draws its first answer in its Load event, after it has shown
        // itself: that is the moment of the hand-over.
        struct HandOver {
            qint64 ms = -1;
            bool splashUp = false;
            bool boardUp = false;
            float left = 0, top = 0, width = 0, height = 0;
            bool splashHasIcon = true;
        } at;
        QElapsedTimer clock;
        const std::int16_t colours[] = {1, 2, 3, 4};
        std::size_t next = 0;
        forms::testing::setRandomSource([&] {
            if (at.ms < 0 && Splash::isLoaded()) {
                const Splash& splash = Splash::instance();
                at = {clock.elapsed(), splash.Visible(), Form1::isLoaded() && Form1::instance().Visible(),
                      splash.Left(), splash.Top(), splash.Width(), splash.Height(), static_cast<bool>(splash.Icon())};
            }
            return (colours[next++ % 4] - 1) / 8.0f;
        });

        clock.start();
        Splash::Load();

        QVERIFY2(at.ms >= 3000, qPrintable(QString::number(at.ms)));
        QVERIFY(at.splashUp);
        QVERIFY(at.boardUp);
        QVERIFY(!at.splashHasIcon);
        // Borderless: the whole window is the client area.
        QCOMPARE(at.width, 7185.0f);
        QCOMPARE(at.height, 5400.0f);
        QCOMPARE(at.left, (forms::Screen::Width() - 7185) / 2);
        QCOMPARE(at.top, (forms::Screen::Height() - 5400) / 2);
        QCOMPARE(at.left - std::floor(at.left), 0.5f);

        QVERIFY(!Splash::isLoaded());
        QVERIFY(Form1::isLoaded());
        QVERIFY(Form1::instance().Visible());
        QCOMPARE(answer(), (Row{1, 2, 3, 4}));
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!widget->isVisible() || widget == forms::windowOf(Form1::instance()));
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
