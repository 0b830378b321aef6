#include "raster/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SKINCLOCK_RESAMPLE_AVX2 1
#include <immintrin.h>
#else
#define SKINCLOCK_RESAMPLE_AVX2 0
#endif

namespace raster {

namespace {

// Face row y's first held pixel, the face's (face.left, y).
inline std::uint32_t* RowOf(const PixelRows& face, int y) {
  return face.pixels + static_cast<std::ptrdiff_t>(y - face.top) * face.stride;
}

constexpr int FRACTION_BITS = 16;
constexpr double ONE = 1 << FRACTION_BITS;
// Beyond this a coefficient is no needle of any face: a picture shrunk below a millionth of a
// pixel, or more than a million pixels off. It keeps every fixed-point product within 64 bits.
constexpr double LIMIT = 1e6;

// a + (b - a) * w / 256 on two channels at once, each in 8 bits of a 16-bit lane.
inline std::uint32_t LerpPair(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  return ((a * (256 - w) + b * w) >> 8) & 0x00FF00FFu;
}

inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  return LerpPair(a & 0x00FF00FFu, b & 0x00FF00FFu, w) |
         (LerpPair((a >> 8) & 0x00FF00FFu, (b >> 8) & 0x00FF00FFu, w) << 8);
}

// Source-over for premultiplied pixels: s + d (255 - alpha of s) / 255.
inline std::uint32_t Over(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t keep = 255 - (s >> 24);
  const auto scale = [keep](std::uint32_t pair) {
    const std::uint32_t t = pair * keep + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  };
  return s + (scale(d & 0x00FF00FFu) | (scale((d >> 8) & 0x00FF00FFu) << 8));
}

struct Fixed {
  std::int64_t ux, uy, u0, vx, vy, v0;
};

std::int64_t ToFixed(double value) { return static_cast<std::int64_t>(std::llround(value * ONE)); }

// The columns [*left, *right) of row y where the point can reach the picture, from the map in
// doubles, a pixel wider each side; the fixed-point test per pixel then decides.
void RowReach(const FaceToPictureMap& m, const PictureRows& p, int y, int* left, int* right) {
  double low = -INFINITY;
  double high = INFINITY;
  const auto within = [&](double slope, double start, double limit) {
    // start + slope * (x + 0.5) in (-0.5, limit + 0.5)
    if (slope == 0) {
      if (!(start > -0.5 && start < limit + 0.5)) high = -INFINITY;
      return;
    }
    double x0 = (-0.5 - start) / slope - 0.5;
    double x1 = (limit + 0.5 - start) / slope - 0.5;
    if (x0 > x1) std::swap(x0, x1);
    low = std::max(low, x0);
    high = std::min(high, x1);
  };
  within(m.a, m.c * (y + 0.5) + m.e, p.width);
  within(m.b, m.d * (y + 0.5) + m.f, p.height);
  if (!(low <= high)) {
    *left = *right = 0;
    return;
  }
  *left = static_cast<int>(std::max(-1.0, std::floor(low) - 1));
  *right = static_cast<int>(std::min(static_cast<double>(1 << 30), std::ceil(high) + 2));
}

int BlockColumns(const PictureRows& p) { return (p.width + PICTURE_BLOCK - 1) / PICTURE_BLOCK; }

// The mark of the block holding tap (i, j), for -1 <= i < width and -1 <= j < height: a tap row
// or column of -1 reaches only into block 0, whose mark takes in its neighbours.
inline std::int32_t BlockOf(const PictureRows& p, int i, int j) {
  return p
      .blocks[(std::max(j, 0) / PICTURE_BLOCK) * BlockColumns(p) + std::max(i, 0) / PICTURE_BLOCK];
}

// One row's run of `count` pixels from picture point (u, v), stepping (ux, vx) per pixel.
template <bool COPY>
void RunPixels(std::uint32_t* out, const PictureRows& p, std::int64_t u, std::int64_t v,
               const Fixed& k, int count) {
  const std::uint32_t* src = p.pixels;
  const auto at = [&](int i, int j) -> std::uint32_t {
    return i < 0 || j < 0 || i >= p.width || j >= p.height
               ? 0u
               : src[static_cast<std::ptrdiff_t>(j) * p.stride + i];
  };
  for (int x = 0; x < count; ++x, u += k.ux, v += k.vx) {
    const std::int64_t iu = u >> FRACTION_BITS;
    const std::int64_t iv = v >> FRACTION_BITS;
    std::uint32_t s = 0;
    if (iu >= -1 && iv >= -1 && iu < p.width && iv < p.height &&
        (p.blocks == nullptr || BlockOf(p, static_cast<int>(iu), static_cast<int>(iv)) != 0)) {
      const int i = static_cast<int>(iu);
      const int j = static_cast<int>(iv);
      const auto wu = static_cast<std::uint32_t>((u >> (FRACTION_BITS - 8)) & 0xFF);
      const auto wv = static_cast<std::uint32_t>((v >> (FRACTION_BITS - 8)) & 0xFF);
      std::uint32_t tl, tr, bl, br;
      if (i >= 0 && j >= 0 && i + 1 < p.width && j + 1 < p.height) {
        const std::uint32_t* row = src + static_cast<std::ptrdiff_t>(j) * p.stride + i;
        tl = row[0];
        tr = row[1];
        bl = row[p.stride];
        br = row[p.stride + 1];
      } else {
        tl = at(i, j);
        tr = at(i + 1, j);
        bl = at(i, j + 1);
        br = at(i + 1, j + 1);
      }
      if ((tl | tr | bl | br) != 0) s = Lerp(Lerp(tl, tr, wu), Lerp(bl, br, wu), wv);
    }
    // Over a pixel of no alpha or full alpha, source-over gives what these shortcuts give.
    if (COPY) {
      out[x] = s;
    } else if (s != 0) {
      out[x] = (s >> 24) == 255 ? s : Over(s, out[x]);
    }
  }
}

#if SKINCLOCK_RESAMPLE_AVX2
// Eight pixels at a time with AVX2 gathers, the same integer arithmetic as RunPixels lane for
// lane, so the two give the same pixels. Taken only where every step fits in 32 bits.
bool WideFits(const PictureRows& p, const Fixed& k, std::int64_t u, std::int64_t v, int count) {
  static const bool available = __builtin_cpu_supports("avx2");
  if (!available || count <= 0) return false;
  const std::int64_t limit = std::int64_t{1} << 30;
  // The last vector's lanes may step a few pixels past the row.
  const std::int64_t uEnd = u + k.ux * (count + 8);
  const std::int64_t vEnd = v + k.vx * (count + 8);
  return std::max({std::llabs(u), std::llabs(v), std::llabs(uEnd), std::llabs(vEnd)}) < limit &&
         static_cast<std::int64_t>(p.height + 1) * p.stride < limit;
}

#define SKINCLOCK_AVX2 __attribute__((target("avx2")))

SKINCLOCK_AVX2 inline __m256i LerpPairWide(__m256i x, __m256i y, __m256i w, __m256i rest) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(x, rest), _mm256_mullo_epi16(y, w)),
                           8);
}

