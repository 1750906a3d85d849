// tst_soak.cpp: a scripted player plays a thousand games and more through real clicks, the board checked after every event.
#include "startup/form3.h"
#include "tests/board/boardtest.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMetaEnum>
#include <QThread>

#include <algorithm>
#include <optional>
#include <random>

using namespace boardtest;

namespace {

// Counts games won or lost. Games dropped by "New" come on top, so the game numbers in failure
// messages can run past 1,000.
constexpr int GamesToFinish = 1000;

// colours counts every guessed piece that occurs in the code, including those in the right place,
// so positions is never larger than colours. The defaulted comparison also supplies the != that
// Solver::learn uses.
struct Score {
    int colours = 0;
    int positions = 0;
    bool operator==(const Score&) const = default;
};

// Guess 1 2 3 4 against code 1 3 5 2 gives 3 colours (1, 2 and 3) and 1 position (the 1). The
// simple count is enough because neither row repeats a colour; with repeats a piece could be
// counted more than once and colours could pass 4.
Score score(const Row& guess, const Row& code)
{
    Score result;
    for (int i = 0; i < 4; ++i) {
        if (guess[i] == code[i])
            ++result.positions;
        result.colours += static_cast<int>(std::ranges::count(code, guess[i]));
    }
    return result;
}

// A row label read as a player reads it; nullopt when it is not two counts 21 spaces apart.
std::optional<Score> readLabel(const std::string& caption)
{
    // One digit, 21 spaces and one digit make 23 characters. The length is tested first, so the
    // compare and the two end characters are read from a string known to be long enough.
    if (caption.size() != 23 || caption.compare(1, 21, std::string(21, ' ')) != 0)
        return std::nullopt;
    const char colours = caption.front();
    const char positions = caption.back();
    // More positions than colours cannot come from a true score, so such a label counts as
    // unreadable, just like one with wrong characters.
    if (colours < '0' || colours > '4' || positions < '0' || positions > colours)
        return std::nullopt;
    return Score{colours - '0', positions - '0'};
}

// Built once, at the first call, and handed out by reference after that: the 8 * 7 * 6 * 5 = 1,680
// ordered rows of four different colours.
const std::vector<Row>& allCodes()
{
    static const std::vector<Row> codes = [] {
        std::vector<Row> all;
        for (std::int16_t a = 1; a <= 8; ++a)
            for (std::int16_t b = 1; b <= 8; ++b)
                for (std::int16_t c = 1; c <= 8; ++c)
                    for (std::int16_t d = 1; d <= 8; ++d)
                        if (a != b && a != c && a != d && b != c && b != d && c != d)
                            all.push_back({a, b, c, d});
        return all;
    }();
    return codes;
}

// Gives an index from 0 to count - 1. count has to be at least 1, since 0 would wrap round to the
// largest size_t as the upper bound.
std::size_t pick(std::mt19937& rng, std::size_t count)
{
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng);
}

// Knows nothing but its own guesses and what the row labels said of them, and keeps
// every answer that agrees with all of that. Guessing one of those wins within
// seven rows from an empty board.
class Solver {
public:
    // A copy of the full list, since learn removes entries from it and the next game has to start
    // with all 1,680.
    Solver() : m_candidates(allCodes()) {}

    // Keeps the codes that would have given this guess the same score. If 1 2 3 4 is said to have
    // 0 colours, only the 24 orders of 5 6 7 8 remain. Labels that contradict one another end in
    // an empty list, which lost() reports.
    void learn(const Row& guess, Score said)
    {
        std::erase_if(m_candidates, [&](const Row& code) { return score(guess, code) != said; });
        m_learned = true;
    }

    bool agrees(const Row& code) const { return std::ranges::find(m_candidates, code) != m_candidates.end(); }
    bool lost() const { return m_candidates.empty(); }

    // The list must not be empty here; playGame stops on lost() right after learning, before
    // another guess is taken.
    Row likelyGuess(std::mt19937& rng) const { return m_candidates[pick(rng, m_candidates.size())]; }

    // A guess that the labels have ruled out already and so cannot win; before the
    // first label nothing is ruled out, and a random guess wins once in 1,680.
    Row knownWrongGuess(std::mt19937& rng) const
    {
        // Draws again until a code is found that the labels exclude. This ends, because a learned
        // guess that did not score 4 positions has at least removed itself from the candidates,
        // and playGame does not pass on a score of 4 positions.
        for (;;) {
            const Row code = allCodes()[pick(rng, allCodes().size())];
            if (!m_learned || !agrees(code))
                return code;
        }
    }

private:
    // Shrinks with each learned row, and the true answer stays in it as long as the labels are
    // right.
    std::vector<Row> m_candidates;
    bool m_learned = false;
};

// Every delivered event passes here, so that the board can be looked at after each
// one. The depth tells an event of the main path from one handled inside another
// event's handler, where the game may be half-way through a step.
class SoakApplication : public QApplication {
public:
    using QApplication::QApplication;

