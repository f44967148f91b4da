// Writes a deterministic entity section of about the requested size to
// standard output: lines, circles, arcs, text, short and long polylines,
// with decimals, integers, a few exponents, handles and layer names.
//
//   gen_drawing MEBIBYTES [crlf] [one-record VALUES]
//
// "crlf" ends every line with CR LF. "one-record N" writes instead a
// section with a single record of N values, then the same N values spread
// over records of six values (two files, chosen by "split").

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::uint64_t state = 0x9E3779B97F4A7C15u;

std::uint64_t next()
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

unsigned below(unsigned n)
{
    return static_cast<unsigned>(next() % n);
}

std::string out;
const char *eol = "\n";
std::uint64_t lf_bytes; // the size written so far, were every line end an LF

void pair(const char *code, const char *value)
{
    lf_bytes += std::strlen(code) + std::strlen(value) + 2;
    out += code;
    out += eol;
    out += value;
    out += eol;
}

void number(const char *code)
{
    char v[48];
    switch (below(50)) {
    case 0:
        std::snprintf(v, sizeof v, "%d", static_cast<int>(below(2000)) - 1000);
        break;
    case 1:
        std::snprintf(v, sizeof v, "%.6e", (static_cast<double>(below(2000000)) - 1e6) * 1e-9);
        break;
    case 2:
        std::snprintf(v, sizeof v, "0.0");
        break;
    case 3:
    case 4:
        std::snprintf(v, sizeof v, "%d", static_cast<int>(below(2000)) - 1000);
        break;
    default:
        std::snprintf(v, sizeof v, "%.6f", (static_cast<double>(below(200000000)) - 1e8) / 1e4);
        break;
    }
    pair(code, v);
}

const char *layers[] = {"0", "Walls", "Doors", "Windows", "Dimensions", "Text", "Hatch", "Outline"};

// The type pair and the two pairs a record skips: a handle and a layer.
// They draw no random numbers, so that the values of a drawing do not
// depend on how they are split into records.
void head(const char *type)
{
    static unsigned count;
    char handle[24];
    std::snprintf(handle, sizeof handle, "%X", 0x2A0 + count);
    pair("  0", type);
    pair("  5", handle);
    pair("  8", layers[count++ % 8]);
}

void point(const char *x, const char *y, const char *z)
{
    number(x);
    number(y);
    if (z)
        number(z);
}

void entity()
{
    unsigned k = below(100);
    if (k < 35) {
        head("LINE");
        point(" 10", " 20", " 30");
        point(" 11", " 21", " 31");
    } else if (k < 55) {
        head("CIRCLE");
        point(" 10", " 20", " 30");
        number(" 40");
    } else if (k < 70) {
        head("ARC");
        point(" 10", " 20", " 30");
        number(" 40");
        number(" 50");
        number(" 51");
    } else if (k < 80) {
        head("TEXT");
        point(" 10", " 20", " 30");
        number(" 40");
        pair("  1", "Room 101 - north wing");
        pair(" 72", "1");
    } else {
        unsigned n = k < 98 ? 3 + below(10) : 100 + below(1900);
        char count[16];
        std::snprintf(count, sizeof count, "%u", n);
        head("LWPOLYLINE");
        pair(" 90", count);
        pair(" 70", "1");
        for (unsigned i = 0; i < n; i++)
            point(" 10", " 20", nullptr);
    }
}

void flush()
{
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_drawing MEBIBYTES [crlf] [one-record|split VALUES]\n");
        return 2;
    }
    double mib = std::atof(argv[1]);
    long values = 0;
    bool one_record = false, split = false;
    for (int i = 2; i < argc; i++) {
        if (std::strcmp(argv[i], "crlf") == 0)
            eol = "\r\n";
        else if ((std::strcmp(argv[i], "one-record") == 0 || std::strcmp(argv[i], "split") == 0) && i + 1 < argc) {
            one_record = argv[i][0] == 'o';
            split = !one_record;
            values = std::atol(argv[++i]);
        }
    }
    pair("999", "dxfints benchmark drawing");
    pair("  0", "SECTION");
    pair("  2", "ENTITIES");
    if (one_record || split) {
        for (long i = 0; i < values; i++) {
            if (i == 0 || (split && i % 6 == 0))
                head("LWPOLYLINE");
            number(i % 2 ? " 20" : " 10");
            if (out.size() > (1 << 20))
                flush();
        }
    } else {
        // The size is counted with LF line ends, so that the CR LF form
        // holds the same drawing.
        auto target = static_cast<std::uint64_t>(mib * 1048576.0);
        while (lf_bytes < target) {
            entity();
            if (out.size() > (1 << 20))
                flush();
        }
    }
    pair("  0", "ENDSEC");
    pair("  0", "EOF");
    flush();
    return 0;
}
