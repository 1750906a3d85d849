// tst_sound.cpp: synchronous WAVE playback, heard through what SDL's disk driver wrote.
#include "platform/forms.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <SDL.h>

using namespace forms;

namespace {

std::vector<std::byte> popSound()
{
    auto bytes = LoadResData("PopSound", "WAVE");
    return bytes ? *bytes : std::vector<std::byte>{};
}

// The samples SDL decodes from the image, as the player hears them.
QByteArray decoded(const std::vector<std::byte>& image)
{
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "dropframe");
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(image.data(), static_cast<int>(image.size())), 1, &spec, &samples, &length))
        return {};
    QByteArray out(reinterpret_cast<const char*>(samples), static_cast<int>(length));
    SDL_FreeWAV(samples);
    return out;
}

QByteArray played()
{
    QFile file(qEnvironmentVariable("TARNWHEEL_AUDIO_FILE"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSound : public QObject {
    Q_OBJECT

private slots:
    void playsToTheEndBeforeReturning()
    {
        if (qEnvironmentVariableIsSet("TARNWHEEL_NO_AUDIO"))
            QSKIP("runs with a device only");
        const auto image = popSound();
        QCOMPARE(image.size(), std::size_t(3208));
        const QByteArray samples = decoded(image);
        QCOMPARE(samples.size(), 6088 * 2);

        QElapsedTimer timer;
        timer.start();
        QVERIFY(sndPlaySoundA(image, SND_MEMORY));
        const qint64 elapsed = timer.elapsed();
        QVERIFY2(elapsed >= 276, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
        // Every decoded sample reaches the device. The disk driver writes through a
        // buffered file, so its last kilobytes show in the file a little later.
        QTRY_VERIFY(played().indexOf(samples) >= 0);
        const qsizetype first = played().indexOf(samples);

        // A second sound follows on the open device and is written in full too.
        QVERIFY(sndPlaySoundA(image, SND_MEMORY));
        QTRY_VERIFY(played().indexOf(samples, first + 1) > first);
    }

    void refusesWhatItCannotPlay_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("flags");
        QTest::newRow("not a wave") << QByteArray("RIFF\x10\0\0\0JUNKJUNKJUNKJUNK", 24) << int(SND_MEMORY);
        QTest::newRow("too short") << QByteArray("RIF") << int(SND_MEMORY);
        QTest::newRow("not in memory") << QByteArray(3208, '\0') << int(SND_SYNC);
    }

    void refusesWhatItCannotPlay()
    {
        QFETCH(QByteArray, image);
        QFETCH(int, flags);
        const auto* data = reinterpret_cast<const std::byte*>(image.constData());
        QVERIFY(!sndPlaySoundA({data, static_cast<std::size_t>(image.size())}, static_cast<std::uint32_t>(flags)));
    }

    void noDeviceFailsAtOnce()
    {
        if (!qEnvironmentVariableIsSet("TARNWHEEL_NO_AUDIO"))
            QSKIP("runs without a device only");
        const auto image = popSound();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!sndPlaySoundA(image, SND_MEMORY));
        QVERIFY(!sndPlaySoundA(image, SND_MEMORY));
        QVERIFY(timer.elapsed() < 250);
    }
};

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
