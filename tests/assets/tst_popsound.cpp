// tst_popsound.cpp: the pop as the game plays it: its RIFF layout, and its samples once SDL has decoded it.
#include <QFile>
#include <QtTest>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Checks the pop's sound resource in two ways: byte by byte as a RIFF file, and as the samples SDL
// decodes from it. initTestCase runs first and fills the members that the other slots only read;
// the raw bytes feed the layout and block-header tests, and the two decoded sample lists feed the
// rest. The envelope, peak, decay and spectrum tests measure loudness over time and energy over
// frequency within tolerances. They confirm the sample count first, since an empty or short list
// would put their indexes out of range.
constexpr int kSampleRate = 22050;
// Six full blocks of 1012 samples and a short one of 16: its 14 bytes are a 7-byte header, which
// carries two samples, and 7 bytes of two samples each, so 6072 + 16 = 6088.
constexpr int kSampleCount = 6088;

QByteArray little16(quint32 value)
{
    QByteArray bytes;
    bytes.append(char(value & 0xFF)).append(char(value >> 8 & 0xFF));
    return bytes;
}

QByteArray little32(quint32 value) { return little16(value & 0xFFFF) + little16(value >> 16); }

// Rounds to the nearest sample, so stretches that meet at the same millisecond also meet at the
// same index, without gap or overlap: 84 ms gives 1852.2, hence 1852.
int sampleAt(double ms) { return int(std::lround(ms * kSampleRate / 1000.0)); }

} // namespace

class TestPopSound : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void riffLayout_data();
    void riffLayout();
    void blockHeaders();
    void decodedFormat();
    void envelope_data();
    void envelope();
    void peak();
    void steadyDecay();
    void spectrum();

private:
    static std::vector<qint16> decode(const QByteArray& wave, SDL_AudioSpec* spec);

    QByteArray m_wave;
    SDL_AudioSpec m_spec{};
    std::vector<qint16> m_samples;
    std::vector<qint16> m_wholeBlockSamples;
};

void TestPopSound::initTestCase()
{
    // The game finds the sound by type and name, exactly so.
    QFile file(QStringLiteral(":/WAVE/POPSOUND"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_wave = file.readAll();

    // Decoded from memory the way the game decodes it before playing it: with SDL's
    // default, which stops before the last, shorter block, and told to decode that too.
    m_wholeBlockSamples = decode(m_wave, &m_spec);
    // Set only after the first decode, which relies on the default, and reset after the second,
    // since a hint applies to the whole process.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "dropframe");
    m_samples = decode(m_wave, &m_spec);
    SDL_ResetHint(SDL_HINT_WAVE_TRUNCATION);
}

// Returns an empty list on failure, which the sample-count checks in the tests then report. The
// bytes of wave must stay in place during the call, as SDL reads them without copying them first.
std::vector<qint16> TestPopSound::decode(const QByteArray& wave, SDL_AudioSpec* spec)
{
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* stream = SDL_RWFromConstMem(wave.constData(), int(wave.size()));
    // The 1 hands the stream over to SDL, which closes it whether or not decoding succeeds.
    if (!stream || !SDL_LoadWAV_RW(stream, 1, spec, &buffer, &length)) {
        qWarning() << "SDL cannot decode the pop:" << SDL_GetError();
        return {};
    }
    // SDL reports a length in bytes, so half of it is the number of 16-bit samples; decodedFormat
    // checks that the format is 16-bit.
    std::vector<qint16> samples(length / 2);
    std::memcpy(samples.data(), buffer, samples.size() * 2);
    SDL_FreeWAV(buffer);
    return samples;
}

void TestPopSound::riffLayout_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("RIFF") << 0 << QByteArray("RIFF");
    QTest::newRow("RIFF length") << 4 << little32(3200);
    QTest::newRow("WAVE") << 8 << QByteArray("WAVE");
    QTest::newRow("fmt") << 12 << QByteArray("fmt ");
    QTest::newRow("fmt length") << 16 << little32(50);
    QTest::newRow("Microsoft ADPCM") << 20 << little16(2);
    QTest::newRow("mono") << 22 << little16(1);
    QTest::newRow("samples a second") << 24 << little32(22050);
    QTest::newRow("bytes a second") << 28 << little32(11155);
    QTest::newRow("block alignment") << 32 << little16(512);
    QTest::newRow("bits a sample") << 34 << little16(4);
    QTest::newRow("extra format bytes") << 36 << little16(32);
    QTest::newRow("samples a block") << 38 << little16(1012);
    QTest::newRow("coefficient pairs") << 40 << little16(7);
    QByteArray pairs;
    // Masking stores a negative coefficient as 16-bit two's complement: -256 becomes 0xFF00,
    // written 00 FF. The seven pairs take 28 bytes and, with the two 16-bit counts before them,
    // make up the 32 extra format bytes.
    for (int coefficient : {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232})
        pairs += little16(quint32(coefficient) & 0xFFFF);
    QTest::newRow("the standard coefficients") << 42 << pairs;
    QTest::newRow("fact") << 70 << QByteArray("fact");
    QTest::newRow("fact length") << 74 << little32(4);
    QTest::newRow("6,088 samples") << 78 << little32(6088);
    QTest::newRow("data") << 82 << QByteArray("data");
    QTest::newRow("six blocks and 14 bytes") << 86 << little32(6 * 512 + 14);
    QTest::newRow("LIST") << 3176 << QByteArray("LIST");
    QTest::newRow("LIST length") << 3180 << little32(24);
    QTest::newRow("INFO") << 3184 << QByteArray("INFO");
    QTest::newRow("ICRD") << 3188 << QByteArray("ICRD");
    QTest::newRow("ICRD length") << 3192 << little32(12);
    QTest::newRow("date of creation") << 3196 << QByteArray("2026-12-26\0\0", 12);
}

void TestPopSound::riffLayout()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    // The RIFF length leaves out the first 8 bytes, so 3200 + 8 must be the whole size, with
    // nothing after the last chunk.
    QCOMPARE(m_wave.size(), 3208);
    QCOMPARE(m_wave.mid(offset, expected.size()), expected);
}

