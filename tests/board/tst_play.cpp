// tst_play.cpp: the rules of play: refusing a colour, scoring a row, winning, losing and the wait for the lose dialog.
#include "tests/board/boardtest.h"

#include <QPointer>

#include <sys/resource.h>

using namespace boardtest;

namespace {

// Every row is played against this answer; the next game draws the second one.
const std::vector<std::int16_t> answers{1, 2, 3, 4, 8, 7, 6, 5};

// Four colours of the answer, none in its own column: never a win.
const std::vector<std::int16_t> missRow{2, 1, 4, 3};

// Repeats one row of clicks count times: 9 with missRow gives 36 clicks, and 0 gives an empty
// list, which the win on the first row relies on.
std::vector<std::int16_t> rows(int count, const std::vector<std::int16_t>& row)
{
    std::vector<std::int16_t> clicks;
    for (int i = 0; i < count; ++i)
        clicks.insert(clicks.end(), row.begin(), row.end());
    return clicks;
}

// Adds user and system time for the whole process, all threads included. Seconds and microseconds
// are summed apart: 1 s and 500000 µs give 1.5.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Holds copies of the game state, the 40 hole handles and the 10 row captions, so later clicks
// cannot change what was recorded. It needs a loaded board, since it reads the labels from Form1.
struct Snapshot {
    GameState state;
    std::vector<std::int32_t> holes;
    std::vector<std::string> labels;

    static Snapshot take()
    {
        Snapshot s{gameState, {}, {}};
        for (int i = 0; i < 40; ++i)
            s.holes.push_back(holeHandle(i));
        for (std::int16_t r = 0; r < 10; ++r)
            s.labels.push_back(Form1::instance().rowLabel(r).Caption());
        return s;
    }
};

// Compares the fields one by one; a field added to GameState must be added here too, or a change
// in it would go unnoticed.
bool sameState(const GameState& a, const GameState& b)
{
    return a.PieceCount == b.PieceCount && a.CurRow == b.CurRow && a.ColorsRight == b.ColorsRight
        && a.PositionsRight == b.PositionsRight && a.IconFrame == b.IconFrame && a.Answer == b.Answer
        && a.Guess == b.Guess;
}

} // namespace

Q_DECLARE_METATYPE(DialogClose)

class TestPlay : public QObject {
    Q_OBJECT

private slots:
    // The colours are queued before the board loads, because its first game draws the answer 1, 2,
    // 3, 4. The other four colours are left for the game that follows a win or a loss.
    void init()
    {
        gameState = GameState{};
        m_sounds = std::make_unique<SoundCounter>();
        drawColours(answers);
        Form1::Load();
    }

    void cleanup()
    {
        unloadEverything();
        m_sounds.reset();
        QVERIFY(noWindowLeftOpen());
    }

    void refusesAColourTheRowHolds_data()
    {
        QTest::addColumn<std::vector<std::int16_t>>("before");
        QTest::addColumn<std::int16_t>("colour");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("first click of the game") << std::vector<std::int16_t>{} << std::int16_t(1) << true;
        QTest::newRow("first click after a row holding it") << missRow << std::int16_t(2) << true;
        // The first four clicks fill row 0 and the 5 opens row 1, so the 1 stands only in the
        // earlier row and must be accepted.
        QTest::newRow("colour of an earlier row") << std::vector<std::int16_t>{2, 1, 4, 3, 5} << std::int16_t(1) << true;
        QTest::newRow("repeat of column 0") << std::vector<std::int16_t>{6} << std::int16_t(6) << false;
        QTest::newRow("repeat of column 1 of three") << std::vector<std::int16_t>{6, 7, 8} << std::int16_t(7) << false;
        QTest::newRow("repeat in a later row") << std::vector<std::int16_t>{2, 1, 4, 3, 8, 2} << std::int16_t(8) << false;
        QTest::newRow("new colour as the fourth") << std::vector<std::int16_t>{6, 7, 8} << std::int16_t(5) << true;
    }

