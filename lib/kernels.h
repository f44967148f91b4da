// The SIMD kernels of the hot paths, each beside its portable twin. The
// programs use the SIMD form where the target has SSE2 (every x86-64) and
// the portable one elsewhere; both are always built, and the unit tests
// and the fuzz target hold them to the same answers, so that a build for
// another machine runs code that has been checked here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define DXF_HAVE_SSE2 1
#endif

// The bits of the first n bytes, for n from 0 to 32: a load where a shift
// of a variable count would take three instructions.
struct FirstBits {
    std::uint32_t of[33];
    constexpr FirstBits() : of{}
    {
        for (unsigned n = 0; n <= 32; n++)
            of[n] = n == 32 ? ~0u : (1u << n) - 1;
    }
};
inline constexpr FirstBits first_bits{};

// The bytes of the 16 at p that are an LF, bit i for p[i].
inline unsigned lf_bits_portable(const char *p)
{
    unsigned bits = 0;
    for (unsigned i = 0; i < 16; i++)
        bits |= static_cast<unsigned>(p[i] == '\n') << i;
    return bits;
}

#if DXF_HAVE_SSE2
inline unsigned lf_bits_sse2(const char *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
}
#endif

inline unsigned lf_bits(const char *p)
{
#if DXF_HAVE_SSE2
    return lf_bits_sse2(p);
#else
    return lf_bits_portable(p);
#endif
}

// The bytes of the 64 at p that are an LF, and those that are an S or an
// E, the first letters of SECTION and ENDSEC.
inline void keyword_bits_portable(const char *p, std::uint64_t &lf, std::uint64_t &se)
{
    lf = se = 0;
    for (int i = 0; i < 64; i++) {
        lf |= static_cast<std::uint64_t>(p[i] == '\n') << i;
        se |= static_cast<std::uint64_t>(p[i] == 'S' || p[i] == 'E') << i;
    }
}

#if DXF_HAVE_SSE2
inline void keyword_bits_sse2(const char *p, std::uint64_t &lf, std::uint64_t &se)
{
    const __m128i k_lf = _mm_set1_epi8('\n');
    const __m128i k_s = _mm_set1_epi8('S');
    const __m128i k_e = _mm_set1_epi8('E');
    lf = se = 0;
    for (int i = 0; i < 64; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        lf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, k_lf)))) << i;
        __m128i letter = _mm_or_si128(_mm_cmpeq_epi8(v, k_s), _mm_cmpeq_epi8(v, k_e));
        se |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(letter))) << i;
    }
}
#endif

inline void keyword_bits(const char *p, std::uint64_t &lf, std::uint64_t &se)
{
#if DXF_HAVE_SSE2
    keyword_bits_sse2(p, lf, se);
#else
    keyword_bits_portable(p, lf, se);
#endif
}

// Writes at dst the line of n characters at src (1 <= n <= 15), its last
// character replaced by an LF (which stands in for a CR LF where there was
// one), and a NUL. 16 bytes of src may be read, and 16 of dst written: the
// bytes after the NUL are left as the form makes them.
inline void short_line_portable(char *dst, const char *src, std::size_t n)
{
    std::memcpy(dst, src, n - 1);
    dst[n - 1] = '\n';
    dst[n] = '\0';
}

#if DXF_HAVE_SSE2
// For a line of n characters: which bytes of the input to keep, and the LF
// and NUL that end it.
struct ShortLineMasks {
    alignas(16) unsigned char keep[16][16];
    alignas(16) unsigned char lf[16][16];
};

constexpr ShortLineMasks make_short_line_masks()
{
    ShortLineMasks m{};
    for (int n = 1; n < 16; n++)
        for (int i = 0; i < 16; i++) {
            m.keep[n][i] = i < n - 1 ? 0xFF : 0;
            m.lf[n][i] = i == n - 1 ? '\n' : 0;
        }
    return m;
}

inline constexpr ShortLineMasks short_line_masks = make_short_line_masks();

// The line is built in a register and stored at once, so that reading it
// back right away does not stall on a mix of wide and narrow stores.
inline void short_line_sse2(char *dst, const char *src, std::size_t n)
{
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    v = _mm_and_si128(v, _mm_load_si128(reinterpret_cast<const __m128i *>(short_line_masks.keep[n])));
    v = _mm_or_si128(v, _mm_load_si128(reinterpret_cast<const __m128i *>(short_line_masks.lf[n])));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), v);
}
#endif

inline void short_line(char *dst, const char *src, std::size_t n)
{
#if DXF_HAVE_SSE2
    short_line_sse2(dst, src, n);
#else
    short_line_portable(dst, src, n);
#endif
}
