// The painter's triangles, row by row: each row's span comes from the three edge functions in
// exact integers (a 1/16 pixel grid), the attributes (texture place, colour) from planes in
// floating point, and each pixel's source colour, premultiplied, is blended into the target
// two channels at a time.
//
// Sections: [texels] [pixel arithmetic] [sources] [triangles] [painter]
#include "platform/paint/pixelpainter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__) && (defined(__x86_64__) || defined(_M_X64))
#define MERIWEN_PAINT_SSE2 1
#include <emmintrin.h>
#endif

namespace plat {

namespace {

// [SECTION] texels

PixelPainter::Texels premultiply(const Pixmap& src) {
  PixelPainter::Texels t;
  t.w = src.width;
  t.h = src.height;
  t.px.resize(static_cast<size_t>(t.w) * t.h);
  t.first.assign(static_cast<size_t>(t.h), t.w);
  t.last.assign(static_cast<size_t>(t.h), -1);
  const uint8_t* p = src.rgba.data();
  uint32_t* out = t.px.data();
  for (int y = 0; y < t.h; ++y) {
    for (int x = 0; x < t.w; ++x, p += 4, ++out) {
      const uint32_t a = p[3];
      auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
      *out = (a << 24) | (pm(p[0]) << 16) | (pm(p[1]) << 8) | pm(p[2]);
      if (*out != 0) {
        t.first[static_cast<size_t>(y)] = std::min(t.first[static_cast<size_t>(y)], x);
        t.last[static_cast<size_t>(y)] = x;
      }
    }
  }
  return t;
}

// [SECTION] pixel arithmetic: 0xAARRGGBB words, two channels at a time

// a + (b - a) * w / 256, per channel; `w` in 0..256.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t iw = 256 - w;
  const uint32_t rb = (((a & 0xFF00FFu) * iw + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const uint32_t ag = (((a >> 8) & 0xFF00FFu) * iw + ((b >> 8) & 0xFF00FFu) * w) & 0xFF00FF00u;
  return rb | ag;
}

// Each channel times `k` / 255 (k in 0..255), rounded.
inline uint32_t scale255(uint32_t d, uint32_t k) {
  uint32_t rb = (d & 0xFF00FFu) * k + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  uint32_t g = ((d >> 8) & 0xFFu) * k + 0x80u;
  g = ((g + (g >> 8)) >> 8) & 0xFFu;
  return rb | (g << 8);
}

// Each channel times its own factor / 256 (factors in 0..256).
inline uint32_t tint(uint32_t t, uint32_t ma, uint32_t mr, uint32_t mg, uint32_t mb) {
  return ((((t >> 24) * ma) >> 8) << 24) | (((((t >> 16) & 0xFFu) * mr) >> 8) << 16) |
         (((((t >> 8) & 0xFFu) * mg) >> 8) << 8) | (((t & 0xFFu) * mb) >> 8);
}

// Per-channel saturating sum of the colour channels.
inline uint32_t addSat(uint32_t d, uint32_t s) {
  uint32_t rb = (d & 0xFF00FFu) + (s & 0xFF00FFu);
  uint32_t g = (d & 0xFF00u) + (s & 0xFF00u);
  rb |= 0x1000100u - ((rb >> 8) & 0x10001u);
  g |= 0x10000u - ((g >> 8) & 0x100u);
  return (rb & 0xFF00FFu) | (g & 0xFF00u);
}

template <BlendMode B>
inline void blend(uint32_t& d, uint32_t s) {
  const uint32_t sa = s >> 24;
  if constexpr (B == BlendMode::normal) {
    if (sa == 0) return;
    d = sa == 255 ? s : 0xFF000000u | ((s & 0xFFFFFFu) + scale255(d, 255 - sa));
  } else if constexpr (B == BlendMode::add) {
    d = 0xFF000000u | addSat(d, s);
  } else {  // multiply: the target times the source over it
    if (sa == 0) return;
    const uint32_t k = 255 - sa;
    const uint32_t r = (d >> 16) & 0xFFu, g = (d >> 8) & 0xFFu, b = d & 0xFFu;
    auto mul = [](uint32_t x, uint32_t f) {
      const uint32_t v = x * f + 128;
      return (v + (v >> 8)) >> 8;
    };
    d = 0xFF000000u | (mul(r, ((s >> 16) & 0xFFu) + k) << 16) |
        (mul(g, ((s >> 8) & 0xFFu) + k) << 8) | mul(b, (s & 0xFFu) + k);
  }
}

// [SECTION] sources: what a span of a triangle shows, premultiplied, blended into a row

// An attribute over the triangle: its value at a pixel's centre.
struct Plane {
  float at0 = 0, dx = 0, dy = 0;  // value at (ox, oy) (the first vertex) and its steps
  float ox = 0, oy = 0;
  float at(float x, float y) const { return at0 + dx * (x - ox) + dy * (y - oy); }
};

inline uint32_t to256(float v) {
  return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 256.0f + 0.5f);
}

// Each source paints pixels x0..x1 of row y (`d` the row).
struct Solid {
  uint32_t s;
  template <BlendMode B>
  void span(uint32_t* d, int x0, int x1, int, int) const {
    for (int x = x0; x <= x1; ++x) blend<B>(d[x], s);
  }
};

struct SolidVarying {
  Plane r, g, b, a;
  uint32_t at(float x, float y) const {
    const float al = std::clamp(a.at(x, y), 0.0f, 1.0f);
    auto ch = [&](const Plane& p) {
      return static_cast<uint32_t>(std::clamp(p.at(x, y), 0.0f, 1.0f) * al * 255.0f + 0.5f);
    };
    return (static_cast<uint32_t>(al * 255.0f + 0.5f) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
  }
  template <BlendMode B>
  void span(uint32_t* d, int x0, int x1, int y, int) const {
    const float py = static_cast<float>(y) + 0.5f;
    for (int x = x0; x <= x1; ++x) blend<B>(d[x], at(static_cast<float>(x) + 0.5f, py));
  }
};

// A texture place in 16.16 texels, stepping along a row.
struct TexStep {
  int64_t u, v, du, dv;
  TexStep at(int i) const { return TexStep{u + du * i, v + dv * i, du, dv}; }
};

// The places i of 0..n-1 where q + dq·i lies in 0..qmax: narrows [a, b].
void narrow(int64_t q, int64_t dq, int64_t qmax, int& a, int& b) {
  auto in = [&](int64_t i) { return q + dq * i >= 0 && q + dq * i <= qmax; };
  if (dq == 0) {
    if (!in(0)) b = a - 1;
    return;
  }
  if (in(a) && in(b)) return;  // a straight run: in at both ends, in throughout
  // The ends of the run where it holds, guessed in floating point, then made exact.
  const double lo = static_cast<double>(dq > 0 ? -q : qmax - q) / static_cast<double>(dq);
  const double hi = static_cast<double>(dq > 0 ? qmax - q : -q) / static_cast<double>(dq);
  int64_t first = std::max<int64_t>(a, static_cast<int64_t>(std::ceil(lo)));
  int64_t last = std::min<int64_t>(b, static_cast<int64_t>(std::floor(hi)));
  while (first <= last && !in(first)) ++first;
  while (last >= first && !in(last)) --last;
  while (first > a && in(first - 1)) --first;
  while (last < b && in(last + 1)) ++last;
  if (first > last) {
    b = a - 1;
    return;
  }
  a = static_cast<int>(first);
  b = static_cast<int>(last);
}

struct Sampler {
  const uint32_t* px = nullptr;
  int w = 0, h = 0;
  const int* first = nullptr;  // each texel row's first and last texel that is not transparent
  const int* last = nullptr;
  Plane u, v;  // in texels, less half a texel (texel centres at whole numbers)