    std::function<void(QEvent::Type, int)> afterEvent;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Copied before delivery, so that the callback needs nothing from the event object once
        // its receiver has handled it.
        const QEvent::Type type = event->type();
        // Raised around the delivery only and lowered again before the callback. An event from the
        // main path therefore reports depth 0, and one delivered inside another event's handler
        // reports 1 or more.
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        if (afterEvent)
            afterEvent(type, m_depth);
        return result;
    }

private:
    int m_depth = 0;
};

// Holds the board to the game's invariants: between events, and the other state
// while the win box or the lose dialog is open. It alone may read the answer.
class BoardChecker {
public:
    // Form1 has to be loaded, since the handles are read from its pictures. They serve to name the
    // colours later on, and the current answer becomes the one that the following checks hold the
    // game to.
    void arm()
    {
        Form1& board = Form1::instance();
        m_emptyHole = board.imgSpare.Picture().Handle();
        for (std::int16_t colour = 1; colour <= 8; ++colour)
            m_palette[colour] = paletteImage(colour).Picture().Handle();
        m_answer = answer();
        m_armed = true;
    }
    void disarm() { m_armed = false; }
    void setGame(int game) { m_game = game; }

    const QString& failure() const { return m_failure; }
    qint64 checks() const { return m_checks; }

    // 0 for the empty hole, 1 to 8 for a palette piece, -1 for any other picture.
    int colourOf(const forms::Image& image) const
    {
        const std::int32_t handle = image.Picture().Handle();
        if (handle == m_emptyHole)
            return 0;
        for (int colour = 1; colour <= 8; ++colour)
            if (handle == m_palette[colour])
                return colour;
        return -1;
    }

    void afterEvent(QEvent::Type type, int depth)
    {
        // Stops at the first failure, so that later events neither add to the count nor check a
        // board already known to be wrong. The test for a loaded Form1 comes before the checks,
        // which all use its instance.
        if (!m_armed || !m_failure.isEmpty() || !Form1::isLoaded())
            return;
        m_event = type;
        // Depth 0 means that no handler is under way, so the state has to be whole. Deeper events
        // are checked only while a visible message box or the lose dialog holds the game at a
        // known point; the rest return uncounted.
        if (depth == 0) {
            betweenEvents();
        } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            whileWinBoxOpen();
        } else if (Form2::isLoaded() && Form2::instance().Visible()) {
            whileLoseDialogOpen();
        } else {
            return;
        }
        ++m_checks;
    }

    // The fourth piece is scored within the click that places it, so between events a row holds at
    // most three pieces, the counts are back at 0 and CurRow names a row that exists.
    void betweenEvents()
    {
        const GameState& s = gameState;
        if (s.PieceCount < 0 || s.PieceCount > 3 || s.CurRow < 0 || s.CurRow > 9)
            return fail(QStringLiteral("PieceCount %1, CurRow %2").arg(s.PieceCount).arg(s.CurRow));
        if (s.ColorsRight != 0 || s.PositionsRight != 0)
            return fail(QStringLiteral("counts %1 and %2 left between rows").arg(s.ColorsRight).arg(s.PositionsRight));
        if (answer() != m_answer) {
            // A new answer is accepted only on a game with nothing played. It is adopted before
            // the rows are checked, as finishedRows scores them against m_answer.
            if (s.CurRow != 0 || s.PieceCount != 0)
                return fail(QStringLiteral("the answer changed in row %1, column %2").arg(s.CurRow).arg(s.PieceCount));
            m_answer = answer();
        }
        if (!commonFields())
            return;
        if (Form2::isLoaded())
            return fail(QStringLiteral("the lose dialog is loaded between events"));
        // The board has to be enabled exactly when the About box is not loaded, so it is the two
        // values being equal that marks the failure.
        if (Form1::instance().Enabled() == Form3::isLoaded())
            return fail(QStringLiteral("the board is %1 with the About box %2")
                            .arg(Form1::instance().Enabled() ? "enabled" : "disabled",
                                 Form3::isLoaded() ? "loaded" : "not loaded"));

        Form1& board = Form1::instance();
        for (int column = 0; column < 4; ++column) {
            const int colour = colourOf(hole(s.CurRow, column));
            // With PieceCount 2, columns 0 and 1 have to show what Guess holds and differ from
            // each other, while columns 2 and 3 have to show the empty hole.
            if (column < s.PieceCount) {
                if (colour != s.Guess[column])
                    return fail(QStringLiteral("row %1, column %2 shows colour %3 for Guess %4")
                                    .arg(s.CurRow).arg(column).arg(colour).arg(s.Guess[column]));
                for (int before = 0; before < column; ++before)
                    if (s.Guess[before] == colour)
                        return fail(QStringLiteral("row %1 holds colour %2 twice").arg(s.CurRow).arg(colour));
            } else if (colour != 0) {
                return fail(QStringLiteral("row %1, column %2 is not empty").arg(s.CurRow).arg(column));
            }
        }
        // The loop above has covered the current row, so rows 0 to CurRow - 1 are checked as
        // finished and CurRow + 1 to 9 as empty.
        if (!finishedRows(s.CurRow) || !emptyRows(s.CurRow + 1))
            return;
        // The current row is included: its label keeps the zero counts until the fourth piece is
        // in.
        for (std::int16_t r = s.CurRow; r < 10; ++r)
            if (board.rowLabel(r).Caption() != rowCaption(0, 0))
                return fail(QStringLiteral("row %1 unplayed reads '%2'").arg(r).arg(QString::fromStdString(board.rowLabel(r).Caption())));
    }

    // While the box is open the scoring is half done: PieceCount is already 0, but the counts
    // still read 4 and 4 and CurRow still names the winning row. That is why finishedRows runs to
    // CurRow + 1 here.
    void whileWinBoxOpen()
    {
        const GameState& s = gameState;
        if (s.PieceCount != 0 || s.ColorsRight != 4 || s.PositionsRight != 4 || s.CurRow < 0 || s.CurRow > 9)
            return fail(QStringLiteral("win box over PieceCount %1, counts %2 and %3, CurRow %4")
                            .arg(s.PieceCount).arg(s.ColorsRight).arg(s.PositionsRight).arg(s.CurRow));
        if (answer() != m_answer)
            return fail(QStringLiteral("the answer changed while the win box was open"));
        if (!commonFields() || !finishedRows(s.CurRow + 1) || !emptyRows(s.CurRow + 1))
            return;
        if (rowOnBoard(s.CurRow) != m_answer)
            return fail(QStringLiteral("the win box is open over row %1, which is not the answer").arg(s.CurRow));
        for (std::int16_t r = s.CurRow + 1; r < 10; ++r)
            if (Form1::instance().rowLabel(r).Caption() != rowCaption(0, 0))
                return fail(QStringLiteral("row %1 unplayed is labelled under the win box").arg(r));
    }

    // After the tenth row CurRow has moved on to 10 and the counts are cleared, so all ten rows
    // are checked as finished and none are left to be empty.
    void whileLoseDialogOpen()
    {
        const GameState& s = gameState;
        if (s.CurRow != 10 || s.PieceCount != 0 || s.ColorsRight != 0 || s.PositionsRight != 0)
            return fail(QStringLiteral("lose dialog over CurRow %1, PieceCount %2, counts %3 and %4")
                            .arg(s.CurRow).arg(s.PieceCount).arg(s.ColorsRight).arg(s.PositionsRight));
        if (answer() != m_answer)
            return fail(QStringLiteral("the answer changed while the lose dialog was open"));
        if (!commonFields() || !finishedRows(10))
            return;
        if (Form1::instance().Enabled())
            return fail(QStringLiteral("the board is enabled under the lose dialog"));
        Form2& dialog = Form2::instance();
        // colourOf compares handles with the board's palette, so the dialog has to show those same
        // picture objects; copies loaded from the same files would read as -1.
        for (std::int16_t c = 0; c < 4; ++c)
            if (colourOf(dialog.imgPlug(c)) != m_answer[c])
                return fail(QStringLiteral("the lose dialog shows colour %1 in hole %2 for %3")
                                .arg(colourOf(dialog.imgPlug(c))).arg(c).arg(m_answer[c]));
    }

