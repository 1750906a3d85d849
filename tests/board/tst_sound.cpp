// tst_sound.cpp: the pop of a placed piece, heard through SDL's disk audio driver: played whole before the piece shows.
#include "tests/board/boardtest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>

#include <SDL.h>

#include <atomic>
#include <thread>

using namespace boardtest;

namespace {

// The samples of the pop as the player decodes them, 16-bit mono.
std::vector<std::int16_t> decodedPop()
{
    const auto image = forms::LoadResData("PopSound", "WAVE");
    if (!image)
        return {};
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(image->data(), int(image->size())), 1, &spec, &samples, &length))
        return {};
    std::vector<std::int16_t> pop(length / 2);
    std::memcpy(pop.data(), samples, pop.size() * 2);
    SDL_FreeWAV(samples);
    return pop;
}

std::vector<std::int16_t> heard()
{
    QFile file(qEnvironmentVariable("TARNWHEEL_AUDIO_FILE"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(std::size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

qint64 heardBytes()
{
    return QFile(qEnvironmentVariable("TARNWHEEL_AUDIO_FILE")).size();
}

// How often the whole pop, every sample of it, stands in what was played.
int wholePopsIn(const std::vector<std::int16_t>& output, const std::vector<std::int16_t>& pop)
{
    std::size_t loud = 0;
    while (loud < pop.size() && std::abs(pop[loud]) < 1000)
        ++loud;
    int found = 0;
    for (std::size_t at = 0; at + pop.size() <= output.size(); ++at) {
        if (output[at + loud] == pop[loud] && std::equal(pop.begin(), pop.end(), output.begin() + std::ptrdiff_t(at))) {
            ++found;
            at += pop.size() - 1;
        }
    }
    return found;
}

// Notes when a hole is first painted showing a given piece.
class PaintWatch : public QObject {
public:
    PaintWatch(forms::Image& hole, std::int32_t piece, const QElapsedTimer& clock)
        : m_hole(hole), m_piece(piece), m_clock(clock)
    {
        forms::widgetOf(hole)->installEventFilter(this);
    }
    qint64 paintedAt = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && paintedAt < 0 && m_hole.Picture().Handle() == m_piece)
            paintedAt = m_clock.elapsed();
        return false;
    }

private:
    forms::Image& m_hole;
    std::int32_t m_piece;
    const QElapsedTimer& m_clock;
};

void postClick(QWidget* widget)
{
    const QPointF at = widget->rect().center();
    const QPointF global = widget->mapToGlobal(at);
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

} // namespace

class TestSound : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        unloadEverything();
        QVERIFY(noWindowLeftOpen());
    }

    void popEndsBeforeThePieceShows()
    {
        const std::vector<std::int16_t> pop = decodedPop();
        QVERIFY(pop.size() > 22050 / 4);
        const qint64 popMs = qint64(pop.size()) * 1000 / 22050;

        gameState = GameState{};
        drawColours({1, 2, 3, 4});
        Form1::Load();
        Form1& board = Form1::instance();
        QElapsedTimer clock;
        PaintWatch red(board.imgPlug(0), board.imgRed.Picture().Handle(), clock);
        PaintWatch blue(board.imgPlug(1), board.imgBlue.Picture().Handle(), clock);

        // Two more clicks arrive while the first pop plays: red again, which the row
        // already holds, and blue.
        std::atomic<qint64> postedAt{-1};
        std::thread player([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(popMs / 3));
            postClick(forms::widgetOf(board.imgRed));
            postClick(forms::widgetOf(board.imgBlue));
            postedAt = clock.elapsed();
        });
        clock.start();
        click(board.imgRed);
        const qint64 firstClickEnded = clock.elapsed();
        player.join();

        QVERIFY(red.paintedAt >= popMs);
        QVERIFY(red.paintedAt <= firstClickEnded);
        QVERIFY(postedAt >= 0 && postedAt < red.paintedAt);
        // The clicks made meanwhile waited for the first one to end.
        QCOMPARE(gameState.PieceCount, std::int16_t(1));
        QCOMPARE(holeHandle(1), board.imgSpare.Picture().Handle());

        QTRY_COMPARE(gameState.PieceCount, std::int16_t(2));
        QCOMPARE(holeHandle(0), board.imgRed.Picture().Handle());
        QCOMPARE(holeHandle(1), board.imgBlue.Picture().Handle());
        QCOMPARE(gameState.Guess[1], std::int16_t(2));
        QVERIFY(blue.paintedAt >= red.paintedAt + popMs);

        // The driver keeps writing silence while the device is open; once that has
        // pushed out its buffers, the file holds one whole pop per placed piece.
        const qint64 written = heardBytes();
        QTRY_VERIFY_WITH_TIMEOUT(heardBytes() >= written + 32768, 2500);
        QCOMPARE(wholePopsIn(heard(), pop), 2);
    }
};

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