  static int64_t fixed(float t) {
    const double f = std::floor(static_cast<double>(t) * 65536.0);
    return static_cast<int64_t>(std::clamp(f, -1099511627776.0, 1099511627776.0));  // 2^40
  }
  // The place of pixel x of row y, stepped in whole numbers from pixel `from` of the row (the
  // triangle's first column), so that a pixel samples the same place in any clip.
  TexStep start(int x, int y, int from) const {
    const float cx = static_cast<float>(from) + 0.5f, cy = static_cast<float>(y) + 0.5f;
    return TexStep{fixed(u.at(cx, cy)), fixed(v.at(cx, cy)), fixed(u.dx), fixed(v.dx)}.at(x - from);
  }
  // Which of the n places from `t` (a to b, a > b for none) lie where the texel and its
  // right and lower neighbours are inside the texture (no clamping needed).
  void inside(const TexStep& t, int n, int& a, int& b) const {
    a = 0;
    b = n - 1;
    if (w < 2 || h < 2) {
      b = -1;
      return;
    }
    narrow(t.u, t.du, (int64_t{w - 2} << 16) | 0xFFFF, a, b);
    if (a <= b) narrow(t.v, t.dv, (int64_t{h - 2} << 16) | 0xFFFF, a, b);
  }
  // Along a row that samples the same two texture rows throughout (a sprite upright): trims
  // x0..x1 (and t with x0) to the pixels that reach a texel that is not transparent; false
  // when none does. Every blend leaves a pixel as it was under a transparent source.
  bool visible(TexStep& t, int& x0, int& x1) const {
    const int ya = std::clamp(texel(t.v), 0, h - 1), yb = std::clamp(texel(t.v) + 1, 0, h - 1);
    const int lo = std::min(first[ya], first[yb]), hi = std::max(last[ya], last[yb]);
    if (lo > hi) return false;
    // Pixels whose left texel is lo - 1 to hi; left of the texture the first column is
    // sampled, right of it the last one.
    constexpr int64_t kAny = int64_t{1} << 52;
    const int64_t from = lo == 0 ? -kAny : int64_t{lo - 1} << 16;
    const int64_t to = hi == w - 1 ? kAny : (int64_t{hi} << 16) | 0xFFFF;
    if (lo == 0 && hi == w - 1) return true;
    int a = 0, b = x1 - x0;
    narrow(t.u - from, t.du, to - from, a, b);
    if (a > b) return false;
    t = t.at(a);
    x1 = x0 + b;
    x0 += a;
    return true;
  }
  // The texel left of (or above) a place; far outside a texture, just outside it.
  static int texel(int64_t q) {
    return static_cast<int>(std::clamp<int64_t>(q >> 16, -2, int64_t{1} << 30));
  }
  // Bilinear at (u, v); zero (transparent) where all four texels are.
  template <bool kClamp>
  uint32_t sample(int64_t u, int64_t v) const {
    int xa = texel(u), ya = texel(v), xb = xa + 1, yb = ya + 1;
    if constexpr (kClamp) {
      xa = std::clamp(xa, 0, w - 1);
      xb = std::clamp(xb, 0, w - 1);
      ya = std::clamp(ya, 0, h - 1);
      yb = std::clamp(yb, 0, h - 1);
    }
    const uint32_t* ra = px + static_cast<ptrdiff_t>(ya) * w;
    const uint32_t* rb = px + static_cast<ptrdiff_t>(yb) * w;
    const uint32_t t00 = ra[xa], t01 = ra[xb], t10 = rb[xa], t11 = rb[xb];
    if ((t00 | t01 | t10 | t11) == 0) return 0;
    const uint32_t wx = static_cast<uint32_t>(u >> 8) & 255u;
    const uint32_t wy = static_cast<uint32_t>(v >> 8) & 255u;
    return lerp(lerp(t00, t01, wx), lerp(t10, t11, wx), wy);
  }
};

struct Textured {
  Sampler smp;
  uint32_t ma, mr, mg, mb;  // the vertex colour's factors, premultiplied, 0..256
  bool plain;               // all four 256: the texel as it is
  template <BlendMode B, bool kClamp, bool kPlain>
  void run(uint32_t* d, int x0, int x1, TexStep t) const {
#if defined(MERIWEN_PAINT_SSE2)
    if constexpr (B == BlendMode::normal) {
      runSse<kClamp, kPlain>(d, x0, x1, t);
      return;
    }
#endif
    for (int x = x0; x <= x1; ++x, t.u += t.du, t.v += t.dv) {
      uint32_t s = smp.sample<kClamp>(t.u, t.v);
      if constexpr (!kPlain) s = tint(s, ma, mr, mg, mb);
      blend<B>(d[x], s);
    }
  }
#if defined(MERIWEN_PAINT_SSE2)
  // The same arithmetic as sample, tint and blend<normal>, channel for channel, four
  // channels (or two texels) a register: the same pixels to the bit.
  template <bool kClamp, bool kPlain>
  void runSse(uint32_t* d, int x0, int x1, TexStep t) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_set_epi16(0, 0, 0, 0, static_cast<short>(ma), static_cast<short>(mr),
                                    static_cast<short>(mg), static_cast<short>(mb));
    const int w = smp.w, h = smp.h;
    // Weights in pairs (1 - f, f) for the pairs of texels multiplied and summed together.
    auto pair = [](int64_t q) {
      const int f = static_cast<int>((q >> 8) & 255);
      return _mm_set1_epi32((f << 16) | (256 - f));
    };
    // A texture row of an upright sprite is the same along the span.
    const bool upright = t.dv == 0;
    const __m128i wyUpright = pair(t.v);
    for (int x = x0; x <= x1; ++x, t.u += t.du, t.v += t.dv) {
      __m128i top, bot;  // t00 t01, t10 t11
      if constexpr (kClamp) {
        const int xa = Sampler::texel(t.u), ya = Sampler::texel(t.v);
        const int xb = std::clamp(xa + 1, 0, w - 1), yb = std::clamp(ya + 1, 0, h - 1);
        const int xc = std::clamp(xa, 0, w - 1), yc = std::clamp(ya, 0, h - 1);
        const uint32_t* ra = smp.px + static_cast<ptrdiff_t>(yc) * w;
        const uint32_t* rb = smp.px + static_cast<ptrdiff_t>(yb) * w;
        top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(ra[xc])),
                                 _mm_cvtsi32_si128(static_cast<int>(ra[xb])));
        bot = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(rb[xc])),
                                 _mm_cvtsi32_si128(static_cast<int>(rb[xb])));
      } else {
        const uint32_t* ra = smp.px + static_cast<ptrdiff_t>(t.v >> 16) * w + (t.u >> 16);
        top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ra));
        bot = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(ra + w));
      }
      if (_mm_cvtsi128_si64(_mm_or_si128(top, bot)) == 0) continue;  // all four transparent
      // Each channel of a row's two texels side by side, the top row then the bottom one.
      const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi8(top, _mm_srli_si128(top, 4)),
                                               _mm_unpacklo_epi8(bot, _mm_srli_si128(bot, 4)));
      const __m128i wx = pair(t.u);
      const __m128i rowTop = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), wx), 8);
      const __m128i rowBot = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), wx), 8);
      // Down the column: each channel's top and bottom values side by side.
      const __m128i col = _mm_or_si128(rowTop, _mm_slli_epi32(rowBot, 16));
      const __m128i wy = upright ? wyUpright : pair(t.v);
      const __m128i res = _mm_srli_epi32(_mm_madd_epi16(col, wy), 8);
      blendSse<kPlain>(d[x], _mm_packs_epi32(res, zero), m);
    }
  }
  // Tints `src` (the four channels in 16-bit lanes) and blends it over d, as tint and
  // blend<normal> do.
  // `kSkip`: transparent and opaque sources take a short way (where they come in long runs);
  // without it every pixel takes the one way, which gives the same pixel (a target pixel is
  // always opaque) and no branch to mispredict where they alternate (a spring's coils).
  template <bool kPlain, bool kSkip = true>
  static void blendSse(uint32_t& d, __m128i src, __m128i m) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (!kPlain) src = _mm_srli_epi16(_mm_mullo_epi16(src, m), 8);
    if constexpr (kSkip) {
      const int sa = _mm_extract_epi16(src, 3);
      if (sa == 0) return;
      if (sa == 255) {
        d = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(src, zero)));
        return;
      }
    }
    const __m128i dst = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(d)), zero);
    __m128i k =
        _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)));
    k = _mm_add_epi16(_mm_mullo_epi16(dst, k), _mm_set1_epi16(128));
    k = _mm_srli_epi16(_mm_add_epi16(k, _mm_srli_epi16(k, 8)), 8);
    const __m128i out = _mm_packus_epi16(_mm_add_epi16(src, k), zero);
    d = static_cast<uint32_t>(
        _mm_cvtsi128_si32(_mm_or_si128(out, _mm_cvtsi32_si128(static_cast<int>(0xFF000000u)))));
  }
  // An upright span (one texture row pair throughout): the two rows are first mixed down the
  // column, once for each texel the span reaches, then each pixel mixes two neighbours of
  // that mixed row. False (nothing painted) when the span reaches too many texels for it.
  template <bool kPlain>
  bool runUprightSse(uint32_t* d, int x0, int x1, TexStep t) const {
    constexpr int kMost = 1024;
    const int w = smp.w, h = smp.h;
    auto column = [w](int64_t u) {
      return static_cast<int>(std::clamp<int64_t>(u >> 16, -1, w - 1));
    };
    const int ca = column(t.u), cb = column(t.u + t.du * (x1 - x0));
    const int lo = std::min(ca, cb), hi = std::max(ca, cb) + 1;  // texels lo..hi
    if (hi - lo + 1 > kMost) return false;
    const int ya = std::clamp(Sampler::texel(t.v), 0, h - 1);
    const int yb = std::clamp(Sampler::texel(t.v) + 1, 0, h - 1);
    const uint32_t* ra = smp.px + static_cast<ptrdiff_t>(ya) * w;
    const uint32_t* rb = smp.px + static_cast<ptrdiff_t>(yb) * w;
    const int wy = static_cast<int>((t.v >> 8) & 255);
    const __m128i zero = _mm_setzero_si128();
    const __m128i up = _mm_set1_epi16(static_cast<short>(256 - wy)),
                  down = _mm_set1_epi16(static_cast<short>(wy));
    alignas(16) uint32_t mixed[kMost + 2];
    auto mix = [&](const __m128i top, const __m128i bot) {  // two texels of each row
      const __m128i a = _mm_unpacklo_epi8(top, zero), b = _mm_unpacklo_epi8(bot, zero);
      const __m128i m =
          _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, up), _mm_mullo_epi16(b, down)), 8);
      return _mm_packus_epi16(m, zero);
    };
    int x = lo;
    for (; x <= hi && x < 0; ++x)
      mixed[x - lo] = static_cast<uint32_t>(_mm_cvtsi128_si32(mix(
          _mm_cvtsi32_si128(static_cast<int>(ra[0])), _mm_cvtsi32_si128(static_cast<int>(rb[0])))));
    for (; x + 1 <= hi && x + 1 < w; x += 2) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(mixed + (x - lo)),
                       mix(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ra + x)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rb + x))));
    }
    for (; x <= hi; ++x) {
      const int c = std::min(x, w - 1);
      mixed[x - lo] = static_cast<uint32_t>(_mm_cvtsi128_si32(mix(
          _mm_cvtsi32_si128(static_cast<int>(ra[c])), _mm_cvtsi32_si128(static_cast<int>(rb[c])))));
    }
    const __m128i m = _mm_set_epi16(0, 0, 0, 0, static_cast<short>(ma), static_cast<short>(mr),
                                    static_cast<short>(mg), static_cast<short>(mb));
    for (int px = x0; px <= x1; ++px, t.u += t.du) {
      const __m128i pair =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mixed + (column(t.u) - lo)));
      const int f = static_cast<int>((t.u >> 8) & 255);
      const __m128i side =
          _mm_unpacklo_epi8(_mm_unpacklo_epi8(pair, _mm_srli_si128(pair, 4)), zero);
      const __m128i res =
          _mm_srli_epi32(_mm_madd_epi16(side, _mm_set1_epi32((f << 16) | (256 - f))), 8);
      blendSse<kPlain, false>(d[px], _mm_packs_epi32(res, zero), m);
    }
    return true;
  }
