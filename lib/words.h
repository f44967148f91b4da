// Words read from and written to bytes in a fixed byte order, the first
// byte in the lowest bits, whatever the machine's own order: the tricks
// that work on eight bytes through one 64-bit word (the LF map, the digit
// formatting, the group-code tests) then give the same answer on big- and
// little-endian machines. On a little-endian machine each is a plain load
// or store.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define DXF_BIG_ENDIAN 1
#else
#define DXF_BIG_ENDIAN 0
#endif

// A word as it would be held on a little-endian machine, and back.
inline std::uint64_t little_endian64(std::uint64_t x)
{
#if DXF_BIG_ENDIAN
    return __builtin_bswap64(x);
#else
    return x;
#endif
}

inline std::uint32_t little_endian32(std::uint32_t x)
{
#if DXF_BIG_ENDIAN
    return __builtin_bswap32(x);
#else
    return x;
#endif
}

// The 8 bytes at p, p[0] in bits 0 to 7.
inline std::uint64_t load_le64(const void *p)
{
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    return little_endian64(x);
}

// The 4 bytes at p, p[0] in bits 0 to 7.
inline std::uint32_t load_le32(const void *p)
{
    std::uint32_t x;
    std::memcpy(&x, p, 4);
    return little_endian32(x);
}

// Stores x at p, its bits 0 to 7 in p[0].
inline void store_le64(void *p, std::uint64_t x)
{
    x = little_endian64(x);
    std::memcpy(p, &x, 8);
}

// The word of the 4 characters of text, text[0] in bits 0 to 7, as a
// constant: load_le32 of the same bytes gives it.
constexpr std::uint32_t word_of(const char (&text)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}