void TestPopSound::blockHeaders()
{
    // Each block starts with a coefficient index that a decoder knows and a step size it
    // can start from.
    for (int block = 0; block < 7; ++block) {
        const int offset = 90 + block * 512;
        QVERIFY2(quint8(m_wave[offset]) < 7, qPrintable(QStringLiteral("block %1").arg(block)));
        // The step is stored low byte first; quint8 keeps a byte of 0x80 or more from turning
        // negative and setting the upper bits.
        const int delta = quint8(m_wave[offset + 1]) | quint8(m_wave[offset + 2]) << 8;
        QVERIFY2(delta >= 16, qPrintable(QStringLiteral("block %1: step %2").arg(block).arg(delta)));
    }
}

void TestPopSound::decodedFormat()
{
    QCOMPARE(m_spec.freq, kSampleRate);
    QCOMPARE(int(m_spec.channels), 1);
    QCOMPARE(m_spec.format, SDL_AudioFormat(AUDIO_S16SYS));
    QCOMPARE(int(m_samples.size()), kSampleCount);
    // Without the last block the pop is six whole blocks long and otherwise the same.
    QCOMPARE(int(m_wholeBlockSamples.size()), 6 * 1012);
    // std::equal takes its length from the first list alone, so the size checks must come first to
    // keep it within m_samples.
    QVERIFY(std::equal(m_wholeBlockSamples.begin(), m_wholeBlockSamples.end(), m_samples.begin()));
}

void TestPopSound::envelope_data()
{
    // The loudest sample of each stretch, against full scale 32,767.
    QTest::addColumn<double>("fromMs");
    QTest::addColumn<double>("toMs");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("atMost");
    QTest::newRow("silence before the pop") << 0.0 << 84.0 << 0 << 0;
    QTest::newRow("the tone sets in") << 84.0 << 88.0 << 1000 << 32767;
    QTest::newRow("full scale about 97 ms") << 94.0 << 100.0 << 29205 << 32767;        // within 1 dB
    // 20 dB down is a tenth of full scale, about 3277; 3 dB either way is a factor of about 1.41,
    // hence roughly 2320 to 4630.
    QTest::newRow("20 dB down at 120 ms") << 119.0 << 121.0 << 2320 << 4626;            // within 3 dB
    QTest::newRow("a faint tail up to 218 ms") << 170.0 << 218.0 << 1 << 328;           // under -40 dB
    QTest::newRow("silence from 218 ms to the end") << 218.0 << 276.1 << 0 << 0;
}