#endif
  template <BlendMode B, bool kPlain>
  void spanOf(uint32_t* d, int x0, int x1, int y, int from) const {
    TexStep t = smp.start(x0, y, from);
    if (t.dv == 0 && !smp.visible(t, x0, x1)) return;
#if defined(MERIWEN_PAINT_SSE2)
    if constexpr (B == BlendMode::normal) {
      if (t.dv == 0 && runUprightSse<kPlain>(d, x0, x1, t)) return;
    }
#endif
    // A sprite's spans start and end half a texel outside its texture: only those ends clamp.
    int a = 0, b = 0;
    smp.inside(t, x1 - x0 + 1, a, b);
    if (a > b) {
      run<B, true, kPlain>(d, x0, x1, t);
      return;
    }
    if (a > 0) run<B, true, kPlain>(d, x0, x0 + a - 1, t);
    run<B, false, kPlain>(d, x0 + a, x0 + b, t.at(a));
    if (x0 + b < x1) run<B, true, kPlain>(d, x0 + b + 1, x1, t.at(b + 1));
  }
  template <BlendMode B>
  void span(uint32_t* d, int x0, int x1, int y, int from) const {
    plain ? spanOf<B, true>(d, x0, x1, y, from) : spanOf<B, false>(d, x0, x1, y, from);
  }
};