private:
    static forms::Image& hole(int row, int column)
    {
        // The 40 holes are numbered row by row from 0: row 2, column 3 is hole 11.
        return Form1::instance().imgPlug(static_cast<std::int16_t>(row * 4 + column));
    }

    // Uses the codes of colourOf, so a row may contain 0 for an empty hole or -1 for an unknown
    // picture; the callers treat both as wrong where a piece is due.
    Row rowOnBoard(int row) const
    {
        Row colours{};
        for (int c = 0; c < 4; ++c)
            colours[c] = static_cast<std::int16_t>(colourOf(hole(row, c)));
        return colours;
    }

    bool commonFields()
    {
        const GameState& s = gameState;
        for (int i = 0; i < 4; ++i) {
            // Only the first four entries are counted, as the fifth stays 0. A count other than 1
            // means that a colour is repeated.
            if (s.Answer[i] < 1 || s.Answer[i] > 8 || std::count(s.Answer.begin(), s.Answer.begin() + 4, s.Answer[i]) != 1) {
                fail(QStringLiteral("answer %1 %2 %3 %4").arg(s.Answer[0]).arg(s.Answer[1]).arg(s.Answer[2]).arg(s.Answer[3]));
                return false;
            }
        }
        if (s.Answer[4] != 0 || s.Guess[4] != 0 || s.IconFrame < 0 || s.IconFrame > 3) {
            fail(QStringLiteral("Answer(4) %1, Guess(4) %2, IconFrame %3").arg(s.Answer[4]).arg(s.Guess[4]).arg(s.IconFrame));
            return false;
        }
        return true;
    }

    // Rows above `end` hold four different pieces each and their true counts.
    bool finishedRows(int end)
    {
        for (int r = 0; r < end; ++r) {
            const Row row = rowOnBoard(r);
            for (int c = 0; c < 4; ++c) {
                // The test for less than 1 catches the empty hole and the unknown picture alike.
                if (row[c] < 1 || std::count(row.begin(), row.end(), row[c]) != 1) {
                    fail(QStringLiteral("finished row %1 holds %2 %3 %4 %5").arg(r).arg(row[0]).arg(row[1]).arg(row[2]).arg(row[3]));
                    return false;
                }
            }
            // The score is worked out afresh from the pictures on the board and the answer, not
            // from the game's own counts, so an error in its scoring shows up as a label that
            // differs.
            const Score truth = score(row, m_answer);
            const std::string label = Form1::instance().rowLabel(static_cast<std::int16_t>(r)).Caption();
            if (label != rowCaption(truth.colours, truth.positions)) {
                fail(QStringLiteral("row %1 reads '%2' for counts %3 and %4")
                         .arg(r).arg(QString::fromStdString(label)).arg(truth.colours).arg(truth.positions));
                return false;
            }
        }
        return true;
    }

    bool emptyRows(int first)
    {
        // With the current row at 9 the start is 10, the loop does not run and the check passes.
        for (int r = first; r < 10; ++r) {
            if (rowOnBoard(r) != Row{}) {
                fail(QStringLiteral("row %1 below the current one is not empty").arg(r));
                return false;
            }
        }
        return true;
    }

    void fail(const QString& what)
    {
        // Keeps the first message only, together with the event that revealed it, since later
        // failures may just follow from the first.
        if (m_failure.isEmpty())
            m_failure = QStringLiteral("game %1, after a %2 event: %3")
                            .arg(m_game)
                            .arg(QLatin1String(QMetaEnum::fromType<QEvent::Type>().valueToKey(m_event)))
                            .arg(what);
    }

    bool m_armed = false;
    int m_game = 0;
    QEvent::Type m_event = QEvent::None;
    std::int32_t m_emptyHole = 0;
    // Indexed by the colour itself, 1 to 8; entry 0 is not used.
    std::array<std::int32_t, 9> m_palette{};
    Row m_answer{};
    QString m_failure;
    qint64 m_checks = 0;
};