SKINCLOCK_AVX2 inline __m256i LerpWide(__m256i a, __m256i b, __m256i w) {
  const __m256i mask = _mm256_set1_epi32(0x00FF00FF);
  const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
  const __m256i rb = LerpPairWide(_mm256_and_si256(a, mask), _mm256_and_si256(b, mask), w, rest);
  const __m256i ag = LerpPairWide(_mm256_and_si256(_mm256_srli_epi32(a, 8), mask),
                                  _mm256_and_si256(_mm256_srli_epi32(b, 8), mask), w, rest);
  return _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8));
}

SKINCLOCK_AVX2 inline __m256i ScaleWide(__m256i pair, __m256i keep) {
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(pair, keep), _mm256_set1_epi16(0x80));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

SKINCLOCK_AVX2 inline __m256i OverWide(__m256i s, __m256i d) {
  const __m256i mask = _mm256_set1_epi32(0x00FF00FF);
  // 255 less the source's alpha, in both 16-bit halves of each lane.
  const __m256i alpha = _mm256_srli_epi32(s, 24);
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255),
                                        _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16)));
  const __m256i rb = ScaleWide(_mm256_and_si256(d, mask), keep);
  const __m256i ag = ScaleWide(_mm256_and_si256(_mm256_srli_epi32(d, 8), mask), keep);
  return _mm256_add_epi32(s, _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8)));
}