struct TexturedVarying {
  Sampler smp;
  Plane r, g, b, a;
  template <BlendMode B>
  void span(uint32_t* d, int x0, int x1, int y, int from) const {
    TexStep t = smp.start(x0, y, from);
    const float py = static_cast<float>(y) + 0.5f;
    for (int x = x0; x <= x1; ++x, t.u += t.du, t.v += t.dv) {
      const float px = static_cast<float>(x) + 0.5f;
      const float al = std::clamp(a.at(px, py), 0.0f, 1.0f);
      auto f = [&](const Plane& p) { return to256(std::clamp(p.at(px, py), 0.0f, 1.0f) * al); };
      blend<B>(d[x], tint(smp.sample<true>(t.u, t.v), to256(al), f(r), f(g), f(b)));
    }
  }
};

// [SECTION] triangles

constexpr int64_t kSub = 16;  // grid steps per pixel
constexpr int64_t kFar = int64_t{1} << 28;

int64_t snap(float v) {
  const double s = std::nearbyint(static_cast<double>(v) * kSub);
  return static_cast<int64_t>(std::clamp(s, static_cast<double>(-kFar), static_cast<double>(kFar)));
}

int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }  // b > 0

// The least x with r + s·x >= 0 (s > 0), and the greatest with r - s·x >= 0 (s > 0): guessed
// in floating point (a division there costs a fraction of an integer one), then made exact.
int64_t leastInside(int64_t r, int64_t s) {
  int64_t x = static_cast<int64_t>(std::ceil(-static_cast<double>(r) / static_cast<double>(s)));
  while (r + s * x < 0) ++x;
  while (r + s * (x - 1) >= 0) --x;
  return x;
}
int64_t greatestInside(int64_t r, int64_t s) {
  int64_t x = static_cast<int64_t>(std::floor(static_cast<double>(r) / static_cast<double>(s)));
  while (r - s * x < 0) --x;
  while (r - s * (x + 1) >= 0) ++x;
  return x;
}