// What a click that should change nothing is compared against.
struct Snapshot {
    GameState state;
    std::array<std::int32_t, 40> holes;
    std::array<std::string, 10> labels;
    int sounds;

    // The sound count is passed in because it belongs to the test and not to the game; it makes a
    // click that changes nothing on the board but still plays a sound count as a difference.
    static Snapshot take(int sounds)
    {
        Snapshot s{gameState, {}, {}, sounds};
        for (int i = 0; i < 40; ++i)
            s.holes[i] = holeHandle(i);
        for (std::int16_t r = 0; r < 10; ++r)
            s.labels[r] = Form1::instance().rowLabel(r).Caption();
        return s;
    }

    // IconFrame is left out: the icon may turn meanwhile.
    bool operator==(const Snapshot& other) const
    {
        // The fields are compared one by one to leave IconFrame out, so a field added to GameState
        // has to be added here as well or its changes go unnoticed.
        const GameState& a = state;
        const GameState& b = other.state;
        return a.PieceCount == b.PieceCount && a.CurRow == b.CurRow && a.ColorsRight == b.ColorsRight
            && a.PositionsRight == b.PositionsRight && a.Answer == b.Answer && a.Guess == b.Guess
            && holes == other.holes && labels == other.labels && sounds == other.sounds;
    }
};

// The windows and objects that a game may not leave behind.
struct Census {
    qsizetype windows = 0;
    qsizetype objects = 0;

    static Census take()
    {
        // Closed windows are destroyed later through DeferredDelete events. Delivering these first
        // keeps dead dialogs out of the count, which would otherwise depend on timing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Census census;
        const QWidgetList windows = QApplication::topLevelWidgets();
        census.windows = windows.size();
        census.objects = qApp->children().size();
        // Counts the objects at all depths below each window; together with the application's
        // direct children this gives one number that grows when a game leaves something behind.
        for (QWidget* window : windows)
            census.objects += window->findChildren<QObject*>().size();
        return census;
    }
};

// The offscreen platform names each window feature that it lacks, over a thousand
// times in a soak, which would bury the test's own output.
QtMessageHandler g_testLog = nullptr;

void dropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Drops only warnings with this opening text. Everything else goes on to the handler that was
    // installed before, which initTestCase has stored in g_testLog.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_testLog(type, context, message);
}

} // namespace