// -1 <= i < limit, as a lane mask.
SKINCLOCK_AVX2 inline __m256i InsideWide(__m256i i, __m256i limit) {
  return _mm256_and_si256(_mm256_cmpgt_epi32(i, _mm256_set1_epi32(-2)),
                          _mm256_cmpgt_epi32(limit, i));
}

SKINCLOCK_AVX2 inline __m256i TapWide(const std::int32_t* src, __m256i at, __m256i mask) {
  return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), src, at, mask, 4);
}

// The first `left` of eight pixels (all eight when left >= 8) set to the lanes of `value`.
SKINCLOCK_AVX2 inline void StoreLanes(std::uint32_t* out, int left, __m256i steps, __m256i value) {
  if (left >= 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), value);
    return;
  }
  _mm256_maskstore_epi32(reinterpret_cast<int*>(out),
                         _mm256_cmpgt_epi32(_mm256_set1_epi32(left), steps), value);
}

// One row of taps of eight points, each point's left and right neighbours at src + offset.
SKINCLOCK_AVX2 inline void PairRow(const std::uint32_t* src, const std::int32_t* offsets,
                                   __m256i* left, __m256i* right) {
  const auto pair = [&](int a, int b) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + offsets[a])),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + offsets[b])));
  };
  // Points 0, 1 | 4, 5 and 2, 3 | 6, 7: the shuffles then give the lanes in order.
  const __m256 low = _mm256_castsi256_ps(
      _mm256_inserti128_si256(_mm256_castsi128_si256(pair(0, 1)), pair(4, 5), 1));
  const __m256 high = _mm256_castsi256_ps(
      _mm256_inserti128_si256(_mm256_castsi128_si256(pair(2, 3)), pair(6, 7), 1));
  *left = _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
  *right = _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Whether every block in columns [c0, c1] and rows [r0, r1] is unmarked.
inline bool BlocksUnmarked(const PictureRows& p, int c0, int c1, int r0, int r1) {
  const int columns = BlockColumns(p);
  for (int r = r0; r <= r1; ++r) {
    const std::int32_t* row = p.blocks + static_cast<std::ptrdiff_t>(r) * columns;
    for (int c = c0; c <= c1; ++c) {
      if (row[c] != 0) return false;
    }
  }
  return true;
}