struct Edge {
  int64_t ax, ay, bx, by;
  int64_t bias;  // 1 for an edge that does not own its pixels (not top-left)
};

// The rows and spans of a triangle, in a clip: calls span(y, xFirst, xLast) for each row.
struct Raster {
  Edge e[3];
  int64_t minX, maxX, minY, maxY;  // grid units
  bool set(const Vertex& p0, const Vertex& p1, const Vertex& p2) {
    int64_t x[3] = {snap(p0.x), snap(p1.x), snap(p2.x)};
    int64_t y[3] = {snap(p0.y), snap(p1.y), snap(p2.y)};
    const int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (area == 0) return false;
    if (area < 0) {
      std::swap(x[1], x[2]);
      std::swap(y[1], y[2]);
    }
    for (int i = 0; i < 3; ++i) {
      const int a = (i + 1) % 3, b = (i + 2) % 3;
      // With y down: a top edge runs right along a row, a left edge runs up.
      const bool topLeft = (y[a] == y[b] && x[b] > x[a]) || (y[b] < y[a]);
      e[i] = Edge{x[a], y[a], x[b], y[b], topLeft ? 0 : 1};
    }
    minX = std::min({x[0], x[1], x[2]});
    maxX = std::max({x[0], x[1], x[2]});
    minY = std::min({y[0], y[1], y[2]});
    maxY = std::max({y[0], y[1], y[2]});
    return true;
  }
  int firstColumn() const { return static_cast<int>(ceilDiv(minX - kSub / 2, kSub)); }
  template <class Span>
  void rows(const PixelRect& clip, Span&& span) const {
    // Pixel (x, y) has its centre at (16x + 8, 16y + 8) on the grid.
    const int64_t y0 = std::max<int64_t>(clip.y, ceilDiv(minY - kSub / 2, kSub));
    const int64_t y1 = std::min<int64_t>(clip.y + clip.h - 1, floorDiv(maxY - kSub / 2, kSub));
    const int64_t xa = std::max<int64_t>(clip.x, ceilDiv(minX - kSub / 2, kSub));
    const int64_t xb = std::min<int64_t>(clip.x + clip.w - 1, floorDiv(maxX - kSub / 2, kSub));
    if (xa > xb) return;
    for (int64_t y = y0; y <= y1; ++y) {
      const int64_t py = y * kSub + kSub / 2;
      int64_t lo = xa, hi = xb;
      bool empty = false;
      for (const Edge& g : e) {
        // Inside where (bx-ax)(py-ay) - (by-ay)(px-ax) >= bias, px = 16x + 8: r + s·x >= 0.
        const int64_t s = -(g.by - g.ay) * kSub;
        const int64_t r = (g.bx - g.ax) * (py - g.ay) - (g.by - g.ay) * (kSub / 2 - g.ax) - g.bias;
        if (s > 0) {
          lo = std::max(lo, leastInside(r, s));
        } else if (s < 0) {
          hi = std::min(hi, greatestInside(r, -s));
        } else if (r < 0) {
          empty = true;
        }
      }
      if (!empty && lo <= hi) span(static_cast<int>(y), static_cast<int>(lo), static_cast<int>(hi));
    }
  }
};

