// Loudness of a decoded sound as EBU R128 measures it (ITU-R BS.1770): the gated integrated
// loudness of the K-weighted channels, the true peak of the signal reconstructed at four times
// its rate, and the onset (the first sample at or above a level). The asset test holds every
// shipped sound to its kind's target with these; tools/assets/audio/loudness.py measures the
// same way when it levels them.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace meriwen::loudness {

using Channels = std::vector<std::vector<float>>;

struct Biquad {
  double b0, b1, b2, a1, a2;
  std::vector<double> run(const std::vector<double>& x) const {
    std::vector<double> out(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      const double y = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x[i];
      y2 = y1;
      y1 = y;
      out[i] = y;
    }
    return out;
  }
};

// The two stages of the K-weighting, designed for any rate: a high shelf of about +4 dB above
// 1.7 kHz (the head), then a high pass near 38 Hz.
inline Biquad kShelf(double rate) {
  const double k = std::tan(M_PI * 1681.974450955533 / rate);
  const double q = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

inline Biquad kHighPass(double rate) {
  const double k = std::tan(M_PI * 38.13547087602444 / rate);
  const double q = 0.5003270373238773;
  const double a0 = 1.0 + k / q + k * k;
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

inline double toLufs(double power) {
  return power > 0 ? -0.691 + 10.0 * std::log10(power) : -std::numeric_limits<double>::infinity();
}

// Gated integrated loudness in LUFS: 400 ms blocks every 100 ms, an absolute gate at -70 LUFS and
// a relative one 10 LU under the loudness of the blocks that pass it. A sound shorter than one
// block is one block of its own length: a click is judged by itself, not by silence after it.
inline double integrated(const Channels& channels, double rate) {
  const double none = -std::numeric_limits<double>::infinity();
  if (channels.empty() || channels[0].empty()) return none;
  const size_t n = channels[0].size();
  std::vector<double> sums(n + 1, 0.0);  // running sum of squares over all channels
  for (const auto& c : channels) {
    const std::vector<double> x(c.begin(), c.end());
    const std::vector<double> w = kHighPass(rate).run(kShelf(rate).run(x));
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
      total += w[i] * w[i];
      sums[i + 1] += total;
    }
  }
  const auto size = static_cast<size_t>(std::lround(0.4 * rate));
  const auto step = static_cast<size_t>(std::lround(0.1 * rate));
  std::vector<double> blocks;
  if (n < size) {
    blocks.push_back(sums[n] / static_cast<double>(n));
  } else {
    for (size_t start = 0; start + size <= n; start += step) {
      blocks.push_back((sums[start + size] - sums[start]) / static_cast<double>(size));
    }
  }
  auto gatedMean = [&](double gate) {
    double sum = 0;
    int count = 0;
    for (double p : blocks) {
      if (toLufs(p) > gate) {
        sum += p;
        ++count;
      }
    }
    return count ? sum / count : 0.0;
  };
  const double absolute = gatedMean(-70.0);
  if (absolute <= 0) return none;
  return toLufs(gatedMean(toLufs(absolute) - 10.0));
}

// The largest magnitude of the signal reconstructed at four times its rate (Hann-windowed sinc
// over 16 samples), in dBTP.
inline double truePeakDb(const Channels& channels) {
  constexpr int kOver = 4, kHalf = 8;
  double taps[kOver - 1][2 * kHalf];
  for (int p = 1; p < kOver; ++p) {
    const double frac = static_cast<double>(p) / kOver;
    for (int j = 0; j < 2 * kHalf; ++j) {
      const double t = (j - kHalf + 1) - frac;
      const double sinc = std::sin(M_PI * t) / (M_PI * t);
      taps[p - 1][j] = sinc * (0.5 + 0.5 * std::cos(M_PI * t / kHalf));
    }
  }
  double best = 0;
  for (const auto& c : channels) {
    const auto n = static_cast<long>(c.size());
    for (long i = 0; i < n; ++i) {
      best = std::max(best, static_cast<double>(std::fabs(c[i])));
      if (i + 1 >= n) break;
      for (const auto& phase : taps) {
        double acc = 0;
        for (int j = 0; j < 2 * kHalf; ++j) {
          const long k = i - kHalf + 1 + j;
          if (k >= 0 && k < n) acc += c[k] * phase[j];
        }
        best = std::max(best, std::fabs(acc));
      }
    }
  }
  return best > 0 ? 20.0 * std::log10(best) : -std::numeric_limits<double>::infinity();
}

// Seconds to the first sample at or above `dbfs` in any channel (the whole length when none is).
inline double onsetSeconds(const Channels& channels, double rate, double dbfs) {
  const double level = std::pow(10.0, dbfs / 20.0);
  size_t first = channels.empty() ? 0 : channels[0].size();
  for (const auto& c : channels) {
    for (size_t i = 0; i < std::min(first, c.size()); ++i) {
      if (std::fabs(c[i]) >= level) {
        first = i;
        break;
      }
    }
  }
  return static_cast<double>(first) / rate;
}

}  // namespace meriwen::loudness
