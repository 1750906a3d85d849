// tst_about.cpp: the About box: its text, its place over the board, and the board held while it is open.
#include "startup/form3.h"
#include "tests/board/boardtest.h"

#include <QPointer>
#include <QStringList>

using namespace boardtest;

namespace {

// Drives the About box through the board's own menu and checks its caption, its placement and the
// hold it puts on the board. Each test starts from a reset gameState, a fixed colour draw and a
// freshly loaded Form1, and ends with the forms unloaded and no window left open. AboutClose names
// the ways to dismiss the box, so one data-driven test can run the same checks for each of them.
enum class AboutClose { OkButton, EnterKey, CloseBox };

void closeAbout(AboutClose how)
{
    Form3& about = Form3::instance();
    switch (how) {
    case AboutClose::OkButton:
        click(about.cmdOK);
        break;
    case AboutClose::EnterKey:
        // The key goes straight to the button's widget, so this route doesn't depend on which
        // control has focus.
        QTest::keyClick(forms::widgetOf(about.cmdOK), Qt::Key_Return);
        break;
    case AboutClose::CloseBox:
        forms::windowOf(about)->close();
        break;
    }
}

// The trigger returns with the box still open, which lets a test go on to poke at the board behind
// it.
void openAbout()
{
    Form1::instance().mnuHelpItem.trigger(0);
}

} // namespace

// Lets the enum travel through QTest's data table and QFETCH; the macro has to sit at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(AboutClose)

class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        gameState = GameState{};
        m_sounds = std::make_unique<SoundCounter>();
        // Set up before Form1 loads, because the first four values become the answer that a later
        // test expects, 1 2 3 4.
        m_drawn = drawColours({1, 2, 3, 4, 8, 7, 6, 5});
        Form1::Load();
    }

    void cleanup()
    {
        // QTest runs cleanup after a failed test too, so a box left open by an early return is
        // closed here.
        Form3::Unload();
        unloadEverything();
        m_sounds.reset();
        QVERIFY(noWindowLeftOpen());
    }

    void textHasItsTenLines()
    {
        openAbout();
        const QString text = QString::fromStdString(Form3::instance().Label1.Caption());
        // Equal counts of pairs, line feeds and carriage returns prove that no break is a lone
        // character; nine breaks make ten lines.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 9);
        QCOMPARE(text.count(QLatin1Char('\n')), 9);
        QCOMPARE(text.count(QLatin1Char('\r')), 9);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[0], QStringLiteral("Tarnwheel For Windows '95 and Windows NT 4.0"));
        QVERIFY(lines[1].startsWith(QStringLiteral("Copyright")));
        QCOMPARE(lines[1], lines[1].trimmed());
        QCOMPARE(lines[2], QString());
        QCOMPARE(lines[3], QStringLiteral("Warning:"));
        for (int i = 4; i < 10; ++i)
            QCOMPARE(lines[i], QString());
    }

    void centresOverTheBoard_data()
    {
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        // A left of -1 is a marker: the board stays where loading put it.
        QTest::newRow("board as it opened") << -1.0f << -1.0f;
        QTest::newRow("near the right and bottom edges") << forms::Screen::Width() - 1000 << forms::Screen::Height() - 400;
        QTest::newRow("off the top left, half twips") << -1234.5f << -77.5f;
    }

    void centresOverTheBoard()
    {
        QFETCH(float, left);
        QFETCH(float, top);
        Form1& board = Form1::instance();
        if (left != -1.0f) {
            board.setLeft(left);
            board.setTop(top);
        }
        openAbout();
        Form3& about = Form3::instance();
        QVERIFY(about.Visible());
        const float L = board.Left(), T = board.Top();
        // Equals L plus half the difference in widths. With L 1000, board width 6000 and box width
        // 4000, it gives 2000, and both centres fall at 4000.
        QCOMPARE(about.Left(), (L + board.Width() - about.Width() + L) / 2);
        QCOMPARE(about.Top(), (T + board.Height() - about.Height() + T) / 2);
        // The centre of the box is the centre of the board, nothing rounded.
        QCOMPARE(about.Left() + about.Width() / 2, L + board.Width() / 2);
        QCOMPARE(about.Top() + about.Height() / 2, T + board.Height() / 2);
    }

    void holdsTheBoardWhileOpen_data()
    {
        QTest::addColumn<AboutClose>("how");
        QTest::newRow("OK button") << AboutClose::OkButton;
        QTest::newRow("Enter on OK") << AboutClose::EnterKey;
        QTest::newRow("close box") << AboutClose::CloseBox;
    }

    void holdsTheBoardWhileOpen()
    {
        QFETCH(AboutClose, how);
        Form1& board = Form1::instance();
        clickColours({5, 6});
        const GameState before = gameState;
        const std::size_t drawnBefore = m_drawn->taken;

        openAbout();
        QVERIFY(Form3::isLoaded());
        QVERIFY(!board.Enabled());
        // QPointer turns null when the widget is destroyed, so it tells a closed window from a
        // deleted one.
        QPointer<QWidget> window = forms::windowOf(Form3::instance());
        click(board.imgRed);
        board.mnuFileItem.trigger(0);
        board.mnuHelpItem.trigger(0);
        // The two plays come from the two colours placed before opening; input to the held board
        // must add none.
        QCOMPARE(m_sounds->plays, 2);
        QCOMPARE(m_drawn->taken, drawnBefore);
        QCOMPARE(gameState.PieceCount, before.PieceCount);
        QCOMPARE(forms::windowOf(Form3::instance()), window.data());

        closeAbout(how);
        QVERIFY(!Form3::isLoaded());
        QVERIFY(board.Enabled());
        // Destruction may wait for the event loop, so this polls, whereas the loaded flag must
        // clear at once.
        QTRY_VERIFY(window.isNull());
        QCOMPARE(gameState.PieceCount, before.PieceCount);
        QCOMPARE(gameState.CurRow, before.CurRow);
        QCOMPARE(answer(), (Row{1, 2, 3, 4}));
        QCOMPARE(holeHandle(0), board.imgPurple.Picture().Handle());
        QCOMPARE(holeHandle(1), board.imgLtBlue.Picture().Handle());

        click(board.imgRed);
        // Red lands in the third hole, so the click made during the hold used up no place.
        QCOMPARE(holeHandle(2), board.imgRed.Picture().Handle());
    }

    void eachOpeningIsFresh()
    {
        Form1& board = Form1::instance();
        openAbout();
        QPointer<QWidget> first = forms::windowOf(Form3::instance());
        QTRY_VERIFY(Form3::instance().cmdOK.hasFocus());
        click(Form3::instance().cmdOK);
        QTRY_VERIFY(first.isNull());

        // Moving the board between openings makes a position kept from the first one fail the
        // checks below.
        board.setLeft(board.Left() + 1500);
        board.setTop(board.Top() - 750);
        openAbout();
        Form3& about = Form3::instance();
        QCOMPARE(about.Left(), (board.Left() + board.Width() - about.Width() + board.Left()) / 2);
        QCOMPARE(about.Top(), (board.Top() + board.Height() - about.Height() + board.Top()) / 2);
        QCOMPARE(about.Label1.Caption(), Form3::AboutText);
        QTRY_VERIFY(about.cmdOK.hasFocus());
    }

private:
    std::unique_ptr<SoundCounter> m_sounds;
    std::shared_ptr<DrawnColours> m_drawn;
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
