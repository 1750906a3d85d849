// pop.cpp: the popping sound: synthesis, the MS ADPCM encoder and the RIFF WAVE file.
#include "assets.h"
#include "numeric.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace assetgen {

namespace {

constexpr int kSampleRate = 22050;
constexpr int kSampleCount = 6088; // 276 ms
constexpr int kBlockAlign = 512;
constexpr int kBlockHeader = 7;
constexpr int kSamplesPerBlock = (kBlockAlign - kBlockHeader) * 2 + 2; // 1,012
constexpr std::size_t kFileSize = 3208;
// The date of creation in the file's INFO list, padded with zeros to its even size.
constexpr std::string_view kCreationDate{"2026-12-26\0\0", 12};

// The shape of the pop, in milliseconds.
constexpr double kOnset = 84.0;
constexpr double kPeak = 97.0;
constexpr double kTwentyDecibelsDown = 120.0;
constexpr double kSilentFrom = 218.0;
constexpr double kToneHertz = 850.0;
constexpr double kPeakLevel = 0.98 * 32767.0;

// Decibels below the peak, after the peak: a quick fall of 20 dB, as the pop itself, then
// a slower ring that fades to nothing just as the pop has to be silent.
double decibelsDown(double ms)
{
    if (ms < kTwentyDecibelsDown)
        return 20.0 * (ms - kPeak) / (kTwentyDecibelsDown - kPeak);
    return 20.0 + 50.0 * (ms - kTwentyDecibelsDown) / (kSilentFrom - kTwentyDecibelsDown);
}

std::array<std::int16_t, kSampleCount> synthesisePop()
{
    constexpr double kNepersPerDecibel = 0.11512925464970229; // ln(10) / 20
    std::array<std::int16_t, kSampleCount> samples{};
    for (int n = 0; n < kSampleCount; ++n) {
        const double ms = n * 1000.0 / kSampleRate;
        if (ms < kOnset || ms >= kSilentFrom)
            continue;
        double envelope;
        if (ms < kPeak) {
            // A raised-cosine swell from nothing to full scale.
            const double rise = (ms - kOnset) / (kPeak - kOnset);
            envelope = 0.5 - 0.5 * cosineOfTurns(0.5 * rise);
        } else {
            envelope = expNegative(kNepersPerDecibel * decibelsDown(ms)) * (1.0 - smoothstep(kSilentFrom - 8.0, kSilentFrom, ms));
        }
        // The tone is phased to crest exactly at the peak.
        const double wave = cosineOfTurns(kToneHertz * (ms - kPeak) / 1000.0);
        samples[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(std::lround(kPeakLevel * envelope * wave));
    }
    return samples;
}

// The seven coefficient pairs that every MS ADPCM decoder knows.
constexpr std::array<std::array<int, 2>, 7> kCoefficients{{
    {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232},
}};
constexpr std::array<int, 16> kAdaptation{230, 230, 230, 230, 307, 409, 512, 614,
                                          768, 614, 512, 409, 307, 230, 230, 230};

// The decoder's state, stepped exactly as SDL steps it (truncating division, delta
// between 16 and 65,535), so that the encoder's choices are judged by what is heard.
struct DecoderState {
    int coefficient1 = 256;
    int coefficient2 = 0;
    int delta = 16;
    int sample1 = 0;
    int sample2 = 0;

    int predict() const { return (sample1 * coefficient1 + sample2 * coefficient2) / 256; }
    int apply(int nibble) // nibble -8..7
    {
        const int sample = std::clamp(predict() + nibble * delta, -32768, 32767);
        sample2 = sample1;
        sample1 = sample;
        delta = std::clamp(delta * kAdaptation[static_cast<std::size_t>(nibble & 15)] / 256, 16, 65535);
        return sample;
    }
};

struct EncodedBlock {
    Bytes bytes;
    long long squaredError = std::numeric_limits<long long>::max();
};

EncodedBlock encodeBlock(const std::int16_t* samples, int count, int predictor, int initialDelta)
{
    DecoderState state;
    state.coefficient1 = kCoefficients[static_cast<std::size_t>(predictor)][0];
    state.coefficient2 = kCoefficients[static_cast<std::size_t>(predictor)][1];
    state.delta = initialDelta;
    // The header carries the first two samples whole, the newer one first.
    state.sample2 = samples[0];
    state.sample1 = samples[1];

    ByteWriter out;
    out.put8(static_cast<std::uint32_t>(predictor));
    out.putSigned16(initialDelta);
    out.putSigned16(state.sample1);
    out.putSigned16(state.sample2);

    EncodedBlock block;
    block.squaredError = 0;
    int pending = -1;
    for (int i = 2; i < count; ++i) {
        // Greedy: the nibble whose decoded sample lands nearest, the smaller one on a tie.
        const int target = samples[i];
        const int predicted = state.predict();
        int best = 0;
        long long bestError = std::numeric_limits<long long>::max();
        for (int nibble : {0, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6, -7, 7, -8}) {
            const long long error = std::llabs(static_cast<long long>(
                std::clamp(predicted + nibble * state.delta, -32768, 32767) - target));
            if (error < bestError) {
                bestError = error;
                best = nibble;
            }
        }
        const int decoded = state.apply(best);
        block.squaredError += static_cast<long long>(decoded - target) * (decoded - target);
        if (pending < 0) {
            pending = best & 15;
        } else {
            out.put8(static_cast<std::uint32_t>(pending << 4 | (best & 15)));
            pending = -1;
        }
    }
    if (pending >= 0)
        out.put8(static_cast<std::uint32_t>(pending << 4));
    block.bytes = out.bytes();
    return block;
}

// Each block is tried with every coefficient pair and a range of starting step sizes, and
// the one that decodes closest to the synthesised pop is kept.
Bytes encodeMsAdpcm(const std::array<std::int16_t, kSampleCount>& samples)
{
    ByteWriter data;
    for (int start = 0; start < kSampleCount; start += kSamplesPerBlock) {
        const int count = std::min(kSamplesPerBlock, kSampleCount - start);
        EncodedBlock best;
        for (int predictor = 0; predictor < 7; ++predictor) {
            for (int delta = 16; delta <= 8192; delta *= 2) {
                EncodedBlock candidate = encodeBlock(samples.data() + start, count, predictor, delta);
                if (candidate.squaredError < best.squaredError)
                    best = std::move(candidate);
            }
        }
        data.putBytes(best.bytes);
    }
    return data.bytes();
}

} // namespace

Bytes makePopSound()
{
    const Bytes data = encodeMsAdpcm(synthesisePop());
    expectSize(data, 6 * kBlockAlign + 14, "ADPCM data");

    ByteWriter out;
    out.putText("RIFF");
    out.put32(static_cast<std::uint32_t>(kFileSize - 8));
    out.putText("WAVE");

    out.putText("fmt ");
    out.put32(50);
    out.put16(2); // Microsoft ADPCM
    out.put16(1);
    out.put32(kSampleRate);
    out.put32(kSampleRate / kSamplesPerBlock * kBlockAlign
              + kSampleRate % kSamplesPerBlock * kBlockAlign / kSamplesPerBlock); // 11,155
    out.put16(kBlockAlign);
    out.put16(4);
    out.put16(32);
    out.put16(kSamplesPerBlock);
    out.put16(static_cast<std::uint32_t>(kCoefficients.size()));
    for (const auto& pair : kCoefficients) {
        out.putSigned16(pair[0]);
        out.putSigned16(pair[1]);
    }

    out.putText("fact");
    out.put32(4);
    out.put32(kSampleCount);

    out.putText("data");
    out.put32(static_cast<std::uint32_t>(data.size()));
    out.putBytes(data);

    out.putText("LIST");
    out.put32(static_cast<std::uint32_t>(4 + 8 + kCreationDate.size()));
    out.putText("INFO");
    out.putText("ICRD");
    out.put32(static_cast<std::uint32_t>(kCreationDate.size()));
    out.putText(kCreationDate);

    expectSize(out.bytes(), kFileSize, "WAVE");
    return out.bytes();
}

} // namespace assetgen
