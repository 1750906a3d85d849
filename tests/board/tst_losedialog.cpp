// tst_losedialog.cpp: the lose dialog: the answer in the palette's own pictures, the held board, the picture button.
#include "tests/board/boardtest.h"

#include <QPointer>

using namespace boardtest;

// QVariant needs this declaration to carry the enum through the data table to QFETCH.
Q_DECLARE_METATYPE(DialogClose)

namespace {

bool samePixels(const forms::Picture& a, const forms::Picture& b)
{
    return a && b && a.data()->pixmap.toImage() == b.data()->pixmap.toImage();
}

} // namespace

// Most tests load Form2 directly after setting or keeping the drawn answer, without playing ten
// rows. The beep routine set in init captures the state during the load, and the tests inspect the
// open dialog afterwards.
class TestLoseDialog : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        gameState = GameState{};
        drawColours({1, 2, 3, 4});
        Form1::Load();
        m_beeps.clear();
        // At the beep the dialog must be sized and placed, the board disabled and
        // the dialog not yet on screen.
        forms::testing::setBeepRoutine([this] {
            Form2& dialog = Form2::instance();
            // Values are copied at the beep because the dialog becomes visible later in the same
            // load. The list is positional, so its order must match the fields of Beep.
            m_beeps.push_back({Form1::instance().Enabled(), dialog.Visible(), dialog.Width(), dialog.Height(),
                               dialog.Left(), dialog.Top()});
        });
    }

    void cleanup()
    {
        unloadEverything();
        QVERIFY(noWindowLeftOpen());
    }

    void showsTheAnswerOverTheHeldBoard_data()
    {
        QTest::addColumn<Row>("drawn");
        QTest::addColumn<std::vector<bool>>("shown");
        QTest::newRow("four colours") << Row{3, 1, 8, 6} << std::vector<bool>{true, true, true, true};
        // 0 and 9 lie just outside the palette range and must leave their holes empty, while 7 and
        // 2 in the same answer must still show.
        QTest::newRow("values outside 1 to 8") << Row{0, 7, 9, 2} << std::vector<bool>{false, true, false, true};
    }

    void showsTheAnswerOverTheHeldBoard()
    {
        QFETCH(Row, drawn);
        QFETCH(std::vector<bool>, shown);
        // Only the first four elements of Answer are written; the fifth keeps its value.
        std::copy(drawn.begin(), drawn.end(), gameState.Answer.begin());

        Form2::Load();
        Form2& dialog = Form2::instance();
        QVERIFY(dialog.Visible());
        QVERIFY(!Form1::instance().Enabled());

        QCOMPARE(m_beeps.size(), std::size_t(1));
        const Beep& beep = m_beeps[0];
        QVERIFY(!beep.boardEnabled);
        QVERIFY(!beep.dialogVisible);
        QCOMPARE(beep.width, 3795.0f);
        QCOMPARE(beep.height, 2100.0f);
        // The dialog is centred: a screen 4095 wide would give (4095 - 3795) / 2 = 150 on the
        // left.
        QCOMPARE(beep.left, (forms::Screen::Width() - 3795) / 2);
        QCOMPARE(beep.top, (forms::Screen::Height() - 2100) / 2);

        // This separately loaded picture is matched by pixels, whereas a shown colour must share
        // the handle of its palette picture.
        const forms::Picture emptyHole = forms::LoadPicture("hole.bmp");
        for (std::int16_t i = 0; i < 4; ++i) {
            const forms::Picture hole = dialog.imgPlug(i).Picture();
            if (shown[i]) {
                QCOMPARE(hole.Handle(), paletteImage(drawn[i]).Picture().Handle());
            } else {
                // An undrawn hole must not hold any of the eight palette pictures, whatever its
                // pixels look like.
                for (std::int16_t colour = 1; colour <= 8; ++colour)
                    QVERIFY(hole.Handle() != paletteImage(colour).Picture().Handle());
                QVERIFY(samePixels(hole, emptyHole));
            }
        }
    }

    void closesAndFreesTheBoard_data() { addDialogCloseRows(); }

    void closesAndFreesTheBoard()
    {
        QFETCH(DialogClose, how);
        Form2::Load();
        Form2& dialog = Form2::instance();
        QWidget* button = forms::widgetOf(dialog.imgButton);
        const QPoint middle = button->rect().center();
        // The QPointer turns null when the window is destroyed, so it can be tested after the
        // dialog has gone.
        QPointer<QWidget> window = forms::windowOf(dialog);

        switch (how) {
        case DialogClose::LeftButton:
        case DialogClose::RightButton:
        case DialogClose::ReleaseOutside: {
            const Qt::MouseButton mouse = how == DialogClose::RightButton ? Qt::RightButton : Qt::LeftButton;
            QTest::mousePress(button, mouse, {}, middle);
            // The press alone must swap in the down picture and leave the dialog loaded; closing
            // belongs to the release.
            QCOMPARE(dialog.imgButton.Picture().Handle(), dialog.imgDownSpare.Picture().Handle());
            QVERIFY(Form2::isLoaded());
            // The point (-30, 80) has a negative x and so lies outside the button, yet a release
            // there must close the dialog too.
            QTest::mouseRelease(button, mouse, {}, how == DialogClose::ReleaseOutside ? QPoint(-30, 80) : middle);
            break;
        }
        case DialogClose::CloseBox:
            window->close();
            break;
        }
        QVERIFY(!Form2::isLoaded());
        QVERIFY(Form1::instance().Enabled());
        // The form counts as unloaded at once, but its window may be deleted later by the event
        // loop, hence the retrying check.
        QTRY_VERIFY(window.isNull());
    }

    void keysLeaveItOpen_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Enter") << Qt::Key_Return;
        QTest::newRow("Escape") << Qt::Key_Escape;
        QTest::newRow("Space") << Qt::Key_Space;
    }

    void keysLeaveItOpen()
    {
        QFETCH(Qt::Key, key);
        Form2::Load();
        QWidget* window = forms::windowOf(Form2::instance());
        QTest::keyClick(window, key);
        QVERIFY(Form2::isLoaded());
        QVERIFY(Form2::instance().Visible());
        QVERIFY(!Form1::instance().Enabled());
    }

    void eachLossGetsAFreshDialog()
    {
        Form2::Load();
        // The press has no release, so this dialog is closed with its button still down. The next
        // dialog must nevertheless start with the up picture.
        QTest::mousePress(forms::widgetOf(Form2::instance().imgButton), Qt::LeftButton);
        forms::windowOf(Form2::instance())->close();
        // The event loop gets a turn between the two dialogs, so that pending work of the first
        // can run.
        QTest::qWait(1);

        gameState.Answer = {5, 6, 7, 8, 0};
        Form2::Load();
        Form2& dialog = Form2::instance();
        QCOMPARE(m_beeps.size(), std::size_t(2));
        QVERIFY(samePixels(dialog.imgButton.Picture(), dialog.imgUpSpare.Picture()));
        // The new answer starts with 5, whose palette picture is imgPurple, so the first hole
        // proves that the second load read the changed answer.
        QCOMPARE(dialog.imgPlug(0).Picture().Handle(), Form1::instance().imgPurple.Picture().Handle());
    }

    void onlyTheStoresLieOutsideTheWindow()
    {
        Form2::Load();
        Form2& dialog = Form2::instance();
        // Widget geometry is relative to the parent, so it is compared with the client area's own
        // rectangle. Visible controls must lie wholly inside it, and the two picture stores must
        // not overlap it at all.
        const QRect client = forms::clientOf(dialog)->rect();
        std::vector<const forms::Control*> seen{&dialog.Label1, &dialog.Label2, &dialog.imgButton};
        for (std::int16_t i = 0; i < 4; ++i)
            seen.push_back(&dialog.imgPlug(i));
        for (const forms::Control* control : seen)
            QVERIFY(client.contains(forms::widgetOf(*control)->geometry()));
        QVERIFY(!client.intersects(forms::widgetOf(dialog.imgUpSpare)->geometry()));
        QVERIFY(!client.intersects(forms::widgetOf(dialog.imgDownSpare)->geometry()));
    }

private:
    // One record is made per beep, so the size of m_beeps also tells how often the dialog was
    // loaded.
    struct Beep {
        bool boardEnabled;
        bool dialogVisible;
        float width, height, left, top;
    };
    std::vector<Beep> m_beeps;
};

QTEST_MAIN(TestLoseDialog)
#include "tst_losedialog.moc"
