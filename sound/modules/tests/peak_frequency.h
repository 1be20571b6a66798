// The strongest frequency of a stretch of PCM, for tests that check what
// pitch a note sounds at.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace sound_test {

// Transforms in place and unscaled; the length must be a power of two.
inline void Fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // `j` counts with its bits reversed: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only
    // when i < j moves each pair once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn = 1;
            for (size_t k = 0; k < len / 2; ++k, wn *= w) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Hann-windowed and zero-padded to 16384 points.
template <typename Sample>
double PeakFrequency(const std::vector<Sample>& pcm, size_t from, size_t count, double rate)
{
    std::vector<std::complex<double>> a(16384);
    for (size_t i = 0; i < count && i < a.size(); ++i)
        a[i] = double(pcm[from + i]) * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(count)));
    Fft(a);
    // Bin 0 is the constant offset, not a pitch, and for real input the upper half mirrors the
    // lower. Silence leaves bin 1 as the answer.
    size_t best = 1;
    for (size_t i = 1; i < a.size() / 2; ++i)
        if (std::abs(a[i]) > std::abs(a[best]))
            best = i;
    // Answers fall on bin steps: at a rate of 44100 they lie about 2.69 apart, so a 440 Hz tone
    // reads as bin 163, about 438.7.
    return double(best) * rate / double(a.size());
}

}  // namespace sound_test