template <bool COPY>
SKINCLOCK_AVX2 int RunWide(std::uint32_t* out, const PictureRows& p, std::int64_t u0,
                           std::int64_t v0, const Fixed& k, int count) {
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i ux = _mm256_set1_epi32(static_cast<int>(k.ux));
  const __m256i vx = _mm256_set1_epi32(static_cast<int>(k.vx));
  const __m256i ux8 = _mm256_set1_epi32(static_cast<int>(k.ux * 8));
  const __m256i vx8 = _mm256_set1_epi32(static_cast<int>(k.vx * 8));
  __m256i u =
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u0)), _mm256_mullo_epi32(steps, ux));
  __m256i v =
      _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v0)), _mm256_mullo_epi32(steps, vx));
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i width = _mm256_set1_epi32(p.width);
  const __m256i height = _mm256_set1_epi32(p.height);
  const __m256i stride = _mm256_set1_epi32(p.stride);
  const __m256i blockColumns = _mm256_set1_epi32(BlockColumns(p));
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const auto* src = reinterpret_cast<const std::int32_t*>(p.pixels);
  const int lastColumn = BlockColumns(p) - 1;
  const int lastBlockRow = (p.height + PICTURE_BLOCK - 1) / PICTURE_BLOCK - 1;
  // The first and the last of the eight points, in the vectors' own 32 bits. Each tap index is
  // linear along the run, so between them lie those of all eight.
  auto uFirst = static_cast<std::int32_t>(u0);
  auto vFirst = static_cast<std::int32_t>(v0);
  const auto uSpan = static_cast<std::int32_t>(k.ux * 7);
  const auto vSpan = static_cast<std::int32_t>(k.vx * 7);
  const auto uStep = static_cast<std::int32_t>(k.ux * 8);
  const auto vStep = static_cast<std::int32_t>(k.vx * 8);
  int x = 0;
  for (; x < count; x += 8, uFirst += uStep, vFirst += vStep) {
    const int iA = uFirst >> FRACTION_BITS, iB = (uFirst + uSpan) >> FRACTION_BITS;
    const int jA = vFirst >> FRACTION_BITS, jB = (vFirst + vSpan) >> FRACTION_BITS;
    const int iLow = std::min(iA, iB), iHigh = std::max(iA, iB);
    const int jLow = std::min(jA, jB), jHigh = std::max(jA, jB);
    const __m256i i = _mm256_srai_epi32(u, FRACTION_BITS);
    const __m256i j = _mm256_srai_epi32(v, FRACTION_BITS);
    if (p.blocks != nullptr) {
      // Points whose taps all fall in unmarked blocks are transparent: skip the eight at once.
      const int c0 = std::min(std::max(iLow, 0) / PICTURE_BLOCK, lastColumn);
      const int c1 = std::min(std::max(iHigh, 0) / PICTURE_BLOCK, lastColumn);
      const int r0 = std::min(std::max(jLow, 0) / PICTURE_BLOCK, lastBlockRow);
      const int r1 = std::min(std::max(jHigh, 0) / PICTURE_BLOCK, lastBlockRow);
      bool unmarked = false;
      if ((c1 - c0 + 1) * (r1 - r0 + 1) <= 4) {
        unmarked = BlocksUnmarked(p, c0, c1, r0, r1);
      } else {
        // A picture shrunk far: the eight reach across many blocks, so look at each point's own.
        const __m256i zero = _mm256_setzero_si256();
        const __m256i any = _mm256_and_si256(InsideWide(i, width), InsideWide(j, height));
        const __m256i block = _mm256_add_epi32(
            _mm256_mullo_epi32(_mm256_srli_epi32(_mm256_max_epi32(j, zero), 3), blockColumns),
            _mm256_srli_epi32(_mm256_max_epi32(i, zero), 3));
        const __m256i marked = TapWide(p.blocks, block, any);
        unmarked = _mm256_testz_si256(marked, marked) != 0;
      }
      if (unmarked) {
        if (COPY) StoreLanes(out + x, count - x, steps, _mm256_setzero_si256());
        u = _mm256_add_epi32(u, ux8);
        v = _mm256_add_epi32(v, vx8);
        continue;
      }
    }
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(j, stride), i);
    __m256i tl, tr, bl, br;
    if (iLow >= 0 && iHigh + 1 < p.width && jLow >= 0 && jHigh + 1 < p.height) {
      // Every tap lies inside the picture: plain loads of neighbouring pairs, as gathers cost
      // several times as much on some processors.
      alignas(32) std::int32_t offsets[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at);
      PairRow(p.pixels, offsets, &tl, &tr);
      PairRow(p.pixels + p.stride, offsets, &bl, &br);
    } else if (p.width >= 2 && p.height >= 2) {
      // At the picture's edge: the pairs are read where they lie inside it, each tap is then
      // taken from the pair that holds it, and a tap past the edge is transparent.
      const __m256i zero = _mm256_setzero_si256();
      // Clamped to [0, size - 2]: the pair there and the one below it lie inside.
      const __m256i two = _mm256_set1_epi32(2);
      const __m256i iPair =
          _mm256_min_epi32(_mm256_max_epi32(i, zero), _mm256_sub_epi32(width, two));
      const __m256i jPair =
          _mm256_min_epi32(_mm256_max_epi32(j, zero), _mm256_sub_epi32(height, two));
      alignas(32) std::int32_t offsets[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(offsets),
                         _mm256_add_epi32(_mm256_mullo_epi32(jPair, stride), iPair));
      __m256i a0, a1, b0, b1;
      PairRow(p.pixels, offsets, &a0, &a1);
      PairRow(p.pixels + p.stride, offsets, &b0, &b1);
      const __m256i i1 = _mm256_add_epi32(i, one);
      const __m256i j1 = _mm256_add_epi32(j, one);
      // Column i from the pair's second pixel (i at the last column); i + 1 from its first
      // (i = -1). Rows alike.
      const __m256i leftSecond = _mm256_cmpeq_epi32(i, _mm256_add_epi32(iPair, one));
      const __m256i rightFirst = _mm256_cmpeq_epi32(i1, iPair);
      const __m256i topSecond = _mm256_cmpeq_epi32(j, _mm256_add_epi32(jPair, one));
      const __m256i bottomFirst = _mm256_cmpeq_epi32(j1, jPair);
      const __m256i top0 = _mm256_blendv_epi8(a0, a1, leftSecond);
      const __m256i top1 = _mm256_blendv_epi8(a1, a0, rightFirst);
      const __m256i bottom0 = _mm256_blendv_epi8(b0, b1, leftSecond);
      const __m256i bottom1 = _mm256_blendv_epi8(b1, b0, rightFirst);
      const __m256i minusOne = _mm256_set1_epi32(-1);
      const __m256i leftIn =
          _mm256_and_si256(_mm256_cmpgt_epi32(i, minusOne), _mm256_cmpgt_epi32(width, i));
      const __m256i rightIn =
          _mm256_and_si256(_mm256_cmpgt_epi32(i1, minusOne), _mm256_cmpgt_epi32(width, i1));
      const __m256i topIn =
          _mm256_and_si256(_mm256_cmpgt_epi32(j, minusOne), _mm256_cmpgt_epi32(height, j));
      const __m256i bottomIn =
          _mm256_and_si256(_mm256_cmpgt_epi32(j1, minusOne), _mm256_cmpgt_epi32(height, j1));
      tl = _mm256_and_si256(_mm256_blendv_epi8(top0, bottom0, topSecond),
                            _mm256_and_si256(leftIn, topIn));
      tr = _mm256_and_si256(_mm256_blendv_epi8(top1, bottom1, topSecond),
                            _mm256_and_si256(rightIn, topIn));
      bl = _mm256_and_si256(_mm256_blendv_epi8(bottom0, top0, bottomFirst),
                            _mm256_and_si256(leftIn, bottomIn));
      br = _mm256_and_si256(_mm256_blendv_epi8(bottom1, top1, bottomFirst),
                            _mm256_and_si256(rightIn, bottomIn));
    } else {
      // A picture one pixel wide or high has no pairs: each tap on its own.
      const __m256i i1 = _mm256_add_epi32(i, one);
      const __m256i j1 = _mm256_add_epi32(j, one);
      const __m256i inI = InsideWide(i, width), inI1 = InsideWide(i1, width);
      const __m256i inJ = InsideWide(j, height), inJ1 = InsideWide(j1, height);
      // A tap is read only when it lies in the picture; i = -1 fails the (i >= 0) half below.
      const __m256i zero = _mm256_setzero_si256();
      const __m256i i0ok = _mm256_and_si256(inI, _mm256_cmpgt_epi32(i1, zero));
      const __m256i j0ok = _mm256_and_si256(inJ, _mm256_cmpgt_epi32(j1, zero));
      const __m256i i1ok = _mm256_and_si256(inI1, _mm256_cmpgt_epi32(width, i1));
      const __m256i j1ok = _mm256_and_si256(inJ1, _mm256_cmpgt_epi32(height, j1));
      const __m256i any = _mm256_and_si256(inI, inJ);
      tl = TapWide(src, at, _mm256_and_si256(_mm256_and_si256(i0ok, j0ok), any));
      tr = TapWide(src + 1, at, _mm256_and_si256(_mm256_and_si256(i1ok, j0ok), any));
      bl = TapWide(src + p.stride, at, _mm256_and_si256(_mm256_and_si256(i0ok, j1ok), any));
      br = TapWide(src + p.stride + 1, at, _mm256_and_si256(_mm256_and_si256(i1ok, j1ok), any));
    }
    const __m256i wu32 = _mm256_and_si256(_mm256_srli_epi32(u, FRACTION_BITS - 8), byte);
    const __m256i wv32 = _mm256_and_si256(_mm256_srli_epi32(v, FRACTION_BITS - 8), byte);
    const __m256i wu = _mm256_or_si256(wu32, _mm256_slli_epi32(wu32, 16));
    const __m256i wv = _mm256_or_si256(wv32, _mm256_slli_epi32(wv32, 16));
    const __m256i s = LerpWide(LerpWide(tl, tr, wu), LerpWide(bl, br, wu), wv);
    if (COPY) {
      StoreLanes(out + x, count - x, steps, s);
    } else if (x + 8 <= count) {
      auto* target = reinterpret_cast<__m256i*>(out + x);
      _mm256_storeu_si256(target, OverWide(s, _mm256_loadu_si256(target)));
    } else {
      // The row's last few pixels: only those lanes are read and written.
      const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - x), steps);
      auto* pixels = reinterpret_cast<int*>(out + x);
      _mm256_maskstore_epi32(pixels, lanes, OverWide(s, _mm256_maskload_epi32(pixels, lanes)));
    }
    u = _mm256_add_epi32(u, ux8);
    v = _mm256_add_epi32(v, vx8);
  }
  return count;
}
#endif