// The test plays by clicking and judges from two sides: a Solver sees only labels, while
// BoardChecker reads the answer and inspects the board as events pass through SoakApplication.
// Placing the fourth piece can open a window that blocks the click, so a 1 ms timer closes the
// window from inside and leaves what it saw in members for playGame to read. Failures in handlers
// are stored as text and raised after the game.
class TestSoak : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // qInstallMessageHandler returns the handler it replaces; it is kept both for passing
        // messages on and for putting it back at the end.
        g_testLog = qInstallMessageHandler(dropPlatformNotes);
        gameState = GameState{};
        // Stands in for the playback: it counts the call and reports success, so no audio device
        // is needed and no time is spent playing.
        forms::testing::setSoundRoutine([this](std::span<const std::byte>) {
            ++m_sounds;
            return true;
        });
        forms::testing::setBeepRoutine([this] { ++m_beeps; });
        // The answers come from their own generator, so that the player's choices
        // do not shift them; 24 bits make singles below 1 exactly.
        forms::testing::setRandomSource([this] { return static_cast<float>(m_answers() >> 8) * (1.0f / 16777216.0f); });
        // The cast holds because main creates a SoakApplication; with a plain QApplication it
        // would be undefined behaviour.
        static_cast<SoakApplication*>(qApp)->afterEvent = [this](QEvent::Type type, int depth) {
            m_checker.afterEvent(type, depth);
        };
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { closeWhatIsOpen(); });
        // The timer also fires inside nested event loops, which is how a message box can be
        // answered while the click that opened it has not yet returned.
        m_poll.start(1);
    }

    void cleanupTestCase()
    {
        // The timer and the checker are stopped before the forms are unloaded, so neither acts on
        // a board that is being taken down.
        m_poll.stop();
        m_checker.disarm();
        // The callback captures this test object, and the application lives longer, so it is
        // cleared here.
        static_cast<SoakApplication*>(qApp)->afterEvent = {};
        Form3::Unload();
        unloadEverything();
        forms::testing::setSoundRoutine(nullptr);
        // Runs the remaining destructions while the message filter is still installed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qInstallMessageHandler(g_testLog);
    }

    void playsAThousandGames()
    {
        QElapsedTimer clock;
        clock.start();
        Form1::Load();
        QVERIFY(Form1::isLoaded());
        // Remembers how deep in event loops the test itself runs. closeWhatIsOpen compares against
        // this to tell the wait after a loss from a loop nested more deeply.
        m_pumpLevel = QThread::currentThread()->loopLevel();
        // Has to follow Load, which creates the pictures and draws the first answer.
        m_checker.arm();

        std::optional<Census> settled;
        int game = 0;
        while (m_wins + m_losses < GamesToFinish) {
            m_checker.setGame(++game);
            playGame();
            // Both texts are filled in from inside event handlers and helpers, where a failed
            // check could not end this function, so they are turned into test failures here.
            QVERIFY2(m_checker.failure().isEmpty(), qPrintable(m_checker.failure()));
            QVERIFY2(m_playFailure.isEmpty(), qPrintable(QStringLiteral("game %1: %2").arg(game).arg(m_playFailure)));
            if (QTest::currentTestFailed())
                return;

            // Every game starts on an empty board with the board taking input.
            QVERIFY(boardIsEmpty());
            QCOMPARE(gameState.CurRow, std::int16_t(0));
            QCOMPARE(gameState.PieceCount, std::int16_t(0));
            QVERIFY(Form1::instance().Enabled());
            QVERIFY(!Form2::isLoaded());
            QVERIFY(!Form3::isLoaded());
            // One sound for each piece placed and one beep for each lost game; refused and idle
            // clicks must add nothing to either count.
            QCOMPARE(m_sounds, m_placed);
            QCOMPARE(m_beeps, m_losses);

            // Lazily made objects (a first menu popup, a first message box's style
            // helpers) settle within the first games; after that nothing may grow.
            if (game == 50) {
                // The first 49 games are not compared with anything. The census after game 50 is
                // the reference, and each later game has to match it exactly, so a leak of a
                // single object per game shows at game 51.
                settled = Census::take();
            } else if (settled) {
                const Census now = Census::take();
                QCOMPARE(now.windows, settled->windows);
                QCOMPARE(now.objects, settled->objects);
            }
        }
        QVERIFY(settled);

        // Exit unloads the form whose pictures and state the checker reads, so checking ends
        // first.
        m_checker.disarm();
        Form1::instance().mnuFileItem.trigger(1);
        QVERIFY(!Form1::isLoaded());

        QString tries;
        for (int row = 1; row <= 10; ++row)
            tries += QStringLiteral(" %1:%2").arg(row).arg(m_winsInRow[row]);
        qInfo("soak: %d games finished, %d won, %d lost, %d dropped by New; %d About boxes, %d refused clicks, "
              "%d idle clicks, %d pieces; %lld checks; wins by tries%s; %lld windows and %lld objects after each game; "
              "%lld ms",
              m_wins + m_losses, m_wins, m_losses, m_abandoned, m_aboutBoxes, m_refused, m_idleClicks, m_placed,
              m_checker.checks(), qPrintable(tries), static_cast<long long>(settled->windows),
              static_cast<long long>(settled->objects), clock.elapsed());
        // Shows that the run really took these paths: without a win, a loss, a dropped game and an
        // About box, the checks tied to them would have passed untested.
        QVERIFY(m_wins > 0 && m_losses > 0 && m_abandoned > 0 && m_aboutBoxes > 0);
    }