// The plane of an attribute q through the three vertices, in pixel coordinates.
Plane planeOf(const Vertex& p0, const Vertex& p1, const Vertex& p2, float q0, float q1, float q2) {
  const double x1 = p1.x - p0.x, y1 = p1.y - p0.y, x2 = p2.x - p0.x, y2 = p2.y - p0.y;
  const double det = x1 * y2 - x2 * y1;
  if (det == 0) return Plane{q0, 0, 0, p0.x, p0.y};
  const double dq1 = q1 - q0, dq2 = q2 - q0;
  const double dx = (dq1 * y2 - dq2 * y1) / det;
  const double dy = (dq2 * x1 - dq1 * x2) / det;
  return Plane{q0, static_cast<float>(dx), static_cast<float>(dy), p0.x, p0.y};
}

template <BlendMode B, class Src>
void fillTriangle(const Raster& ras, const PixelTarget& t, std::span<const PixelRect> clips,
                  const Src& src) {
  for (const PixelRect& c : clips) {
    const int from = ras.firstColumn();
    ras.rows(c, [&](int y, int x0, int x1) { src.template span<B>(t.row(y), x0, x1, y, from); });
  }
}

template <class Src>
void fillBlended(BlendMode b, const Raster& ras, const PixelTarget& t,
                 std::span<const PixelRect> clips, const Src& src) {
  switch (b) {
    case BlendMode::add:
    case BlendMode::screen:  // drawn as an add, as the window's GPU path does
      fillTriangle<BlendMode::add>(ras, t, clips, src);
      break;
    case BlendMode::multiply:
      fillTriangle<BlendMode::multiply>(ras, t, clips, src);
      break;
    default:
      fillTriangle<BlendMode::normal>(ras, t, clips, src);
      break;
  }
}

bool sameColor(const Color& a, const Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A vertex colour as the GPU path takes it: eight bits a channel.
Color quantized(Color c) {
  auto q = [](float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; };
  return Color{q(c.r), q(c.g), q(c.b), q(c.a)};
}

bool reaches(const Raster& ras, const PixelRect& c) {
  return ras.maxX >= int64_t{c.x} * kSub && ras.minX <= int64_t{c.x + c.w} * kSub &&
         ras.maxY >= int64_t{c.y} * kSub && ras.minY <= int64_t{c.y + c.h} * kSub;
}

}  // namespace

// [SECTION] painter

void PixelPainter::fill(const PixelTarget& t, PixelRect r, Color c) {
  const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, t.width);
  const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, t.height);
  auto ch = [](float v) {
    return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  const uint32_t v = 0xFF000000u | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
  for (int y = y0; y < y1; ++y) std::fill(t.row(y) + x0, t.row(y) + std::max(x0, x1), v);
}