// A turned picture is read across its rows: walked a face row at a time it would load a new line
// of memory for nearly every pixel. Tiles this size keep what they read in the cache.
constexpr int TILE_ROWS = 16;
constexpr int TILE_COLUMNS = 64;
constexpr std::int64_t CACHED_PICTURE_BYTES = 256 * 1024;

template <bool COPY>
void DrawRect(const PixelRows& face, const PictureRows& p, const FaceToPictureMap& m,
              const Fixed& k, const PixelRect& r, bool vectors) {
  int lefts[TILE_ROWS];
  int rights[TILE_ROWS];
  // A picture the cache holds whole is read in whole rows: tiles would only cut runs short.
  const bool cached = static_cast<std::int64_t>(p.stride) * p.height * 4 <= CACHED_PICTURE_BYTES;
  const int tileColumns = cached ? r.right - r.left : TILE_COLUMNS;
  for (int top = r.top; top < r.bottom; top += TILE_ROWS) {
    const int rows = std::min(TILE_ROWS, r.bottom - top);
    int first = r.right;
    int last = r.left;
    for (int n = 0; n < rows; ++n) {
      const int y = top + n;
      RowReach(m, p, y, &lefts[n], &rights[n]);
      lefts[n] = std::max(lefts[n], r.left);
      rights[n] = std::min(rights[n], r.right);
      if (COPY) {
        std::uint32_t* out = RowOf(face, y);
        const int cleared = std::max(r.left, std::min(lefts[n], r.right));
        std::fill(out + (r.left - face.left), out + (cleared - face.left), 0u);
        const int kept = std::min(r.right, std::max(rights[n], r.left));
        std::fill(out + (kept - face.left), out + (r.right - face.left), 0u);
      }
      if (lefts[n] < rights[n]) {
        first = std::min(first, lefts[n]);
        last = std::max(last, rights[n]);
      }
    }
    for (int tileLeft = first; tileLeft < last; tileLeft += tileColumns) {
      const int tileRight =
          static_cast<int>(std::min<std::int64_t>(last, std::int64_t{tileLeft} + tileColumns));
      for (int n = 0; n < rows; ++n) {
        const int left = std::max(lefts[n], tileLeft);
        const int right = std::min(rights[n], tileRight);
        if (left >= right) continue;
        const int y = top + n;
        std::uint32_t* out = RowOf(face, y) + (left - face.left);
        // Exact integer steps from the face's corner: a pixel's taps never depend on where its
        // row was entered.
        const std::int64_t u = k.u0 + k.uy * y + k.ux * left;
        const std::int64_t v = k.v0 + k.vy * y + k.vx * left;
        int done = 0;
#if SKINCLOCK_RESAMPLE_AVX2
        if (vectors && WideFits(p, k, u, v, right - left)) {
          done = RunWide<COPY>(out, p, u, v, k, right - left);
        }
#endif
        RunPixels<COPY>(out + done, p, u + k.ux * done, v + k.vx * done, k, right - left - done);
      }
    }
  }
}