private:
    bool failed() const
    {
        return !m_checker.failure().isEmpty() || !m_playFailure.isEmpty() || QTest::currentTestFailed();
    }

    void failPlay(const QString& what)
    {
        if (m_playFailure.isEmpty())
            m_playFailure = what;
    }

    // One game: solved from the first row, ten rows that the labels have already
    // ruled out, or some of those first and solved after; now and then dropped by
    // "&New" in the middle of a row.
    void playGame()
    {
        Solver solver;
        const std::size_t roll = pick(m_choices, 100);
        // Half of the games are solved from the first row, 30 in 100 play ten wrong rows to lose,
        // and the other 20 play 1 to 9 wrong rows before solving.
        const int wrongRows = roll < 50 ? 0 : roll < 80 ? 10 : static_cast<int>(1 + pick(m_choices, 9));
        // In 8 games of 100 a piece number from 1 to 39 is picked: 6 means that "New" comes before
        // row 1, column 2. It is never 0, so something has been played by then, and a game that
        // ends sooner is not dropped.
        const int dropAt = pick(m_choices, 100) < 8 ? static_cast<int>(1 + pick(m_choices, 39)) : -1;

        for (int row = 0; row < 10; ++row) {
            const Row guess = row < wrongRows ? solver.knownWrongGuess(m_choices) : solver.likelyGuess(m_choices);
            // Picked once for a row: in 4 rows of 100 the About box opens before one of the four
            // pieces.
            const int aboutAt = pick(m_choices, 100) < 4 ? static_cast<int>(pick(m_choices, 4)) : -1;
            for (int column = 0; column < 4; ++column) {
                if (row * 4 + column == dropAt) {
                    chooseNew();
                    ++m_abandoned;
                    return;
                }
                if (column == aboutAt)
                    openAndCloseAbout(guess);
                // Picks among the columns already filled, 0 to column - 1, so the clicked colour
                // is one the row holds. At column 0 there is none to pick.
                if (column > 0 && pick(m_choices, 100) < 10)
                    clickExpectingNothing(paletteImage(guess[pick(m_choices, column)]), &m_refused);
                if (pick(m_choices, 100) < 3)
                    clickSomewhereIdle();
                if (failed())
                    return;

                // These have to be set before the click: on the fourth piece the win box or the
                // lose dialog opens, is closed by the timer and fills the members in, all before
                // click returns.
                m_expectedTries = row + 1;
                m_winText.reset();
                m_revealed.reset();
                click(paletteImage(guess[column]));
                ++m_placed;
                if (failed())
                    return;
            }

            // Set only when a win box was closed during the last click. Its text must name the
            // tries counted from 1, so a win in row index 4 reads as 5 tries.
            if (m_winText) {
                const QString expected = QStringLiteral("Great Job. You got the correct answer in %1 tries").arg(row + 1);
                if (*m_winText != expected)
                    return failPlay(QStringLiteral("the win box said '%1'").arg(*m_winText));
                if (m_winLabel != rowCaption(4, 4))
                    return failPlay(QStringLiteral("the winning row read '%1'").arg(QString::fromStdString(m_winLabel)));
                ++m_wins;
                ++m_winsInRow[row + 1];
                return;
            }
            if (row < 9 && m_revealed)
                return failPlay(QStringLiteral("the lose dialog came after row %1").arg(row + 1));
            if (row == 9 && !m_revealed)
                return failPlay(QStringLiteral("no win box and no lose dialog after the tenth row"));

            // After a loss the board has already been emptied for the next game, so the tenth
            // label is taken from the copy that closeLoseDialog made.
            const std::string caption = row == 9 ? m_lastLabel : Form1::instance().rowLabel(std::int16_t(row)).Caption();
            const std::optional<Score> said = readLabel(caption);
            // Four positions without a win box would be a win that the game missed, so that is a
            // failure too and does not reach the solver.
            if (!said || said->positions == 4)
                return failPlay(QStringLiteral("row %1 reads '%2'").arg(row).arg(QString::fromStdString(caption)));
            solver.learn(guess, *said);
            if (solver.lost())
                return failPlay(QStringLiteral("no answer agrees with the labels of rows 1 to %1").arg(row + 1));
            if (m_revealed) {
                // The answer that the dialog reveals has to agree with every label shown.
                if (!solver.agrees(*m_revealed))
                    return failPlay(QStringLiteral("the revealed answer disagrees with the labels"));
                // Guesses that agree with all labels so far win well before the tenth row, so a
                // loss here means that the labels or the game went wrong.
                if (wrongRows == 0)
                    return failPlay(QStringLiteral("the solver lost a game it played from the first row"));
                ++m_losses;
                return;
            }
        }
    }

    // Clicks that must change nothing: a colour the row holds, anything while the
    // About box is open, the tray's background, a hole, a label.
    void clickExpectingNothing(const forms::Control& control, int* counter, QPoint at = {})
    {
        const Snapshot before = Snapshot::take(m_sounds);
        QTest::mouseClick(forms::widgetOf(control), Qt::LeftButton, {}, at.isNull() ? middleOf(control) : at);
        if (!(Snapshot::take(m_sounds) == before))
            failPlay(QStringLiteral("a click that should do nothing changed the board"));
        ++*counter;
    }

    void clickSomewhereIdle()
    {
        Form1& board = Form1::instance();
        switch (pick(m_choices, 3)) {
        case 0: {
            // The tray's border and the strip right of and below the pieces.
            const QWidget* tray = forms::widgetOf(board.trayPic);
            clickExpectingNothing(board.trayPic, &m_idleClicks, QPoint(tray->width() - 2, tray->height() - 2));
            break;
        }
        case 1:
            clickExpectingNothing(board.imgPlug(static_cast<std::int16_t>(pick(m_choices, 40))), &m_idleClicks);
            break;
        default:
            clickExpectingNothing(board.rowLabel(static_cast<std::int16_t>(pick(m_choices, 10))), &m_idleClicks);
            break;
        }
    }

    // A menu item chosen by its access keys, as a player at the keyboard would.
    bool chooseByKeys(forms::MenuArray& menu, Qt::Key menuKey, Qt::Key itemKey)
    {
        // A closed dialog can keep the focus here, with no window manager to hand it
        // back to the board.
        QWidget* window = forms::windowOf(Form1::instance());
        // Key presses reach the menu bar through the active window, so the board is made active
        // and waited for before Alt is sent.
        window->activateWindow();
        if (!QTest::qWaitFor([window] { return QApplication::activeWindow() == window; })) {
            failPlay(QStringLiteral("the board could not be made the active window"));
            return false;
        }
        QTest::keyClick(window, menuKey, Qt::AltModifier);
        // Alt and the menu's key open the popup, and the item's key then has to go to that popup
        // and not to the window.
        QMenu* popup = menu.impl().menu;
        if (!popup || !popup->isVisible()) {
            failPlay(QStringLiteral("Alt and the menu's access key did not open the menu"));
            return false;
        }
        QTest::keyClick(popup, itemKey);
        return true;
    }

    void chooseNew()
    {
        Form1& board = Form1::instance();
        // Alternates between a direct trigger and the keyboard, since m_abandoned goes up by one
        // after each dropped game.
        if (m_abandoned % 2 == 0)
            board.mnuFileItem.trigger(0);
        else if (!chooseByKeys(board.mnuFileItem, Qt::Key_F, Qt::Key_N))
            return;
        // Called by hand, because the direct trigger is a plain call that need not end in an
        // event. The checker also takes over the new answer at this point.
        m_checker.betweenEvents();
        if (!boardIsEmpty() || gameState.CurRow != 0 || gameState.PieceCount != 0)
            failPlay(QStringLiteral("\"&New\" left the board as it was"));
    }

    // Opens the About box in the middle of a row, tries the palette behind it, and
    // closes it by its button or its close box; the game stays where it was.
    void openAndCloseAbout(const Row& guess)
    {
        Form1& board = Form1::instance();
        const Snapshot before = Snapshot::take(m_sounds);
        // The parity picks the way to open, and the count halved picks the way to close, so four
        // boxes in a row cover all four combinations of trigger or keys with button or close box.
        if (m_aboutBoxes % 2 == 0)
            board.mnuHelpItem.trigger(0);
        else if (!chooseByKeys(board.mnuHelpItem, Qt::Key_H, Qt::Key_A))
            return;
        if (!Form3::isLoaded() || !Form3::instance().Visible() || board.Enabled())
            return failPlay(QStringLiteral("\"&About\" did not show the About box over the disabled board"));
        // A throwaway counter: these clicks are blocked by the disabled board and are not the
        // refusals that m_refused reports.
        int ignored = 0;
        clickExpectingNothing(paletteImage(guess[pick(m_choices, 4)]), &ignored);
        Form3& about = Form3::instance();
        if ((m_aboutBoxes / 2) % 2 == 0)
            click(about.cmdOK);
        else
            forms::windowOf(about)->close();
        ++m_aboutBoxes;
        if (Form3::isLoaded() || !board.Enabled())
            return failPlay(QStringLiteral("the About box did not close, or left the board disabled"));
        // The snapshot dates from before the box was opened, so opening, the blocked click and
        // closing together must leave pieces, labels, answer and sound count untouched.
        if (!(Snapshot::take(m_sounds) == before))
            failPlay(QStringLiteral("the About box changed the game"));
    }

    // Runs from the poll timer inside the win box's own loop and inside the wait
    // after a loss.
    void closeWhatIsOpen()
    {
        // The win box is looked for first, as it is modal and holds up everything else while it is
        // open.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible())
            return closeWinBox(box);
        if (!Form2::isLoaded() || !Form2::instance().Visible())
            return;
        // The dialog is the player's once its Load has returned and the board waits
        // for it; a loop of its own means this is still inside the dialog's Show.
        const QWindow* shown = forms::windowOf(Form2::instance())->windowHandle();
        if (shown && shown->isExposed() && QThread::currentThread()->loopLevel() == m_pumpLevel)
            closeLoseDialog();
    }

    void closeWinBox(QMessageBox* box)
    {
        // Text and label are saved while the box is open; once it closes, the game moves on and
        // clears the board.
        m_winText = box->text();
        if (box->windowTitle() != QStringLiteral("You Win!!!") || box->icon() != QMessageBox::Question)
            failPlay(QStringLiteral("a message box '%1' with icon %2").arg(box->windowTitle()).arg(int(box->icon())));
        m_winLabel = Form1::instance().rowLabel(static_cast<std::int16_t>(m_expectedTries - 1)).Caption();
        // Takes turns between the OK button, the Escape key and the close box, all of which have
        // to end the box.
        switch (m_winBoxes++ % 3) {
        case 0:
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                QTest::mouseClick(ok, Qt::LeftButton);
            break;
        case 1:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        default:
            box->close();
            break;
        }
        if (box->isVisible()) {
            failPlay(QStringLiteral("the win box stayed open"));
            // Closes the box by force after recording the failure; the click that opened it would
            // otherwise not return and the run would hang.
            box->done(QMessageBox::Ok);
        }
    }

    void closeLoseDialog()
    {
        Form2& dialog = Form2::instance();
        // Label and revealed colours are copied before the dialog closes, because the board is
        // emptied afterwards and playGame needs both.
        m_lastLabel = Form1::instance().rowLabel(9).Caption();
        Row revealed{};
        for (std::int16_t c = 0; c < 4; ++c)
            revealed[c] = static_cast<std::int16_t>(m_checker.colourOf(dialog.imgPlug(c)));
        m_revealed = revealed;

        // The dialog has no default or cancel button: Enter and Escape leave it open.
        if (m_loseDialogs % 8 == 0) {
            QTest::keyClick(forms::windowOf(dialog), Qt::Key_Return);
            QTest::keyClick(forms::windowOf(dialog), Qt::Key_Escape);
            if (!Form2::isLoaded())
                return failPlay(QStringLiteral("a key closed the lose dialog"));
        }

        QWidget* button = forms::widgetOf(dialog.imgButton);
        const QPoint middle = middleOf(dialog.imgButton);
        const auto pressAndRelease = [&](Qt::MouseButton which, QPoint releaseAt) {
            QTest::mousePress(button, which, {}, middle);
            // Between press and release the button has to show the very picture object kept in
            // imgDownSpare, so handles are compared and not pixels.
            if (dialog.imgButton.Picture().Handle() != dialog.imgDownSpare.Picture().Handle())
                failPlay(QStringLiteral("the pressed button does not look pressed"));
            QTest::mouseRelease(button, which, {}, releaseAt);
        };
        switch (m_loseDialogs++ % 4) {
        case 0: pressAndRelease(Qt::LeftButton, middle); break;
        case 1: pressAndRelease(Qt::RightButton, middle); break;
        // The point lies 40 pixels left of the button, so the dialog closes on the release itself,
        // wherever it happens, and not on a completed click.
        case 2: pressAndRelease(Qt::LeftButton, QPoint(-40, 60)); break;
        default: forms::windowOf(dialog)->close(); break;
        }
        if (Form2::isLoaded() || !Form1::instance().Enabled()) {
            failPlay(QStringLiteral("the lose dialog did not close, or left the board disabled"));
            // Free the board's wait, so that the failure is reported rather than hung on.
            Form2::Unload();
            Form1::instance().setEnabled(true);
        }
    }

    // Both seeds are fixed and the two generators are separate, so the choices and the answers are
    // repeatable and a change to the player's choices leaves the sequence of answer values as it
    // is.
    std::mt19937 m_choices{20240611};
    std::mt19937 m_answers{1680};
    BoardChecker m_checker;
    QTimer m_poll;
    int m_pumpLevel = 0;
    QString m_playFailure;

    // What the last scored row brought, as the player saw it.
    int m_expectedTries = 0;
    std::optional<QString> m_winText;
    std::string m_winLabel;
    std::optional<Row> m_revealed;
    std::string m_lastLabel;

    int m_wins = 0;
    int m_losses = 0;
    int m_abandoned = 0;
    // Eleven entries, so that the number of tries, 1 to 10, can be used as the index; entry 0
    // stays unused.
    std::array<int, 11> m_winsInRow{};
    int m_winBoxes = 0;
    int m_loseDialogs = 0;
    int m_aboutBoxes = 0;
    int m_refused = 0;
    int m_idleClicks = 0;
    int m_placed = 0;
    int m_sounds = 0;
    int m_beeps = 0;
};

int main(int argc, char** argv)
{
    // Written out instead of using QTEST_MAIN, which would create a plain QApplication without the
    // notify override that the checks hang on.
    SoakApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Created after the application and so destroyed before it, as its timer needs the application
    // while it exists.
    TestSoak test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_soak.moc"
