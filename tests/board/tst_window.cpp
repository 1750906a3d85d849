// tst_window.cpp: the board window: its state at start, its geometry and palette, the draw of the answer, and the File menu.
#include "tests/board/boardtest.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>

#include <cmath>
#include <map>
#include <set>

using namespace boardtest;

// Each test loads Form1 itself and drives it through its members and through clicks, then compares
// the global gameState with what the board shows. The answer is drawn during Load, so a test that
// needs a known one queues colours with drawColours beforehand. init and cleanup run around each
// test and data row, which keeps state, sounds and windows from carrying over.
class TestBoardWindow : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // gameState is a global that outlives the form, so it has to be zeroed here; a row half
        // played in one test would otherwise be there when the next one loads the board.
        gameState = GameState{};
        m_sounds = std::make_unique<SoundCounter>();
    }

    void cleanup()
    {
        // The forms go first, while the sound counter still exists, and the check for open windows
        // comes last because it looks at what the unloading left.
        unloadEverything();
        m_sounds.reset();
        QVERIFY(noWindowLeftOpen());
    }

    void startsWithAFreshGame()
    {
        Form1::Load();
        Form1& board = Form1::instance();

        const Row drawn = answer();
        const std::set<std::int16_t> distinct(drawn.begin(), drawn.end());
        // A set drops repeats, so four entries for four colours prove that no colour was drawn
        // twice. It is also sorted, which lets the next line bound all four values by looking at
        // the smallest and the largest.
        QCOMPARE(distinct.size(), std::size_t(4));
        QVERIFY(*distinct.begin() >= 1 && *distinct.rbegin() <= 8);
        QCOMPARE(gameState.Answer[4], std::int16_t(0));
        QCOMPARE(gameState.PieceCount, std::int16_t(0));
        QCOMPARE(gameState.CurRow, std::int16_t(0));
        QCOMPARE(gameState.ColorsRight, std::int16_t(0));
        QCOMPARE(gameState.PositionsRight, std::int16_t(0));
        QCOMPARE(gameState.IconFrame, std::int16_t(0));
        QCOMPARE(gameState.Guess, (std::array<std::int16_t, 5>{}));
        QVERIFY(boardIsEmpty());
        QVERIFY(board.Visible());

        // Every palette piece has a picture object of its own, which no hole shares.
        std::set<std::int32_t> handles{board.imgSpare.Picture().Handle()};
        // One handle for the empty hole plus eight for the palette makes nine only if no two are
        // equal. The colour of a hole is read back by comparing handles, so two pieces sharing one
        // could not be told apart.
        for (std::int16_t colour = 1; colour <= 8; ++colour)
            handles.insert(paletteImage(colour).Picture().Handle());
        QCOMPARE(handles.size(), std::size_t(9));
        QVERIFY(!handles.count(0));
    }

    void opensCentredAtItsRunTimeSize()
    {
        Form1::Load();
        Form1& board = Form1::instance();
        // Sizes are in twips, 15 to the pixel: 4215 is 281 pixels for the whole window, and 5745
        // is 383 pixels for the client area alone, without frame or menu bar.
        QCOMPARE(board.Width(), 4215.0f);
        QCOMPARE(forms::clientOf(board)->height() * forms::TwipsPerPixel, 5745.0f);
        QCOMPARE(board.Left(), (forms::Screen::Width() - 4215) / 2);
        QCOMPARE(board.Top(), (forms::Screen::Height() - board.Height()) / 2);
        // The width is odd and the screen's twips even: the half twip is kept.
        QCOMPARE(board.Left() - std::floor(board.Left()), 0.5f);

        // The picture stores lie beyond the run-time width.
        const QRect client = forms::clientOf(board)->rect();
        // A store that reached into the client area by a single pixel would show on the board, so
        // the rectangles may not overlap at all.
        for (std::int16_t i = 0; i < 4; ++i)
            QVERIFY(!client.intersects(forms::widgetOf(board.imgIcon(i))->geometry()));
        QVERIFY(!client.intersects(forms::widgetOf(board.imgSpare)->geometry()));
    }

    void labelsShowTheirWholeText()
    {
        Form1::Load();
        Form1& board = Form1::instance();
        std::vector<forms::Label*> labels{&board.correctLabel, &board.colorLabel};
        for (std::int16_t r = 0; r < 10; ++r)
            labels.push_back(&board.rowLabel(r));
        // Counts of 4 and 4 are the highest a row can score; the other labels are measured with
        // the text they start with.
        board.rowLabel(9).setCaption(rowCaption(4, 4));
        for (forms::Label* label : labels) {
            auto* widget = qobject_cast<QLabel*>(forms::widgetOf(*label));
            QVERIFY(widget->font().bold());
            // The text is measured in the widget's own bold font, since bold characters can run
            // wider than regular ones.
            const int needed = QFontMetrics(widget->font()).horizontalAdvance(widget->text());
            QVERIFY2(needed <= widget->width(), qPrintable(widget->text()));
        }
    }

    void paletteShowsTheColoursInOrder()
    {
        Form1::Load();
        Form1& board = Form1::instance();
        QWidget* client = forms::clientOf(board);
        const QImage shot = client->grab().toImage();
        QWidget* tray = forms::widgetOf(board.trayPic);
        // The screenshot is of the client area, so the tray's inner corner, inside its border, is
        // first mapped into client coordinates.
        const QPoint inside = tray->mapTo(client, tray->contentsRect().topLeft());
        const QRgb display[] = {0xFF0000, 0x0000FF, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xCCCCCC};
        for (std::int16_t colour = 1; colour <= 8; ++colour) {
            // The tray holds four pieces to a row in cells of 25 pixels. Colour 6 gives row 1 and
            // column 1, so its centre is sampled 37 pixels right of and below the inner corner.
            const int row = (colour - 1) / 4;
            const int column = (colour - 1) % 4;
            const QPoint centre = inside + QPoint(column * 25 + 12, row * 25 + 12);
            // The mask drops the alpha byte, and comparing hexadecimal text makes a failure print
            // readable colours.
            QCOMPARE(QString::number(shot.pixel(centre) & 0xFFFFFF, 16), QString::number(display[colour - 1], 16));
        }
    }

    void drawsFromTheGenerator_data()
    {
        QTest::addColumn<std::vector<float>>("values");
        QTest::addColumn<Row>("expected");

        const float justBelowOne = std::nextafter(1.0f, 0.0f);
        // A value v stands for colour floor(v * 8) + 1, so 0.375 gives 4 and the largest float
        // below 1 gives 8, not 9.
        QTest::newRow("zero gives 1") << std::vector<float>{0.0f, 0.125f, 0.25f, 0.375f} << Row{1, 2, 3, 4};
        QTest::newRow("just below one gives 8") << std::vector<float>{justBelowOne, 0.0f, 0.5f, 0.25f} << Row{8, 1, 5, 3};
        QTest::newRow("kept in draw order") << std::vector<float>{0.875f, 0.75f, 0.625f, 0.5f} << Row{8, 7, 6, 5};
        // The values map to 5, 5, 5, 5, 1, 8 and 3. The three repeats of 5 are passed over, so
        // seven values are used up for four colours.
        QTest::newRow("repeats dropped")
            << std::vector<float>{0.5f, 0.5f, 0.6f, 0.5f, 0.1f, 0.9f, 0.3f} << Row{5, 1, 8, 3};
        QTest::newRow("edges of a colour")
            << std::vector<float>{0.1249999f, 0.125f, 0.2499999f, 0.25f, 0.99f} << Row{1, 2, 3, 8};
    }

    void drawsFromTheGenerator()
    {
        QFETCH(std::vector<float>, values);
        QFETCH(Row, expected);
        // These four feed the draw made by Load; the test's own values are installed only
        // afterwards and so go to AIPicker alone.
        drawColours({1, 2, 3, 4});
        Form1::Load();

        std::size_t taken = 0;
        // at() throws when more values are asked for than the row supplies, and the later
        // comparison of taken with the size catches a draw that uses fewer.
        forms::testing::setRandomSource([&] { return values.at(taken++); });
        Form1::instance().AIPicker();
        QCOMPARE(answer(), expected);
        QCOMPARE(taken, values.size());
        QCOMPARE(gameState.Answer[4], std::int16_t(0));
    }

    void drawsEveryAnswerAboutEquallyOften()
    {
        Form1::Load();
        Form1& board = Form1::instance();
        // Ordered answers of four different colours out of eight: 1,680 of them, drawn 60 times
        // each on average, which makes 100,800 draws.
        constexpr int answers = 8 * 7 * 6 * 5;
        constexpr int perAnswer = 60;
        std::map<Row, int> counts;
        for (int i = 0; i < answers * perAnswer; ++i) {
            board.AIPicker();
            ++counts[answer()];
        }
        QCOMPARE(int(counts.size()), answers);
        double chiSquare = 0;
        for (const auto& [drawn, count] : counts) {
            QCOMPARE(std::set<std::int16_t>(drawn.begin(), drawn.end()).size(), std::size_t(4));
            // An answer drawn 66 times adds 36 / 60 = 0.6. The limit below works out at 2,027, six
            // standard deviations above the mean, so a fair generator practically stays under it.
            chiSquare += std::pow(count - perAnswer, 2) / perAnswer;
        }
        // 1,679 degrees of freedom: mean 1,679, standard deviation about 58.
        QVERIFY2(chiSquare < 1679 + 6 * 58, qPrintable(QString::number(chiSquare)));
    }

    void newGameEmptiesTheBoard_data()
    {
        QTest::addColumn<std::vector<std::int16_t>>("played");
        QTest::newRow("mid-row") << std::vector<std::int16_t>{5, 6};
        // Eleven pieces fill two rows and leave three in the third. Neither full row wins against
        // 1 2 3 4: the first shares no colour with it, the second has all four colours but none in
        // place.
        QTest::newRow("after several rows") << std::vector<std::int16_t>{5, 6, 7, 8, 2, 1, 4, 3, 1, 2, 5};
    }

    void newGameEmptiesTheBoard()
    {
        QFETCH(std::vector<std::int16_t>, played);
        // Load takes the first four colours as its answer and "New" takes the next four, which is
        // how the test can tell that a new answer was drawn.
        drawColours({1, 2, 3, 4, 8, 7, 6, 5});
        Form1::Load();
        Form1& board = Form1::instance();
        clickColours(played);
        QVERIFY(!boardIsEmpty());
        // A frame other than 0 shows that a new game leaves the icon's animation alone instead of
        // restarting it.
        gameState.IconFrame = 2;
        const bool animating = board.Timer1.Enabled();

        board.mnuFileItem.trigger(0);
        QVERIFY(boardIsEmpty());
        QCOMPARE(answer(), (Row{8, 7, 6, 5}));
        QCOMPARE(gameState.PieceCount, std::int16_t(0));
        QCOMPARE(gameState.CurRow, std::int16_t(0));
        QCOMPARE(gameState.IconFrame, std::int16_t(2));
        QCOMPARE(board.Timer1.Enabled(), animating);

        // A click after the reset has to land in the very first hole, which proves that the game
        // goes on from row 0 and not from where it was dropped.
        click(board.imgRed);
        QCOMPARE(holeHandle(0), board.imgRed.Picture().Handle());
        QCOMPARE(gameState.PieceCount, std::int16_t(1));
    }

    void exitEndsTheProgram_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("File Exit") << false;
        QTest::newRow("close box") << true;
    }

    void exitEndsTheProgram()
    {
        QFETCH(bool, closeBox);
        Form1::Load();
        clickColours({3, 4});
        // The QPointer turns null when the window is destroyed. The form counts as unloaded at
        // once, but its window may go only when events run, hence the retrying check at the end.
        QPointer<QWidget> window = forms::windowOf(Form1::instance());
        if (closeBox)
            window->close();
        else
            Form1::instance().mnuFileItem.trigger(1);
        QVERIFY(!Form1::isLoaded());
        QCOMPARE(forms::detail::loadedFormCount(), 0);
        QTRY_VERIFY(window.isNull());
    }

private:
    std::unique_ptr<SoundCounter> m_sounds;
};

QTEST_MAIN(TestBoardWindow)
#include "tst_window.moc"