    void refusesAColourTheRowHolds()
    {
        QFETCH(std::vector<std::int16_t>, before);
        QFETCH(std::int16_t, colour);
        QFETCH(bool, accepted);
        clickColours(before);
        // The snapshot is taken after the preparing clicks, so any difference comes from the one
        // click under test.
        const Snapshot was = Snapshot::take();
        const int plays = m_sounds->plays;

        click(paletteImage(colour));

        if (!accepted) {
            // A refused colour must make no sound and leave state, holes and captions exactly as
            // they were.
            QCOMPARE(m_sounds->plays, plays);
            QVERIFY(sameState(gameState, was.state));
            QCOMPARE(Snapshot::take().holes, was.holes);
            QCOMPARE(Snapshot::take().labels, was.labels);
            return;
        }
        QCOMPARE(m_sounds->plays, plays + 1);
        // Holes are numbered row by row, four to a row. After the clicks 2, 1, 4, 3, 5 the row is
        // 1 and the piece count 1, so the next piece goes to hole 5.
        const int hole = was.state.CurRow * 4 + was.state.PieceCount;
        QCOMPARE(holeHandle(hole), paletteImage(colour).Picture().Handle());
        QCOMPARE(gameState.Guess[was.state.PieceCount], colour);
        // The fourth piece completes the row and the count returns to 0: (3 + 1) % 4 = 0.
        QCOMPARE(gameState.PieceCount, std::int16_t((was.state.PieceCount + 1) % 4));
    }

    void scoresARow_data()
    {
        QTest::addColumn<std::vector<std::int16_t>>("row");
        QTest::addColumn<std::string>("caption");

        QTest::newRow("all colours, none in place") << missRow << rowCaption(4, 0);
        // Colours in place count in both numbers: against 1, 2, 3, 4 this row has 1, 2 and 4
        // right, which makes three, and two of those are in place.
        QTest::newRow("two in place and one elsewhere") << std::vector<std::int16_t>{1, 2, 4, 5} << rowCaption(3, 2);
        QTest::newRow("one in place only") << std::vector<std::int16_t>{1, 5, 6, 7} << rowCaption(1, 1);
        QTest::newRow("no colour of the answer") << std::vector<std::int16_t>{5, 6, 7, 8} << rowCaption(0, 0);
    }

    void scoresARow()
    {
        QFETCH(std::vector<std::int16_t>, row);
        QFETCH(std::string, caption);
        // The fifth elements take no part in the scoring.
        gameState.Answer[4] = 5;
        // Both fifth elements hold 5, so scoring that reached them would find an extra match, and
        // the row 5, 6, 7, 8 would no longer score 0 and 0.
        gameState.Guess[4] = 5;
        // A first row is scored beforehand, so the row under test is row 1. This also shows that
        // the counters start again for each row and that the earlier caption stays.
        clickColours(missRow);
        clickColours(row);
        QCOMPARE(Form1::instance().rowLabel(1).Caption(), caption);
        QCOMPARE(Form1::instance().rowLabel(0).Caption(), rowCaption(4, 0));
        QCOMPARE(gameState.CurRow, std::int16_t(2));
        QCOMPARE(gameState.PieceCount, std::int16_t(0));
        QCOMPARE(gameState.ColorsRight, std::int16_t(0));
        QCOMPARE(gameState.PositionsRight, std::int16_t(0));
        for (int column = 0; column < 4; ++column)
            QCOMPARE(holeHandle(4 + column), paletteImage(row[column]).Picture().Handle());
    }

    void winNamesTheTriesAndStartsAgain_data()
    {
        QTest::addColumn<int>("missedRows");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("first row") << 0 << QStringLiteral("Great Job. You got the correct answer in 1 tries");
        QTest::newRow("tenth row") << 9 << QStringLiteral("Great Job. You got the correct answer in 10 tries");
    }