// A map that moves by whole pixels at one picture pixel per face pixel: rows are copied or
// blended as they stand.
bool WholePixelShift(const FaceToPictureMap& m, int* dx, int* dy) {
  if (m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1) return false;
  if (m.e != std::floor(m.e) || m.f != std::floor(m.f)) return false;
  *dx = static_cast<int>(m.e);
  *dy = static_cast<int>(m.f);
  return true;
}

template <bool COPY>
void ShiftRect(const PixelRows& face, const PictureRows& p, int dx, int dy, const PixelRect& r) {
  const int o = face.left;
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint32_t* out = RowOf(face, y);
    const int j = y + dy;
    const int left = j < 0 || j >= p.height ? r.right : std::clamp(-dx, r.left, r.right);
    const int right = j < 0 || j >= p.height ? r.right : std::clamp(p.width - dx, left, r.right);
    if (COPY) {
      std::fill(out + (r.left - o), out + (left - o), 0u);
      std::fill(out + (right - o), out + (r.right - o), 0u);
    }
    if (left >= right) continue;
    const std::uint32_t* in = p.pixels + static_cast<std::ptrdiff_t>(j) * p.stride + dx;
    if (COPY) {
      std::memcpy(out + (left - o), in + left, static_cast<std::size_t>(right - left) * 4);
      continue;
    }
    for (int x = left; x < right; ++x) {
      const std::uint32_t s = in[x];
      if (s != 0) out[x - o] = (s >> 24) == 255 ? s : Over(s, out[x - o]);
    }
  }
}

}  // namespace

