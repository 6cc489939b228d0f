#include "host/audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vexil::host {

namespace {

constexpr int kHalf = Resampler::kTaps / 2;
constexpr double kKaiserBeta = 6.0;  // about 60 dB down in the stop band

double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

Resampler::Resampler(unsigned inRate, unsigned outRate)
    : inRate_(inRate),
      outRate_(outRate),
      phaseScale_((static_cast<std::uint64_t>(kPhases) << 32) / outRate),
      bufferStart_(-(kHalf - 1)) {
    // Cut off below the lower of the two Nyquist frequencies, in cycles per
    // input frame.
    const double cutoff = 0.45 * std::min(inRate, outRate) / inRate;
    table_.resize(static_cast<std::size_t>(kPhases + 1) * kTaps);
    for (int p = 0; p <= kPhases; ++p) {
        float* row = &table_[static_cast<std::size_t>(p) * kTaps];
        double sum = 0;
        for (int k = 0; k < kTaps; ++k) {
            const double t = (k - (kHalf - 1)) - static_cast<double>(p) / kPhases;
            const double x = 2 * cutoff * t;
            const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double r = t / kHalf;
            const double window = std::abs(r) >= 1 ? 0 : besselI0(kKaiserBeta * std::sqrt(1 - r * r)) / besselI0(kKaiserBeta);
            row[k] = static_cast<float>(sinc * window);
            sum += row[k];
        }
        for (int k = 0; k < kTaps; ++k) row[k] = static_cast<float>(row[k] / sum);
    }
    const std::size_t maxInput = kChunk * inRate / outRate + kTaps + 2;
    mono_.assign(maxInput + kTaps, 0.0f);
    scratch_.assign(2 * maxInput, 0);
    buffered_ = kHalf - 1;  // silence before the first frame
}

std::size_t Resampler::inputFramesFor(std::size_t outputFrames) {
    // The last output frame's centre, and the filter's reach past it.
    const std::uint64_t f = fraction_ + (outputFrames - 1) * static_cast<std::uint64_t>(inRate_);
    const std::int64_t lastCentre = position_ + static_cast<std::int64_t>(f / outRate_);
    const std::int64_t end = lastCentre + kHalf + 1;
    const std::int64_t have = bufferStart_ + static_cast<std::int64_t>(buffered_);
    // Drop what no later frame reaches, keeping the buffer short.
    const std::int64_t keepFrom = position_ - (kHalf - 1);
    if (keepFrom > bufferStart_) {
        const auto drop = static_cast<std::size_t>(keepFrom - bufferStart_);
        std::copy(mono_.begin() + static_cast<std::ptrdiff_t>(drop), mono_.begin() + static_cast<std::ptrdiff_t>(buffered_), mono_.begin());
        buffered_ -= drop;
        bufferStart_ = keepFrom;
    }
    return end > have ? static_cast<std::size_t>(end - have) : 0;
}

void Resampler::append(std::size_t frames) {
    // The OPL2 is a mono chip: an emulator's two sides differ only by how
    // it times them, so their mean is the chip's one output.
    for (std::size_t i = 0; i < frames; ++i) {
        mono_[buffered_ + i] = 0.5f * (static_cast<float>(scratch_[2 * i]) + static_cast<float>(scratch_[2 * i + 1]));
    }
    buffered_ += frames;
}

void Resampler::filter(std::int16_t* out, std::size_t frames) {
    using Lanes = float __attribute__((vector_size(16)));  // four side by side
    for (std::size_t j = 0; j < frames; ++j) {
        // The nearest of the table's phases, by a multiplication in place of
        // a division (fraction_ < outRate_, so the product fits).
        const auto phase = static_cast<std::size_t>((fraction_ * phaseScale_ + (1ull << 31)) >> 32);
        const float* taps = &table_[phase * kTaps];
        const float* in = &mono_[static_cast<std::size_t>(position_ - (kHalf - 1) - bufferStart_)];
        // Running sums in vector lanes, added up in a fixed order, so the
        // same input always gives the same bits.
        Lanes a = {}, b = {};
        for (int k = 0; k < kTaps; k += 8) {
            Lanes t0, t1, x0, x1;
            std::memcpy(&t0, taps + k, sizeof t0);
            std::memcpy(&t1, taps + k + 4, sizeof t1);
            std::memcpy(&x0, in + k, sizeof x0);
            std::memcpy(&x1, in + k + 4, sizeof x1);
            a += t0 * x0;
            b += t1 * x1;
        }
        const Lanes v = a + b;
        const float total = (v[0] + v[2]) + (v[1] + v[3]);
        const float rounded = std::clamp(total + (total < 0 ? -0.5f : 0.5f), -32768.0f, 32767.0f);
        const auto sample = static_cast<std::int16_t>(rounded);  // truncates the rounded value
        out[2 * j] = out[2 * j + 1] = sample;
        fraction_ += inRate_;
        while (fraction_ >= outRate_) {
            fraction_ -= outRate_;
            ++position_;
        }
    }
}

}  // namespace vexil::host