void TestPopSound::envelope()
{
    QFETCH(double, fromMs);
    QFETCH(double, toMs);
    QFETCH(int, atLeast);
    QFETCH(int, atMost);
    QCOMPARE(int(m_samples.size()), kSampleCount);
    int loudest = 0;
    // The end is exclusive and capped at the sample count. Widening to int before qAbs lets -32768
    // count as 32768, which even the 32767 limit rejects.
    for (int n = sampleAt(fromMs); n < qMin(sampleAt(toMs), kSampleCount); ++n)
        loudest = qMax(loudest, qAbs(int(m_samples[std::size_t(n)])));
    QVERIFY2(loudest >= atLeast && loudest <= atMost, qPrintable(QString::number(loudest)));
}

void TestPopSound::peak()
{
    QCOMPARE(int(m_samples.size()), kSampleCount);
    int loudest = 0;
    for (int n = 1; n < kSampleCount; ++n)
        if (qAbs(int(m_samples[std::size_t(n)])) > qAbs(int(m_samples[std::size_t(loudest)])))
            loudest = n;
    const double ms = loudest * 1000.0 / kSampleRate;
    QVERIFY2(ms >= 94.0 && ms <= 100.0, qPrintable(QString::number(ms)));
}

void TestPopSound::steadyDecay()
{
    // After the peak the pop only fades: no 4 ms stretch is louder than the one before it.
    QCOMPARE(int(m_samples.size()), kSampleCount);
    auto energy = [this](double fromMs) {
        double sum = 0;
        for (int n = sampleAt(fromMs); n < sampleAt(fromMs + 4.0); ++n)
            sum += double(m_samples[std::size_t(n)]) * m_samples[std::size_t(n)];
        return sum;
    };
    double previous = energy(98.0);
    // Each window is compared with its direct neighbour, not with the peak, and the last one
    // starts at 210 ms. As 4 ms is 88.2 samples, a window holds 88 or 89, a difference that the
    // 1.12 allowance absorbs.
    for (double ms = 102.0; ms + 4.0 <= 214.0; ms += 4.0) {
        const double current = energy(ms);
        QVERIFY2(current <= previous * 1.12, qPrintable(QStringLiteral("louder at %1 ms").arg(ms))); // 0.5 dB
        previous = current;
    }
}

void TestPopSound::spectrum()
{
    // Nearly all the energy lies between 500 Hz and 1 kHz, strongest near 850 Hz. Goertzel
    // on every bin of the whole sound gives its spectrum.
    QCOMPARE(int(m_samples.size()), kSampleCount);
    const int bins = kSampleCount / 2;
    double total = 0;
    double inBand = 0;
    double strongest = 0;
    double strongestHertz = 0;
    // Starting at 1 leaves out the constant offset, and the last bin is half the sample rate. Bins
    // lie 22050 / 6088, about 3.62 Hz, apart, so bin 235 stands for about 851 Hz.
    for (int k = 1; k <= bins; ++k) {
        const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * k / kSampleCount);
        double previous = 0;
        double beforePrevious = 0;
        // The recurrence keeps just its last two values; after the final sample they give the
        // bin's squared magnitude, with no need for its phase.
        for (qint16 sample : m_samples) {
            const double current = sample + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
        const double hertz = double(k) * kSampleRate / kSampleCount;
        total += power;
        if (hertz >= 500.0 && hertz <= 1000.0)
            inBand += power;
        if (power > strongest) {
            strongest = power;
            strongestHertz = hertz;
        }
    }
    QVERIFY2(inBand >= 0.95 * total, qPrintable(QStringLiteral("%1 of the energy in the band").arg(inBand / total)));
    QVERIFY2(strongestHertz >= 800.0 && strongestHertz <= 900.0, qPrintable(QString::number(strongestHertz)));
}

QTEST_GUILESS_MAIN(TestPopSound)
#include "tst_popsound.moc"