void PixelPainter::copy(const PixelTarget& from, const PixelTarget& to, PixelRect r) {
  const int x0 = std::max(r.x, 0), x1 = std::min({r.x + r.w, from.width, to.width});
  const int y0 = std::max(r.y, 0), y1 = std::min({r.y + r.h, from.height, to.height});
  if (x1 <= x0) return;
  for (int y = y0; y < y1; ++y) {
    std::memcpy(to.row(y) + x0, from.row(y) + x0, static_cast<size_t>(x1 - x0) * 4);
  }
}

const PixelPainter::Texels* PixelPainter::texelsOf(const Texture& t) {
  if (t.backendOwner != this || !t.backendData) {
    t.backendData = std::make_shared<Texels>(premultiply(t.pixels()));
    t.backendOwner = this;
  }
  return static_cast<const Texels*>(t.backendData.get());
}

void PixelPainter::paint(const DrawList& list, DrawPos from, DrawPos to, const PixelTarget& target,
                         std::span<const PixelRect> clipsIn) {
  // The clips, inside the target, a few at a time: each pixel lies in one of them, so painting
  // them in turns paints every pixel as painting them all at once would.
  PixelRect clips[kClipsAtOnce];
  size_t n = 0;
  for (const PixelRect& c : clipsIn) {
    const int x0 = std::max(c.x, 0), x1 = std::min(c.x + c.w, target.width);
    const int y0 = std::max(c.y, 0), y1 = std::min(c.y + c.h, target.height);
    if (x1 <= x0 || y1 <= y0) continue;
    clips[n++] = PixelRect{x0, y0, x1 - x0, y1 - y0};
    if (n == kClipsAtOnce) {
      paintIn(list, from, to, target, {clips, n});
      n = 0;
    }
  }
  if (n > 0) paintIn(list, from, to, target, {clips, n});
}

void PixelPainter::paintIn(const DrawList& list, DrawPos from, DrawPos to,
                           const PixelTarget& target, std::span<const PixelRect> paintClips) {
  const auto batches = list.batches();
  PixelRect cut[kClipsAtOnce];
  for (size_t bi = from.batch; bi < batches.size() && bi <= to.batch; ++bi) {
    const DrawBatch& b = batches[bi];
    const size_t first = bi == from.batch ? from.index : 0;
    const size_t last = bi == to.batch ? std::min(to.index, b.indices.size()) : b.indices.size();
    const Texels* tx = b.texture ? texelsOf(*b.texture) : nullptr;
    if (tx && (tx->w <= 0 || tx->h <= 0)) continue;
    // A clipped batch paints only where its clip and the rectangles painted meet.
    std::span<const PixelRect> clips = paintClips;
    if (b.clip) {
      size_t m = 0;
      for (const PixelRect& c : paintClips) {
        const PixelRect r = intersect(c, *b.clip);
        if (!r.empty()) cut[m++] = r;
      }
      if (m == 0) continue;
      clips = {cut, m};
    }
    const size_t n = clips.size();
    for (size_t k = first; k + 2 < last; k += 3) {
      const Vertex& p0 = b.vertices[b.indices[k]];
      const Vertex& p1 = b.vertices[b.indices[k + 1]];
      const Vertex& p2 = b.vertices[b.indices[k + 2]];
      Raster ras{};
      if (!ras.set(p0, p1, p2)) continue;
      PixelRect hit[kClipsAtOnce];
      size_t hits = 0;
      for (size_t c = 0; c < n; ++c) {
        if (reaches(ras, clips[c])) hit[hits++] = clips[c];
      }
      if (hits == 0) continue;
      const std::span<const PixelRect> in(hit, hits);
      const Color c0 = quantized(p0.color), c1 = quantized(p1.color), c2 = quantized(p2.color);
      const bool varying = !sameColor(c0, c1) || !sameColor(c0, c2);
      auto plane = [&](float Color::*ch) { return planeOf(p0, p1, p2, c0.*ch, c1.*ch, c2.*ch); };
      if (!tx) {
        if (varying) {
          fillBlended(
              b.blend, ras, target, in,
              SolidVarying{plane(&Color::r), plane(&Color::g), plane(&Color::b), plane(&Color::a)});
        } else {
          const uint32_t a = static_cast<uint32_t>(c0.a * 255.0f + 0.5f);
          auto ch = [&](float v) { return static_cast<uint32_t>(v * c0.a * 255.0f + 0.5f); };
          const uint32_t px = (a << 24) | (ch(c0.r) << 16) | (ch(c0.g) << 8) | ch(c0.b);
          // Nothing at all (a fade's cover, at rest) changes no pixel in any blend.
          if (px != 0) fillBlended(b.blend, ras, target, in, Solid{px});
        }
        continue;
      }
      Sampler smp{tx->px.data(), tx->w, tx->h, tx->first.data(), tx->last.data(), {}, {}};
      const float w = static_cast<float>(tx->w), h = static_cast<float>(tx->h);
      smp.u = planeOf(p0, p1, p2, p0.u * w - 0.5f, p1.u * w - 0.5f, p2.u * w - 0.5f);
      smp.v = planeOf(p0, p1, p2, p0.v * h - 0.5f, p1.v * h - 0.5f, p2.v * h - 0.5f);
      if (varying) {
        fillBlended(b.blend, ras, target, in,
                    TexturedVarying{smp, plane(&Color::r), plane(&Color::g), plane(&Color::b),
                                    plane(&Color::a)});
      } else {
        const uint32_t ma = to256(c0.a);
        const uint32_t mr = to256(c0.r * c0.a), mg = to256(c0.g * c0.a), mb = to256(c0.b * c0.a);
        const bool plain = ma == 256 && mr == 256 && mg == 256 && mb == 256;
        if (ma == 0) continue;
        fillBlended(b.blend, ras, target, in, Textured{smp, ma, mr, mg, mb, plain});
      }
    }
  }
}