    void winNamesTheTriesAndStartsAgain()
    {
        QFETCH(int, missedRows);
        QFETCH(QString, prompt);
        Form1& board = Form1::instance();
        clickColours(rows(missedRows, missRow));
        // The first three pieces are placed before the closer exists; only the click on green,
        // colour 4, completes the winning row.
        clickColours({1, 2, 3});

        bool behindTheBox = false;
        // The check runs while the box is open and stores a flag, because a QVERIFY inside the
        // callback would return from the callback alone, not from the test.
        MessageBoxCloser closer([&] {
            // The winning row stays on the board, scored, until the box has gone.
            behindTheBox = board.rowLabel(missedRows).Caption() == rowCaption(4, 4)
                && gameState.PositionsRight == 4 && gameState.ColorsRight == 4 && gameState.PieceCount == 0
                && answer() == Row{1, 2, 3, 4} && holeHandle(missedRows * 4 + 3) == board.imgGreen.Picture().Handle();
        });
        click(board.imgGreen);

        QCOMPARE(closer.seen.size(), std::size_t(1));
        QCOMPARE(closer.seen[0].title, QStringLiteral("You Win!!!"));
        QCOMPARE(closer.seen[0].text, prompt);
        QCOMPARE(closer.seen[0].icon, QMessageBox::Question);
        QVERIFY(behindTheBox);
        // With nine missed rows the win falls in the last row, and it must not count as a loss as
        // well.
        QVERIFY(!Form2::isLoaded());
        QVERIFY(boardIsEmpty());
        // The second group of four queued colours proves that a new game has drawn its answer.
        QCOMPARE(answer(), (Row{8, 7, 6, 5}));
        QCOMPARE(gameState.CurRow, std::int16_t(0));
        QCOMPARE(gameState.PositionsRight, std::int16_t(0));
    }

    void lossShowsTheAnswerUntilClosed_data() { addDialogCloseRows(); }

    void lossShowsTheAnswerUntilClosed()
    {
        QFETCH(DialogClose, how);
        Form1& board = Form1::instance();
        clickColours(rows(9, missRow));
        // These clicks bring the board to 39 of 40 pieces. Yellow, colour 3, then fills the last
        // hole and completes a tenth miss.
        clickColours({2, 1, 4});

        bool whileOpen = false;
        LoseDialogCloser closer(how, [&] {
            // A close request to the disabled board is refused: the wait cannot
            // be left running on a board that has gone.
            forms::windowOf(board)->close();
            Form2& dialog = Form2::instance();
            // While the dialog is open CurRow is 10, one past the last row, and the old answer is
            // still in place; the new game starts only after closing.
            whileOpen = Form1::isLoaded() && !board.Enabled() && gameState.CurRow == 10
                && board.rowLabel(9).Caption() == rowCaption(4, 0) && answer() == Row{1, 2, 3, 4}
                && dialog.imgPlug(0).Picture().Handle() == board.imgRed.Picture().Handle()
                && dialog.imgPlug(3).Picture().Handle() == board.imgGreen.Picture().Handle();
        });
        click(board.imgYellow);

        QCOMPARE(closer.dialogsSeen, 1);
        QVERIFY(whileOpen);
        QVERIFY(!Form2::isLoaded());
        QVERIFY(board.Enabled());
        QVERIFY(boardIsEmpty());
        QCOMPARE(answer(), (Row{8, 7, 6, 5}));
        QCOMPARE(gameState.CurRow, std::int16_t(0));
        QCOMPARE(gameState.PieceCount, std::int16_t(0));
    }

    // The losing click does not return until the dialog closes. This test compares processor time
    // with wall time over that wait, so a loop that kept polling would push the share towards 1.
    void waitForTheDialogLeavesTheProcessorIdle()
    {
        clickColours(rows(9, missRow));
        clickColours({2, 1, 4});
        double processorAtStart = 0;
        QElapsedTimer wall;
        LoseDialogCloser closer(
            DialogClose::LeftButton,
            [&] {
                // Both clocks start once the dialog is up, which keeps the cost of the 39 earlier
                // clicks and of the load out of the measurement.
                processorAtStart = processorSeconds();
                wall.start();
            },
            2000);
        // Starting at 1 makes the test fail if the closing callback never runs.
        double share = 1;
        // The elapsed time is in milliseconds, so it is divided by 1000 first: 0.04 s of processor
        // time over 2000 ms gives a share of 0.02, below the limit of 0.1.
        closer.beforeClose = [&] { share = (processorSeconds() - processorAtStart) / (wall.elapsed() / 1000.0); };
        click(Form1::instance().imgYellow);
        QCOMPARE(closer.dialogsSeen, 1);
        QVERIFY2(share < 0.1, qPrintable(QString::number(share)));
    }

private:
    std::unique_ptr<SoundCounter> m_sounds;
};

QTEST_MAIN(TestPlay)
#include "tst_play.moc"
