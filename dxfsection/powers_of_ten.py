#!/usr/bin/env python3
"""Writes powers_of_ten.inc, the table of 126-bit powers of ten that
real_text.h scales doubles by, and checks the three integer logarithms
that real_text.h computes with multiplies and shifts.

    python3 powers_of_ten.py            the table, on standard output
    python3 powers_of_ten.py --check F  status 0 when F holds that table
                                        and the logarithms hold

For each k from K_MIN to K_MAX, g(k) is 10^-k scaled by a power of two
into [2^125, 2^126), rounded up: g = floor(10^-k * 2^(125 - b)) + 1, where
b = floor(log2(10^-k)). It is written as two 63-bit halves, high first.
"""
import sys
from fractions import Fraction

K_MIN, K_MAX = -324, 292   # floor(log10(2^q)) for q from -1074 to 971
Q_MIN, Q_MAX = -1074, 971  # the binary exponents of finite doubles


def floor_log2_pow10(e):
    """floor(log2(10^e)), exactly."""
    if e >= 0:
        return (10 ** e).bit_length() - 1
    # 10^-e is not a power of two, so its log2 is not a whole number.
    return -(10 ** -e).bit_length()


def floor_log10_of(x):
    """floor(log10(x)) of a positive Fraction, exactly."""
    k = 0
    while Fraction(10) ** (k + 1) <= x:
        k += 1
    while Fraction(10) ** k > x:
        k -= 1
    return k


def floor_log10_pow2(q):
    return floor_log10_of(Fraction(2) ** q)


def floor_log10_three_quarters_pow2(q):
    return floor_log10_of(Fraction(3, 4) * Fraction(2) ** q)


def g(k):
    e = -k
    b = floor_log2_pow10(e)
    shift = 125 - b
    if e >= 0:
        v = 10 ** e << shift if shift >= 0 else 10 ** e >> -shift
    else:
        v = (1 << shift) // 10 ** -e
    v += 1
    assert (1 << 125) <= v < (1 << 126)
    return v


def shifted(x, s):
    return x >> s  # a floor division by 2^s, as real_text.h's


def check_logarithms():
    for q in range(Q_MIN, Q_MAX + 1):
        assert shifted(q * 661971961083, 41) == floor_log10_pow2(q), q
        assert shifted(q * 661971961083 - 274743187321, 41) == floor_log10_three_quarters_pow2(q), q
    for e in range(-K_MAX, -K_MIN + 1):
        assert shifted(e * 913124641741, 38) == floor_log2_pow10(e), e
    # The scaled significands are shifted left by h = q + floor(log2(10^-k))
    # + 2, 2 to 5, so that (4c + 2) << h stays below 2^60; k is in the table.
    for q in range(Q_MIN, Q_MAX + 1):
        for k in (floor_log10_pow2(q), floor_log10_three_quarters_pow2(q)):
            if k == floor_log10_three_quarters_pow2(q) and q == Q_MIN:
                continue  # the smallest normal's interval is symmetric
            assert K_MIN <= k <= K_MAX, q
            assert 2 <= q + floor_log2_pow10(-k) + 2 <= 5, q


def table():
    lines = ["// Made by powers_of_ten.py: g(k), for k from %d to %d, as two 63-bit" % (K_MIN, K_MAX),
             "// halves, high first. Do not edit.",
             "// clang-format off",
             "constexpr int powers_k_min = %d;" % K_MIN,
             "constexpr int powers_k_max = %d;" % K_MAX,
             "constexpr std::uint64_t powers_of_ten[][2] = {"]
    for k in range(K_MIN, K_MAX + 1):
        v = g(k)
        lines.append("    {0x%016x, 0x%016x}, // %d" % (v >> 63, v & ((1 << 63) - 1), k))
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    check_logarithms()
    text = table()
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as f:
            if f.read() != text:
                print("%s is not the table powers_of_ten.py writes" % sys.argv[2], file=sys.stderr)
                return 1
        return 0
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
