/* The conversion as a user would write it in plain C: fgets, strtol and
 * printf over pairs of lines. A peer for the benchmark, not a reference:
 * it reads values with strtol (no exponents) and lines up to 4095
 * characters, as the common drawings need.
 *   cc -O2 -o dxfints-c bench/peers/dxfints.c && ./dxfints-c < drawing.dxf */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char code[4096], value[4096];

static int read_pair(void)
{
    if (!fgets(code, sizeof code, stdin) || !fgets(value, sizeof value, stdin))
        return 0;
    code[strcspn(code, "\r\n")] = '\0';
    value[strcspn(value, "\r\n")] = '\0';
    return 1;
}

static int is_zero(const char *s)
{
    while (*s == ' ' || *s == '\t')
        s++;
    if (*s++ != '0')
        return 0;
    while (*s == ' ' || *s == '\t')
        s++;
    return *s == '\0';
}

int main(void)
{
    static char text[1 << 20];
    int i;
    for (i = 0; i < 4; i++)
        if (!read_pair())
            return 0;
    while (strcmp(value, "ENDSEC") != 0) {
        long n = 0;
        size_t len = 0;
        int more = read_pair() && read_pair() && read_pair();
        if (!more)
            return 0;
        while (!is_zero(code)) {
            long v = strtol(value, NULL, 10);
            if (v > INT_MAX)
                v = INT_MAX;
            if (v < INT_MIN)
                v = INT_MIN;
            if (len < sizeof text - 16)
                len += (size_t)sprintf(text + len, ", %ld", v);
            n++;
            if (!read_pair()) {
                more = 0;
                break;
            }
        }
        if (more || n > 0)
            printf("%ld%s,\r\n", n / 3, text);
        text[0] = '\0';
        if (!more)
            return 0;
    }
    return 0;
}