void PixelPainter::prepare(const DrawList& list, DrawPos from, DrawPos to) {
  const auto batches = list.batches();
  for (size_t bi = from.batch; bi < batches.size() && bi <= to.batch; ++bi) {
    if (batches[bi].texture) texelsOf(*batches[bi].texture);
  }
}

FramePainter::FramePainter()
    : crew_(static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency()) - 1))) {
}

void FramePainter::paintRects(const DrawList& list, DrawPos from, DrawPos to,
                              const PixelTarget& target, std::span<const PixelRect> rects) {
  long area = 0;
  for (const PixelRect& r : rects) area += r.area();
  const int n = crew_.parts();
  if (area < kCrewPixels || n < 2) {
    painter_.paint(list, from, to, target, rects);
    return;
  }
  // Bands of rows, each painted by one thread: no pixel is in two of them, and a pixel is
  // painted the same in any rectangle, so the frame is the one painted by one thread.
  // More bands than threads, taken in turn: the rows are not all as costly.
  painter_.prepare(list, from, to);
  const int count = n * 4;
  bands_.resize(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    const int y0 = target.height * k / count, y1 = target.height * (k + 1) / count;
    std::vector<PixelRect>& band = bands_[static_cast<size_t>(k)];
    band.clear();
    for (const PixelRect& r : rects) {
      const int top = std::max(r.y, y0), bottom = std::min(r.y + r.h, y1);
      if (bottom > top) band.push_back(PixelRect{r.x, top, r.w, bottom - top});
    }
  }
  std::atomic<int> next{0};
  crew_.run(n, [&](int) {
    for (int k; (k = next.fetch_add(1)) < count;) {
      painter_.paint(list, from, to, target, bands_[static_cast<size_t>(k)]);
    }
  });
}

bool FramePainter::paint(const DrawList& list, const PixelTarget& target, Color clear,
                         std::span<const PixelRect> damage, StillPart::Plan still) {
  if (!known_ || target.pixels != pixels_ || target.width != width_ || target.height != height_) {
    // Nothing of the last frame is there: the whole frame is painted.
    pixels_ = target.pixels;
    width_ = target.width;
    height_ = target.height;
    known_ = true;
    stillKept_ = false;
    damage = {};
  }
  const PixelRect whole{0, 0, width_, height_};
  const DrawPos end{list.batches().size(), 0};
  bool kept = true;
  if (still.step == StillPart::Step::use && (!stillKept_ || stillUpTo_ != still.upTo)) {
    kept = false;
    still = {};
  }
  if (still.step == StillPart::Step::make) {
    pieces_.assign(1, whole);
    PixelPainter::fill(target, whole, clear);
    paintRects(list, {}, still.upTo, target, pieces_);
    still_.resize(static_cast<size_t>(width_) * height_);
    PixelPainter::copy(target, PixelTarget{still_.data(), width_, height_, width_}, whole);
    stillKept_ = true;
    stillUpTo_ = still.upTo;
    paintRects(list, still.upTo, end, target, pieces_);
    return kept;
  }
  // Each pixel in one rectangle, or the part painted twice would be blended twice.
  if (damage.empty()) {
    pieces_.assign(1, whole);
  } else {
    disjoint(damage, pieces_);
    std::erase_if(pieces_, [&](PixelRect& r) {
      const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, width_);
      const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, height_);
      r = PixelRect{x0, y0, x1 - x0, y1 - y0};
      return x1 <= x0 || y1 <= y0;
    });
  }
  if (still.step == StillPart::Step::use) {
    const PixelTarget keptPart{still_.data(), width_, height_, width_};
    for (const PixelRect& r : pieces_) PixelPainter::copy(keptPart, target, r);
    paintRects(list, still.upTo, end, target, pieces_);
  } else {
    stillKept_ = false;
    for (const PixelRect& r : pieces_) PixelPainter::fill(target, r, clear);
    paintRects(list, {}, end, target, pieces_);
  }
  return kept;
}

}  // namespace plat