std::vector<std::int32_t> OccupiedBlocks(const PictureRows& picture) {
  const int columns = BlockColumns(picture);
  const int rows = (picture.height + PICTURE_BLOCK - 1) / PICTURE_BLOCK;
  std::vector<std::int32_t> own(static_cast<std::size_t>(columns) * rows, 0);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint32_t* row = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.stride;
    for (int x = 0; x < picture.width; ++x) {
      if (row[x] != 0)
        own[static_cast<std::size_t>(y / PICTURE_BLOCK) * columns + x / PICTURE_BLOCK] = 1;
    }
  }
  // A point's taps are (i, j) to (i + 1, j + 1), and its mark is read at (i, j)'s block: the
  // block right, below and right-below of a marked one may send a point into it.
  std::vector<std::int32_t> marks(own.size(), 0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      std::int32_t mark = 0;
      for (int dr = 0; dr <= 1 && r + dr < rows; ++dr) {
        for (int dc = 0; dc <= 1 && c + dc < columns; ++dc) {
          mark |= own[static_cast<std::size_t>(r + dr) * columns + c + dc];
        }
      }
      marks[static_cast<std::size_t>(r) * columns + c] = mark;
    }
  }
  return marks;
}

namespace {

bool Draw(const PixelRows& face, const PictureRows& picture, const FaceToPictureMap& map,
          const PixelRect* area, std::size_t areaCount, bool copy, bool vectors) {
  for (const double value : {map.a, map.b, map.c, map.d, map.e, map.f}) {
    if (!std::isfinite(value) || std::fabs(value) > LIMIT) return false;
  }
  if (face.pixels == nullptr || picture.pixels == nullptr || picture.width <= 0 ||
      picture.height <= 0) {
    return false;
  }
  // The centre of pixel (0, 0) in picture pixels, less half a pixel: where the taps' corner and
  // weights are read.
  const std::int64_t half = std::int64_t{1} << (FRACTION_BITS - 1);
  const Fixed k{ToFixed(map.a), ToFixed(map.c), ToFixed(map.e + (map.a + map.c) / 2) - half,
                ToFixed(map.b), ToFixed(map.d), ToFixed(map.f + (map.b + map.d) / 2) - half};
  int dx = 0;
  int dy = 0;
  const bool shift = WholePixelShift(map, &dx, &dy);
  for (std::size_t n = 0; n < areaCount; ++n) {
    PixelRect r = area[n];
    r.left = std::max(r.left, face.left);
    r.top = std::max(r.top, face.top);
    r.right = std::min(r.right, face.left + face.width);
    r.bottom = std::min(r.bottom, face.top + face.height);
    if (r.left >= r.right || r.top >= r.bottom) continue;
    if (shift) {
      copy ? ShiftRect<true>(face, picture, dx, dy, r) : ShiftRect<false>(face, picture, dx, dy, r);
    } else {
      copy ? DrawRect<true>(face, picture, map, k, r, vectors)
           : DrawRect<false>(face, picture, map, k, r, vectors);
    }
  }
  return true;
}

}  // namespace

bool DrawResampled(const PixelRows& face, const PictureRows& picture, const FaceToPictureMap& map,
                   const PixelRect* area, std::size_t areaCount, bool copy) {
  return Draw(face, picture, map, area, areaCount, copy, true);
}

// Declared for the tests only (tests/support/ResampleSeam.h), which compare the two paths.
bool DrawResampledPlain(const PixelRows& face, const PictureRows& picture,
                        const FaceToPictureMap& map, const PixelRect* area, std::size_t areaCount,
                        bool copy) {
  return Draw(face, picture, map, area, areaCount, copy, false);
}

}  // namespace raster
