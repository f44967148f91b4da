// Writes a deterministic entity section of about the requested size to
// standard output, as real drawings have them: stretches written the ways
// different programs write, with padded and bare group codes, handles,
// owners and subclass markers, reals to full precision and to few digits
// (a few tiny ones with an exponent), lines, arcs, circles, text, block
// references, short and long polylines.
//
//   gen_drawing MEBIBYTES [regular|exponents] [crlf] [whole] [one-record|split VALUES]
//
// "regular" writes instead the regular drawing of earlier figures: every
// record with padded codes, a handle and a layer, reals to six places, a
// few exponents. "exponents" writes the mixed drawing with 7.5% of its
// value lines reals with an exponent ("1e-016", "1.000000000000000E+20"),
// its records otherwise the same. "crlf" ends every line with CR LF.
// "whole" writes a whole drawing around the same entity section, byte for
// byte: HEADER, CLASSES, TABLES and BLOCKS sections before it, OBJECTS
// after it. "one-record N" writes instead a section with a single record
// of N values, then the same N values spread over records of six values
// (two files, chosen by "split"), as the regular drawing writes them.

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

std::uint64_t state = 0x9E3779B97F4A7C15u;

std::uint64_t next_of(std::uint64_t &s)
{
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
}

std::uint64_t next()
{
    return next_of(state);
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

std::uint64_t next_handle = 0x2A0;
unsigned layer_turn;

// The type pair and the two pairs a record skips: a handle and a layer.
// They draw no random numbers, so that the values of a drawing do not
// depend on how they are split into records.
void head(const char *type)
{
    char handle[24];
    std::snprintf(handle, sizeof handle, "%" PRIX64, next_handle++);
    pair("  0", type);
    pair("  5", handle);
    pair("  8", layers[layer_turn++ % 8]);
}

void point(const char *x, const char *y, const char *z)
{
    number(x);
    number(y);
    if (z)
        number(z);
}

// A record of the regular drawing ("regular"): padded codes, a handle and
// a layer, reals to six places.
void regular_entity()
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

// ---- The mixed drawing (the default) ----
//
// The entity sections a converter meets were written by many programs,
// each its own way: group codes padded to three columns or bare; a handle,
// an owner and subclass markers in every record, or none of them; reals
// to full precision, to 17 digits or to 6. The default drawing is a run of
// stretches, each as one such writer writes a drawing of its own, with
// its own handles, layers and coordinates, some on a grid and most not.
// Its records are those of plan drawings: lines, arcs, circles, short
// polylines, text and block references of ten to thirty pairs, and now
// and then a polyline or a spline of some hundred values.

enum class Reals {
    shortest,      // the shortest form that reads back the same; "0.0" for whole values
    shortest_bare, // the same, whole values as integers ("5")
    digits17,      // 17 significant digits; "0.0" for whole values
    digits6,       // 6 significant digits, whole values as integers
};

struct Writer {
    bool padded;     // group codes right-aligned to three columns ("  0", " 10")
    bool subclassed; // a handle (5) and subclass markers (100 AcDbEntity, 100 AcDbLine...)
    bool owned;      // an owner handle (330) after the handle
    bool styled;     // linetype, colour and lineweight (6, 62, 370) in every record
    bool flat;       // no z values (30, 31) on entities in the plane
    bool wide_ints;  // integer values right-aligned to six columns ("     1")
    Reals reals;
};

const Writer writers[] = {
    // padded codes, handles, owners and subclass markers, reals in full
    {true, true, true, false, false, false, Reals::shortest},
    // bare codes, handles and subclass markers, the style in every record,
    // no z, whole reals as integers
    {false, true, false, true, true, false, Reals::shortest_bare},
    // bare codes, handles, owners and subclass markers, reals to 17 digits
    {false, true, true, false, false, false, Reals::digits17},
    // padded codes, a layer and the geometry (a handle in some drawings),
    // polylines as VERTEX records, reals to 6 digits, integers in six columns
    {true, false, false, false, false, true, Reals::digits6},
};

// Each round of ten stretches gives every writer its number of turns, in
// an order drawn for the round, so that a slice of some megabytes holds
// every writer in about these shares.
const unsigned writer_turns[10] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3};

const char *layer_pool[] = {
    "0",           "A-WALL",    "A-WALL-PATT",   "A-DOOR",    "A-GLAZ",           "A-FLOR-IDEN",       "A-ANNO-TEXT",
    "A-ANNO-DIMS", "S-GRID",    "S-COLS",        "E-LITE",    "M-HVAC-DUCT",      "P-SANR-FIXT",       "C-TOPO-MAJR",
    "L-PLNT",      "Defpoints", "Contour",       "Hidden",    "Center",           "Dimensions",        "Furniture",
    "Title block", "Viewport",  "SURVEY_POINTS", "KERB_LINE", "BUILDING_OUTLINE", "Existing services", "Walls",
    "Doors",       "Text"};
const char *owners[] = {"1F", "17", "1B", "70", "2"};
const char *linetypes_used[] = {"ByLayer", "DASHED", "HIDDEN", "CENTER", "Continuous"};
const char *styles_used[] = {"Standard", "NOTES", "ROMANS", "Annotative"};
const char *strings[] = {"Room 101 - north wing",
                         "KITCHEN",
                         "FFL +12.450",
                         "UP",
                         "DN",
                         "1:100",
                         "SECTION A-A",
                         "W01",
                         "D14",
                         "GRID C",
                         "2400",
                         "Existing wall to be removed",
                         "150 dia. RWP",
                         "Bedroom 2",
                         "Plant room",
                         "FD30S",
                         "Kerb line",
                         "TBM 12.345",
                         "Note 4: all dimensions in mm",
                         "Level 00"};
const char *paragraphs[] = {
    "\\A1;{\\C1;NOTE:}\\PAll dimensions in millimetres. Do not scale from this drawing.",
    "\\pxqc;Riverside Terrace\\PBlock A, ground floor",
    "Existing drainage run\\Pto be surveyed before works start",
    "{\\fArial|b1|i0|c0|p34;LOUNGE}\\P24.6 m\\U+00B2",
    "Contractor to check all levels on site",
};
const char *block_refs[] = {"DOOR-900", "WINDOW-1200", "GRID-BUBBLE", "*U12",        "LEVEL-MARK", "TREE-DECIDUOUS",
                            "WC",       "CHAIR-TASK",  "COLUMN-300",  "NORTH-ARROW", "A$C1F2B3A4D"};

// One writer's drawing: where its coordinates lie and how they are kept.
struct Stretch {
    const Writer *writer;
    unsigned records;     // records left to write
    std::uint64_t handle; // the next handle, 0 for a writer that writes none
    const char *owner;
    const char *layers[8];
    unsigned layer_count;
    double x0, y0, extent; // the drawing's corner and size
    double grid;           // the step of coordinates on the grid
    unsigned ragged;       // percentage of coordinates off the grid
    double text_scale;     // text heights are 2.5, 3.5... times this
    bool solid;            // z values other than 0
    bool widths;           // polylines with a constant width pair (43)
};

struct Mix {
    Stretch s;
    unsigned turns[10];
    unsigned turn = 10;
    // Which reals are written with an exponent is drawn from a stream of
    // its own, so that "exponents" writes the default's records with only
    // those values changed.
    std::uint64_t exponent_state = 0x2545F4914F6CDD1Du;
    std::uint64_t values, exponents; // value lines written, and of them exponents
};

Mix mix;
bool regular_mode;   // the regular drawing instead of the mixed one
bool exponents_mode; // 7.5% of the value lines reals with an exponent, instead of 0.2%

// A random number in [0, 1), of 53 bits.
double unit()
{
    return static_cast<double>(next() >> 11) * 0x1p-53;
}

unsigned exponent_below(unsigned n)
{
    return static_cast<unsigned>(next_of(mix.exponent_state) % n);
}

const char *code_text(int code)
{
    static std::vector<std::string> padded, bare;
    if (padded.empty())
        for (int c = 0; c <= 1071; c++) {
            char v[16];
            std::snprintf(v, sizeof v, "%3d", c);
            padded.push_back(v);
            bare.push_back(std::to_string(c));
        }
    auto at = static_cast<std::size_t>(code);
    return mix.s.writer->padded ? padded[at].c_str() : bare[at].c_str();
}

void field(int code, const char *value)
{
    mix.values++;
    pair(code_text(code), value);
}

void integer(int code, long long value)
{
    char v[24];
    std::snprintf(v, sizeof v, mix.s.writer->wide_ints ? "%6lld" : "%lld", value);
    field(code, v);
}

void add_point(char *v)
{
    if (!std::strpbrk(v, ".e"))
        std::strcat(v, ".0");
}

// VALUE as the writer writes a real.
void real_text(char *v, std::size_t size, double value)
{
    char *end = v + size - 3; // room for ".0" and the NUL
    std::to_chars_result r{};
    switch (mix.s.writer->reals) {
    case Reals::shortest:
    case Reals::shortest_bare:
        r = std::to_chars(v, end, value, std::chars_format::fixed);
        break;
    case Reals::digits17:
        r = std::to_chars(v, end, value, std::chars_format::general, 17);
        break;
    case Reals::digits6:
        r = std::to_chars(v, end, value, std::chars_format::general, 6);
        break;
    }
    if (r.ec != std::errc()) {
        std::snprintf(v, size, "%.17g", value);
        return;
    }
    *r.ptr = '\0';
    if (mix.s.writer->reals == Reals::shortest || mix.s.writer->reals == Reals::digits17)
        add_point(v);
}

// A real written with an exponent, as some writers do: what is left of a
// value that should be 0 (most of them), a huge stand-in for no value, or
// a plain value. Each writer has its own forms.
void exponent_text(char *v, std::size_t size, double value)
{
    Reals reals = mix.s.writer->reals;
    // The default drawing has only the first kind, as most drawings have.
    unsigned kind = exponents_mode ? exponent_below(20) : 0;
    if (value == 0 && kind >= 17)
        kind = 0;
    if (kind < 13) {
        double tiny = (static_cast<double>(exponent_below(1u << 30)) / 0x1p30 - 0.5) * 4e-15;
        if (tiny == 0)
            tiny = 1e-16;
        if (reals == Reals::shortest_bare) {
            // "1e-016", "-3.5e-015": a digit or two, three in the exponent
            const char *sign = exponent_below(2) ? "-" : "";
            unsigned whole = 1 + exponent_below(9), tenth = exponent_below(2) ? exponent_below(10) : 0;
            unsigned exponent = 15 + exponent_below(3);
            if (tenth)
                std::snprintf(v, size, "%s%u.%ue-%03u", sign, whole, tenth, exponent);
            else
                std::snprintf(v, size, "%s%ue-%03u", sign, whole, exponent);
        } else if (reals == Reals::digits6) {
            std::snprintf(v, size, "%.6g", tiny);
        } else if (reals == Reals::digits17) {
            std::snprintf(v, size, "%.17g", tiny); // "-3.4999999999999998e-15"
        } else {
            // "2.4492935982947064e-16", the shortest form that reads back the same
            *std::to_chars(v, v + size - 1, tiny, std::chars_format::scientific).ptr = '\0';
        }
    } else if (kind < 17) {
        std::snprintf(v, size, reals == Reals::digits6 ? "%.6g" : "%.15E", kind % 2 ? 1e20 : -1e20);
    } else {
        std::snprintf(v, size, "%.1E", value);
    }
}

void real(int code, double value)
{
    char v[64];
    // Exponents are spread over the drawing in their share of its values.
    std::uint64_t permille = exponents_mode ? 75 : 2;
    if (mix.exponents * 1000 < permille * mix.values && exponent_below(4) == 0) {
        mix.exponents++;
        exponent_text(v, sizeof v, value);
    } else {
        real_text(v, sizeof v, value);
    }
    field(code, v);
}

const char *hex_text(std::uint64_t value)
{
    static char v[24];
    std::snprintf(v, sizeof v, "%" PRIX64, value);
    return v;
}

void new_stretch()
{
    Stretch &s = mix.s;
    if (mix.turn == 10) {
        std::memcpy(mix.turns, writer_turns, sizeof mix.turns);
        for (unsigned i = 9; i > 0; i--)
            std::swap(mix.turns[i], mix.turns[below(i + 1)]);
        mix.turn = 0;
    }
    s.writer = &writers[mix.turns[mix.turn++]];
    s.records = 200 + below(600);
    s.handle = s.writer->subclassed || below(2) ? 0x2A0 + below(0x8000) : 0;
    s.owner = owners[below(5)];
    s.layer_count = 2 + below(7);
    for (unsigned i = 0; i < s.layer_count; i++)
        s.layers[i] = layer_pool[i == 0 && below(3) ? 0 : below(sizeof layer_pool / sizeof *layer_pool)];
    switch (below(3)) {
    case 0: // a building, in millimetres
        s.x0 = s.y0 = 0;
        s.extent = 20000 + 1000 * below(60);
        s.grid = below(2) ? 5.0 : 0.25;
        s.text_scale = 100;
        break;
    case 1: // a machine component, in millimetres
        s.x0 = s.y0 = 0;
        s.extent = 10 + below(500);
        s.grid = below(2) ? 0.125 : 0.0625;
        s.text_scale = 1;
        break;
    default: // a site, in metres, on the map's grid
        s.x0 = 400000 + below(200000);
        s.y0 = 100000 + below(400000);
        s.extent = 200 + below(2000);
        s.grid = below(2) ? 0.01 : 0.05;
        s.text_scale = 0.2;
        break;
    }
    s.ragged = 35 + below(56);
    s.solid = below(5) == 0;
    s.widths = below(2) == 0;
}

double coordinate(double origin)
{
    const Stretch &s = mix.s;
    if (below(100) < s.ragged)
        return origin + s.extent * unit();
    return origin + s.grid * below(static_cast<unsigned>(s.extent / s.grid));
}

double length()
{
    const Stretch &s = mix.s;
    if (below(100) < s.ragged)
        return s.extent * (0.001 + 0.05 * unit());
    return s.grid * (1 + below(200));
}

double angle()
{
    if (below(100) < mix.s.ragged)
        return 360 * unit();
    return 15.0 * below(24);
}

void z(int code)
{
    if (!mix.s.writer->flat)
        real(code, mix.s.solid ? coordinate(0) / 10 : 0.0);
}

void point(int code)
{
    real(code, coordinate(mix.s.x0));
    real(code + 10, coordinate(mix.s.y0));
    z(code + 20);
}

void extrusion()
{
    if (!mix.s.writer->flat) {
        real(210, 0.0);
        real(220, 0.0);
        real(230, 1.0);
    }
}

// The type pair, then the pairs the writer puts in every record:
// handle, owner, subclass markers, layer, style.
void begin_record(const char *type, const char *subclass)
{
    Stretch &s = mix.s;
    const Writer &w = *s.writer;
    field(0, type);
    if (s.handle)
        field(5, hex_text(s.handle++));
    if (w.owned)
        field(330, s.owner);
    if (w.subclassed)
        field(100, "AcDbEntity");
    field(8, s.layers[std::min(below(s.layer_count), below(s.layer_count))]);
    if (w.styled) {
        field(6, "ByLayer");
        integer(62, 256);
        integer(370, -1);
    } else {
        if (below(10) == 0)
            integer(62, 1 + below(255));
        if (below(20) == 0)
            field(6, linetypes_used[below(5)]);
    }
    if (w.subclassed && subclass)
        field(100, subclass);
}

unsigned vertex_count()
{
    unsigned k = below(1000);
    if (k < 860)
        return 2 + below(11);
    if (k < 992)
        return 13 + below(28);
    return 100 + below(500);
}

double bulge()
{
    return below(3) ? 0.0 : 2 * unit() - 1;
}

void mixed_line()
{
    begin_record("LINE", "AcDbLine");
    point(10);
    point(11);
}

void mixed_circle()
{
    begin_record("CIRCLE", "AcDbCircle");
    point(10);
    real(40, length());
}

void mixed_arc()
{
    begin_record("ARC", "AcDbCircle");
    point(10);
    real(40, length());
    if (mix.s.writer->subclassed)
        field(100, "AcDbArc");
    real(50, angle());
    real(51, angle());
}

void mixed_text()
{
    begin_record("TEXT", "AcDbText");
    point(10);
    real(40, mix.s.text_scale * (below(2) ? 2.5 : 3.5));
    field(1, strings[below(sizeof strings / sizeof *strings)]);
    if (below(5) == 0)
        real(50, angle());
    if (below(3) == 0)
        field(7, styles_used[below(4)]);
    bool aligned = below(3) == 0;
    if (aligned) {
        integer(72, 1 + below(2));
        point(11);
    }
    if (mix.s.writer->subclassed)
        field(100, "AcDbText");
    if (aligned && below(2))
        integer(73, 2);
}

void mixed_mtext()
{
    begin_record("MTEXT", "AcDbMText");
    point(10);
    real(40, mix.s.text_scale * 2.5);
    real(41, length());
    integer(71, 1 + below(9));
    integer(72, 5);
    field(1, paragraphs[below(sizeof paragraphs / sizeof *paragraphs)]);
    field(7, styles_used[below(4)]);
    extrusion();
    real(11, 1.0);
    real(21, 0.0);
    z(31);
    real(42, length());
    real(43, length());
    integer(73, 1);
    real(44, 1.0);
}

void mixed_insert()
{
    begin_record("INSERT", "AcDbBlockReference");
    field(2, block_refs[below(sizeof block_refs / sizeof *block_refs)]);
    point(10);
    if (below(5) < 2) {
        double scale = below(2) ? 1.0 : 0.5 + unit();
        real(41, scale);
        real(42, scale);
        real(43, 1.0);
    }
    if (below(2))
        real(50, angle());
}

void mixed_point()
{
    begin_record("POINT", "AcDbPoint");
    point(10);
}

void mixed_lwpolyline()
{
    unsigned n = vertex_count();
    bool bulged = below(5) == 0;
    begin_record("LWPOLYLINE", "AcDbPolyline");
    integer(90, n);
    integer(70, below(2) ? 1 : 0);
    if (mix.s.widths)
        real(43, 0.0);
    for (unsigned i = 0; i < n; i++) {
        real(10, coordinate(mix.s.x0));
        real(20, coordinate(mix.s.y0));
        if (bulged)
            real(42, bulge());
    }
}

void mixed_spline()
{
    unsigned n = below(20) ? 4 + below(12) : 60 + below(100);
    begin_record("SPLINE", "AcDbSpline");
    extrusion();
    integer(70, 8);
    integer(71, 3);
    integer(72, n + 4);
    integer(73, n);
    integer(74, 0);
    // The knot and control point tolerances, as writers keep them.
    field(42, "0.0000000001");
    field(43, "0.0000000001");
    double knot = 0;
    for (unsigned i = 0; i < n + 4; i++) {
        if (i >= 4 && i <= n)
            knot += length();
        real(40, knot);
    }
    for (unsigned i = 0; i < n; i++)
        point(10);
}

void mixed_ellipse()
{
    begin_record("ELLIPSE", "AcDbEllipse");
    point(10);
    real(11, length());
    real(21, length());
    z(31);
    extrusion();
    real(40, unit());
    bool whole = below(2);
    real(41, whole ? 0.0 : 6.283185307179586 * unit());
    real(42, whole ? 6.283185307179586 : 6.283185307179586 * unit());
}

// A polyline as the writers of no subclasses write it: a POLYLINE record,
// one VERTEX record a vertex, and SEQEND.
void mixed_polyline()
{
    unsigned n = vertex_count();
    bool bulged = below(5) == 0;
    begin_record("POLYLINE", nullptr);
    integer(66, 1);
    real(10, 0.0);
    real(20, 0.0);
    real(30, 0.0);
    integer(70, below(2) ? 1 : 0);
    for (unsigned i = 0; i < n; i++) {
        begin_record("VERTEX", nullptr);
        point(10);
        if (bulged)
            real(42, bulge());
    }
    begin_record("SEQEND", nullptr);
}

// The kinds of entity in a hundred records of a stretch, each with the
// bound below which a roll of below(100) writes it: as writers with
// subclass markers write them, and as writers without.
struct Share {
    unsigned bound;
    void (*write)();
};
const Share subclassed_shares[] = {{32, mixed_line},   {52, mixed_lwpolyline}, {64, mixed_arc},   {72, mixed_circle},
                                   {81, mixed_text},   {88, mixed_insert},     {91, mixed_mtext}, {96, mixed_point},
                                   {97, mixed_spline}, {100, mixed_ellipse}};
const Share plain_shares[] = {{40, mixed_line}, {52, mixed_polyline}, {64, mixed_arc},   {74, mixed_circle},
                              {86, mixed_text}, {92, mixed_insert},   {100, mixed_point}};

template <std::size_t n>
void write_share(const Share (&shares)[n], unsigned k)
{
    for (const Share &share : shares) {
        if (k < share.bound) {
            share.write();
            return;
        }
    }
}

void mixed_entity()
{
    if (mix.s.records == 0)
        new_stretch();
    mix.s.records--;
    unsigned k = below(100);
    if (mix.s.writer->subclassed)
        write_share(subclassed_shares, k);
    else
        write_share(plain_shares, k);
}

void entity()
{
    if (regular_mode)
        regular_entity();
    else
        mixed_entity();
}

void flush()
{
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
}

// ---- The sections around the entities ("whole") ----
//
// They are made with a random stream and handles of their own, so that the
// entity section between them is the one the plain drawing has. Group
// codes are padded to three columns as in the entities; integer values to
// six, as many writers do, and reals are written to full precision.

std::uint64_t aside_state = 0xD1B54A32D192ED03u;
std::uint64_t table_handle = 0x1;         // tables: below the entities' 0x2A0
std::uint64_t object_handle = 0x40000000; // blocks and objects: above them
unsigned aside_layer_turn;
Mix aside_mix;

// Runs MAKE with the sections' own stream and handles, and returns what it
// wrote instead of writing it.
template <typename Make>
std::string aside(Make make)
{
    std::uint64_t saved_state = state, saved_handle = next_handle, saved_bytes = lf_bytes;
    unsigned saved_turn = layer_turn;
    Mix saved_mix = mix;
    std::string saved_out;
    saved_out.swap(out);
    mix = aside_mix;
    state = aside_state;
    next_handle = object_handle;
    layer_turn = aside_layer_turn;
    make();
    aside_mix = mix;
    mix = saved_mix;
    aside_state = state;
    object_handle = next_handle;
    aside_layer_turn = layer_turn;
    state = saved_state;
    next_handle = saved_handle;
    layer_turn = saved_turn;
    lf_bytes = saved_bytes;
    std::string made;
    made.swap(out);
    out.swap(saved_out);
    return made;
}

void put(int code, const std::string &value)
{
    char c[8];
    std::snprintf(c, sizeof c, "%3d", code);
    pair(c, value.c_str());
}

bool integer_code(int code)
{
    return (code >= 60 && code <= 99) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
           (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 1060 && code <= 1071);
}

void put_int(int code, long long value)
{
    char v[24];
    std::snprintf(v, sizeof v, integer_code(code) ? "%6lld" : "%lld", value);
    put(code, v);
}

std::string real_text(double value)
{
    char v[40];
    std::snprintf(v, sizeof v, "%.16g", value);
    if (!std::strpbrk(v, ".en"))
        std::strcat(v, ".0");
    return v;
}

void put_real(int code, double value)
{
    put(code, real_text(value));
}

// A real as a writer keeps it after some editing: full precision, not round.
double ragged(double around, double spread)
{
    return around + (static_cast<double>(below(2000000001)) - 1e9) / 1e9 * spread;
}

std::string hex(std::uint64_t handle)
{
    char v[24];
    std::snprintf(v, sizeof v, "%" PRIX64, handle);
    return v;
}

std::string new_table_handle()
{
    return hex(table_handle++);
}

// Inside aside, where the entities' handles are the sections' own.
std::string new_object_handle()
{
    return hex(next_handle++);
}

void section(const char *name)
{
    put(0, "SECTION");
    put(2, name);
}

void endsec()
{
    put(0, "ENDSEC");
}

// The header's variables, one a line of bench/header_variables.txt, which
// the build makes into the string literal header_variables.inc:
// name|code|value|code|value... Integer codes have their values padded,
// "#" values are reals drawn near the value after it, "@" the handle seed.
const char header_variables[] =
#include "header_variables.inc"
    ;

// Drawing properties a title block reads, as HEADER variables.
const char *custom_properties[][2] = {
    {"Client", "Northfield Housing Association"},
    {"Project", "Riverside Terrace, blocks A to D"},
    {"Project number", "2031-114"},
    {"Drawing title", "General arrangement, ground floor"},
    {"Drawing number", "RT-A-GA-100"},
    {"Revision", "P07"},
    {"Status", "For construction"},
    {"Scale", "1:100 @ A1"},
    {"Drawn", "KM"},
    {"Checked", "RJ"},
    {"Approved", "SL"},
    {"Date", "2026-11-28"},
    {"Sheet size", "A1"},
    {"Suitability", "S4"},
    {"Originator", "RT"},
    {"Volume", "ZZ"},
    {"Level", "00"},
    {"Type", "DR"},
    {"Role", "A"},
    {"Classification", "Ss_25_10_30"},
};

void header(std::uint64_t handle_seed)
{
    section("HEADER");
    const char *p = header_variables;
    while (*p) {
        const char *end = std::strchr(p, '\n');
        std::string line(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p));
        p = end ? end + 1 : p + line.size();
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            std::size_t bar = line.find('|', from);
            fields.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
            if (bar == std::string::npos)
                break;
            from = bar + 1;
        }
        put(9, fields[0]);
        for (std::size_t i = 1; i + 1 < fields.size(); i += 2) {
            int code = std::atoi(fields[i].c_str());
            const std::string &v = fields[i + 1];
            if (v == "@")
                put(code, hex(handle_seed));
            else if (!v.empty() && v[0] == '#')
                put_real(code, ragged(std::atof(v.c_str() + 1), 0.5));
            else if (integer_code(code))
                put_int(code, std::atol(v.c_str()));
            else
                put(code, v);
        }
    }
    auto property = [](const std::string &tag, const std::string &value) {
        put(9, "$CUSTOMPROPERTYTAG");
        put(1, tag);
        put(9, "$CUSTOMPROPERTY");
        put(1, value);
    };
    for (auto &given : custom_properties)
        property(given[0], given[1]);
    // The revision history, oldest first.
    const char *reasons[] = {"First release for comment",    "Core walls moved, grid C",
                             "Client comments incorporated", "Stair 2 redesigned to suit fire strategy",
                             "Services risers coordinated",  "Door schedule references added",
                             "Released for tender",          "Tender queries, doors D14-D31"};
    for (int r = 1; r <= 16; r++) {
        char rev[16], date[40];
        std::snprintf(rev, sizeof rev, "P%02d", r);
        std::snprintf(date, sizeof date, "20%02d-%02u-%02u", 25 + r / 9, 1 + below(12), 1 + below(28));
        std::string key = std::string("Revision ") + rev;
        property(key, rev);
        property(key + " date", date);
        property(key + " description", reasons[below(8)]);
        property(key + " drawn", below(2) ? "KM" : "TP");
        property(key + " checked", below(2) ? "RJ" : "SL");
    }
    endsec();
}

void classes()
{
    const char *list[][3] = {
        {"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", "0"},
        {"DICTIONARYVAR", "AcDbDictionaryVar", "0"},
        {"TABLESTYLE", "AcDbTableStyle", "4095"},
        {"MATERIAL", "AcDbMaterial", "1153"},
        {"VISUALSTYLE", "AcDbVisualStyle", "4095"},
        {"SCALE", "AcDbScale", "1153"},
        {"MLEADERSTYLE", "AcDbMLeaderStyle", "4095"},
        {"CELLSTYLEMAP", "AcDbCellStyleMap", "1152"},
        {"EXACXREFPANELOBJECT", "ExAcXREFPanelObject", "1025"},
        {"NPOCOLLECTION", "AcDbImpNonPersistentObjectsCollection", "1153"},
        {"LAYER_INDEX", "AcDbLayerIndex", "0"},
        {"SPATIAL_INDEX", "AcDbSpatialIndex", "0"},
        {"IDBUFFER", "AcDbIdBuffer", "0"},
        {"ACDBPLACEHOLDER", "AcDbPlaceHolder", "0"},
        {"LAYOUT", "AcDbLayout", "0"},
        {"SORTENTSTABLE", "AcDbSortentsTable", "0"},
        {"WIPEOUTVARIABLES", "AcDbWipeoutVariables", "0"},
        {"DIMASSOC", "AcDbDimAssoc", "0"},
        {"XRECORD", "AcDbXrecord", "0"},
        {"PLOTSETTINGS", "AcDbPlotSettings", "0"},
    };
    section("CLASSES");
    for (auto &c : list) {
        put(0, "CLASS");
        put(1, c[0]);
        put(2, c[1]);
        put(3, "ObjectDBX Classes");
        put_int(90, std::atol(c[2]));
        put_int(91, below(40));
        put_int(280, 0);
        put_int(281, 0);
    }
    endsec();
}

struct Table {
    std::string handle;
};

Table table(const char *name, int entries)
{
    Table t{new_table_handle()};
    put(0, "TABLE");
    put(2, name);
    put(5, t.handle);
    put(330, "0");
    put(100, "AcDbSymbolTable");
    put_int(70, entries);
    return t;
}

void table_entry(const char *type, const Table &t, const char *subclass)
{
    put(0, type);
    put(5, new_table_handle());
    put(330, t.handle);
    put(100, "AcDbSymbolTableRecord");
    put(100, subclass);
}

void endtab()
{
    put(0, "ENDTAB");
}

struct Linetype {
    const char *name, *text;
    std::vector<double> dashes;
};

std::vector<std::string> block_names;

void tables()
{
    section("TABLES");

    Table vport = table("VPORT", 1);
    table_entry("VPORT", vport, "AcDbViewportTableRecord");
    put(2, "*Active");
    put_int(70, 0);
    put_real(10, 0.0);
    put_real(20, 0.0);
    put_real(11, 1.0);
    put_real(21, 1.0);
    put_real(12, ragged(1250.0, 400.0));
    put_real(22, ragged(-340.0, 200.0));
    put_real(13, 0.0);
    put_real(23, 0.0);
    put_real(14, 10.0);
    put_real(24, 10.0);
    put_real(15, 10.0);
    put_real(25, 10.0);
    put_real(16, 0.0);
    put_real(26, 0.0);
    put_real(36, 1.0);
    put_real(17, 0.0);
    put_real(27, 0.0);
    put_real(37, 0.0);
    put_real(40, ragged(21000.0, 3000.0));
    put_real(41, ragged(1.9, 0.1));
    put_real(42, 50.0);
    put_real(43, 0.0);
    put_real(44, 0.0);
    put_real(50, 0.0);
    put_real(51, 0.0);
    for (int code : {71, 72, 73, 74, 75, 76, 77, 78})
        put_int(code, code == 72 ? 1000 : code == 73 || code == 74 ? 1 : 0);
    put_int(281, 0);
    put_int(65, 1);
    put_real(110, 0.0);
    put_real(120, 0.0);
    put_real(130, 0.0);
    put_real(111, 1.0);
    put_real(121, 0.0);
    put_real(131, 0.0);
    put_real(112, 0.0);
    put_real(122, 1.0);
    put_real(132, 0.0);
    put_int(79, 0);
    put_real(146, 0.0);
    put(348, "2F");
    put_int(60, 3);
    put_int(61, 5);
    put_int(292, 1);
    put_int(282, 1);
    put_real(141, 0.0);
    put_real(142, 0.0);
    put_int(63, 250);
    put(421, "3358443");
    endtab();

    const std::vector<Linetype> linetypes = {
        {"ByBlock", "", {}},
        {"ByLayer", "", {}},
        {"Continuous", "Solid line", {}},
        {"DASHED", "Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _", {12.7, -6.35}},
        {"DASHED2", "Dashed (.5x) _._._._._._._._._._._._._._._._", {6.35, -3.175}},
        {"HIDDEN", "Hidden __ __ __ __ __ __ __ __ __ __ __ __ __ __", {6.35, -3.175}},
        {"HIDDEN2", "Hidden (.5x) _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", {3.175, -1.5875}},
        {"CENTER", "Center ____ _ ____ _ ____ _ ____ _ ____ _ ____", {31.75, -6.35, 6.35, -6.35}},
        {"CENTER2", "Center (.5x) ___ _ ___ _ ___ _ ___ _ ___ _ ___", {19.05, -3.175, 3.175, -3.175}},
        {"PHANTOM", "Phantom ______  __  __  ______  __  __  ______", {31.75, -6.35, 6.35, -6.35, 6.35, -6.35}},
        {"DOT", "Dot . . . . . . . . . . . . . . . . . . . . . . . .", {0.0, -6.35}},
        {"DASHDOT", "Dash dot __ . __ . __ . __ . __ . __ . __ . __", {12.7, -6.35, 0.0, -6.35}},
        {"DIVIDE", "Divide ____ . . ____ . . ____ . . ____ . . ____", {12.7, -6.35, 0.0, -6.35, 0.0, -6.35}},
        {"BORDER", "Border __ __ . __ __ . __ __ . __ __ . __ __ .", {12.7, -6.35, 12.7, -6.35, 0.0, -6.35}},
        {"ACAD_ISO02W100", "ISO dash __ __ __ __ __ __ __ __ __ __ __ __ __", {12.0, -3.0}},
        {"ACAD_ISO04W100", "ISO long-dash dot ____ . ____ . ____ . ____ . _", {24.0, -3.0, 0.5, -3.0}},
    };
    Table ltype = table("LTYPE", static_cast<int>(linetypes.size()));
    for (auto &lt : linetypes) {
        table_entry("LTYPE", ltype, "AcDbLinetypeTableRecord");
        put(2, lt.name);
        put_int(70, 0);
        put(3, lt.text);
        put_int(72, 65);
        put_int(73, static_cast<long>(lt.dashes.size()));
        double length = 0;
        for (double d : lt.dashes)
            length += d < 0 ? -d : d;
        put_real(40, length);
        for (double d : lt.dashes) {
            put_real(49, d);
            put_int(74, 0);
        }
    }
    endtab();

    // The entities' own layers, then a discipline's layer list.
    std::vector<std::string> names;
    if (regular_mode)
        names.assign(std::begin(layers), std::end(layers));
    else
        names.assign(std::begin(layer_pool), std::end(layer_pool));
    const char *disciplines[] = {"A", "S", "M", "E", "P", "C", "L", "G"};
    const char *majors[] = {"WALL", "DOOR", "GLAZ", "FLOR", "CLNG", "ROOF", "GRID", "COLS",
                            "BEAM", "ANNO", "DIMS", "EQPM", "FURN", "HATC", "STRS", "SITE"};
    const char *minors[] = {"", "-FULL", "-PATT", "-IDEN", "-OTLN", "-NPLT"};
    for (auto d : disciplines)
        for (auto m : majors)
            if (below(3) == 0)
                for (auto n : minors)
                    if (n[0] == 0 || below(3) == 0) {
                        std::string name = std::string(d) + "-" + m + n;
                        if (std::find(names.begin(), names.end(), name) == names.end())
                            names.push_back(name);
                    }
    Table layer = table("LAYER", static_cast<int>(names.size()));
    for (auto &name : names) {
        table_entry("LAYER", layer, "AcDbLayerTableRecord");
        put(2, name);
        put_int(70, below(8) == 0 ? 4 : 0);
        put_int(62, 1 + static_cast<long>(below(255)));
        put(6, below(6) == 0 ? linetypes[3 + below(13)].name : "Continuous");
        if (name.find("NPLT") != std::string::npos)
            put_int(290, 0);
        put_int(370, below(4) == 0 ? 25 + 10 * static_cast<long>(below(6)) : -3);
        put(390, "F");
        put(347, "9B");
    }
    endtab();

    const char *styles[][2] = {{"Standard", "txt"},
                               {"Annotative", "arial.ttf"},
                               {"NOTES", "romans.shx"},
                               {"TITLE", "arialbd.ttf"},
                               {"DIMS", "isocp.shx"}};
    Table style = table("STYLE", 5);
    for (auto &s : styles) {
        table_entry("STYLE", style, "AcDbTextStyleTableRecord");
        put(2, s[0]);
        put_int(70, 0);
        put_real(40, 0.0);
        put_real(41, 1.0);
        put_real(50, 0.0);
        put_int(71, 0);
        put_real(42, 2.5);
        put(3, s[1]);
        put(4, "");
    }
    endtab();

    table("VIEW", 0);
    endtab();
    table("UCS", 0);
    endtab();

    const char *apps[] = {"ACAD",
                          "AcadAnnotative",
                          "ACAD_PSEXT",
                          "AcAecLayerStandard",
                          "ACAD_DSTYLE_DIMJAG",
                          "ACAD_DSTYLE_DIMTALN",
                          "ACAD_MLEADERVER",
                          "ACAD_NAV_VCDISPLAY"};
    Table appid = table("APPID", 8);
    for (auto a : apps) {
        table_entry("APPID", appid, "AcDbRegAppTableRecord");
        put(2, a);
        put_int(70, 0);
    }
    endtab();

    Table dimstyle = table("DIMSTYLE", 3);
    put(100, "AcDbDimStyleTable");
    put_int(71, 3);
    for (const char *name : {"Standard", "Annotative", "ISO-25"}) {
        put(0, "DIMSTYLE");
        put(105, new_table_handle());
        put(330, dimstyle.handle);
        put(100, "AcDbSymbolTableRecord");
        put(100, "AcDbDimStyleTableRecord");
        put(2, name);
        put_int(70, 0);
        for (int code : {41, 42, 43, 44, 140, 141, 147})
            put_real(code, code == 42 ? 0.625 : code == 43 ? 3.75 : code == 44 ? 1.25 : 2.5);
        for (int code : {73, 74, 77, 78, 172, 271, 272, 274, 283, 284, 279})
            put_int(code, code == 77 ? 1 : code == 78 ? 8 : code == 271 || code == 272 ? 2 : 0);
        put(340, "11");
    }
    endtab();

    Table record = table("BLOCK_RECORD", static_cast<int>(block_names.size()) + 2);
    for (const char *name : {"*Model_Space", "*Paper_Space"}) {
        table_entry("BLOCK_RECORD", record, "AcDbBlockTableRecord");
        put(2, name);
        put(340, new_table_handle());
    }
    for (auto &name : block_names) {
        table_entry("BLOCK_RECORD", record, "AcDbBlockTableRecord");
        put(2, name);
        put_int(70, 0);
        put_int(280, 1);
        put_int(281, 0);
    }
    endtab();

    endsec();
}

// Named symbols of twenty to some hundred entities, and the small
// anonymous blocks a drawing's dimensions leave behind.
void name_blocks()
{
    const char *named[] = {"DOOR-700",       "DOOR-800",         "DOOR-900",        "DOOR-DOUBLE-1500",
                           "WINDOW-600",     "WINDOW-1200",      "WINDOW-1800",     "WC",
                           "BASIN",          "SINK-DOUBLE",      "SHOWER-900",      "BATH-1700",
                           "DESK-1600",      "CHAIR-TASK",       "TABLE-MEETING-8", "BED-DOUBLE",
                           "SOFA-3",         "KITCHEN-UNIT-600", "STAIR-RISE-175",  "LIFT-CAR",
                           "COLUMN-300",     "GRID-BUBBLE",      "LEVEL-MARK",      "SECTION-MARK",
                           "NORTH-ARROW",    "SCALE-BAR",        "TITLE-A1",        "TITLE-A3",
                           "REVISION-CLOUD", "TREE-DECIDUOUS",   "CAR-PARKING",     "FIRE-EXTINGUISHER"};
    for (auto n : named)
        block_names.push_back(n);
    for (int i = 1; i <= 240; i++)
        block_names.push_back("*D" + std::to_string(i));
    for (int i = 1; i <= 40; i++)
        block_names.push_back("*U" + std::to_string(i));
}

void block_begin(const std::string &name)
{
    std::string owner = new_object_handle();
    put(0, "BLOCK");
    put(5, new_object_handle());
    put(330, owner);
    put(100, "AcDbEntity");
    put(8, "0");
    put(100, "AcDbBlockBegin");
    put(2, name);
    put_int(70, name[0] == '*' ? 1 : 0);
    put_real(10, 0.0);
    put_real(20, 0.0);
    put_real(30, 0.0);
    put(3, name);
    put(1, "");
}

void block_end(const std::string &owner_hint)
{
    put(0, "ENDBLK");
    put(5, new_object_handle());
    put(330, owner_hint);
    put(100, "AcDbEntity");
    put(8, "0");
    put(100, "AcDbBlockEnd");
}

void blocks()
{
    section("BLOCKS");
    for (const char *name : {"*Model_Space", "*Paper_Space"}) {
        block_begin(name);
        block_end("1F");
    }
    for (auto &name : block_names) {
        block_begin(name);
        unsigned count = name[0] == '*' ? 3 + below(6) : 20 + below(120);
        for (unsigned i = 0; i < count; i++)
            entity();
        block_end("1F");
    }
    endsec();
}

void dictionary(const std::string &handle, const std::string &owner,
                const std::vector<std::pair<std::string, std::string>> &entries)
{
    put(0, "DICTIONARY");
    put(5, handle);
    put(102, "{ACAD_REACTORS");
    put(330, owner);
    put(102, "}");
    put(330, owner);
    put(100, "AcDbDictionary");
    put_int(281, 1);
    for (auto &e : entries) {
        put(3, e.first);
        put(350, e.second);
    }
}

// Dictionaries and what they hold: layouts, scales, variables, groups and
// an application's records, about 1.5 MiB in all.
void objects()
{
    section("OBJECTS");
    std::string root = new_table_handle();
    const char *names[] = {"ACAD_COLOR",        "ACAD_GROUP",      "ACAD_LAYOUT",       "ACAD_MATERIAL",
                           "ACAD_MLEADERSTYLE", "ACAD_MLINESTYLE", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME",
                           "ACAD_SCALELIST",    "ACAD_TABLESTYLE", "ACAD_VISUALSTYLE",  "AcDbVariableDictionary",
                           "SITE_SURVEY_DATA"};
    std::vector<std::pair<std::string, std::string>> top;
    for (auto n : names)
        top.emplace_back(n, new_object_handle());
    put(0, "DICTIONARY");
    put(5, root);
    put(330, "0");
    put(100, "AcDbDictionary");
    put_int(281, 1);
    for (auto &e : top) {
        put(3, e.first);
        put(350, e.second);
    }
    auto handle_of = [&](const char *name) {
        for (auto &e : top)
            if (e.first == name)
                return e.second;
        return std::string("0");
    };

    // Plain dictionaries with a few entries each.
    for (auto &e : top) {
        if (e.first == "ACAD_LAYOUT" || e.first == "ACAD_SCALELIST" || e.first == "AcDbVariableDictionary" ||
            e.first == "ACAD_GROUP" || e.first == "SITE_SURVEY_DATA")
            continue;
        std::vector<std::pair<std::string, std::string>> entries;
        for (unsigned i = 0, n = 1 + below(6); i < n; i++)
            entries.emplace_back(i == 0 ? "Standard" : e.first.substr(5) + "_" + std::to_string(i),
                                 new_object_handle());
        dictionary(e.second, root, entries);
        for (auto &entry : entries) {
            put(0, "XRECORD");
            put(5, entry.second);
            put(330, e.second);
            put(100, "AcDbXrecord");
            put_int(280, 1);
            put(1, entry.first);
            put_int(70, below(3));
            put_real(40, ragged(1.0, 0.5));
        }
    }

    const char *layouts[] = {"Model", "A1 GA plan", "A1 Sections", "A3 Details"};
    std::vector<std::pair<std::string, std::string>> layout_entries;
    for (auto n : layouts)
        layout_entries.emplace_back(n, new_object_handle());
    dictionary(handle_of("ACAD_LAYOUT"), root, layout_entries);
    int tab = 0;
    for (auto &l : layout_entries) {
        put(0, "LAYOUT");
        put(5, l.second);
        put(330, handle_of("ACAD_LAYOUT"));
        put(100, "AcDbPlotSettings");
        put(1, "");
        put(2, tab ? "DWG To PDF.pc3" : "none_device");
        put(4, tab ? "ISO_full_bleed_A1_(841.00_x_594.00_MM)" : "ISO_A4_(210.00_x_297.00_MM)");
        put(6, "");
        for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48, 49})
            put_real(code, code == 44 ? 841.0 : code == 45 ? 594.0 : 0.0);
        put_real(140, 0.0);
        put_real(141, 0.0);
        put_real(142, 1.0);
        put_real(143, ragged(1.0, 0.2));
        put_int(70, 688);
        put_int(72, 1);
        put_int(73, 0);
        put_int(74, 5);
        put(7, "monochrome.ctb");
        put_int(75, 16);
        put_int(76, 0);
        put_int(77, 2);
        put_int(78, 300);
        put_real(147, 1.0);
        put_real(148, 0.0);
        put_real(149, 0.0);
        put(100, "AcDbLayout");
        put(1, l.first);
        put_int(70, 1);
        put_int(71, tab++);
        put_real(10, 0.0);
        put_real(20, 0.0);
        put_real(11, 841.0);
        put_real(21, 594.0);
        put_real(12, 0.0);
        put_real(22, 0.0);
        put_real(32, 0.0);
        put_real(14, ragged(-10000.0, 1.0));
        put_real(24, ragged(-10000.0, 1.0));
        put_real(34, 0.0);
        put_real(15, ragged(10000.0, 1.0));
        put_real(25, ragged(10000.0, 1.0));
        put_real(35, 0.0);
        put_real(146, 0.0);
        put_real(13, 0.0);
        put_real(23, 0.0);
        put_real(33, 0.0);
        put_real(16, 1.0);
        put_real(26, 0.0);
        put_real(36, 0.0);
        put_real(17, 0.0);
        put_real(27, 1.0);
        put_real(37, 0.0);
        put_int(76, 0);
        put(330, tab == 1 ? "1F" : "1B");
    }

    const char *scales[] = {"1:1",    "1:2",    "1:4",  "1:5",   "1:8",   "1:10",  "1:16",  "1:20",
                            "1:30",   "1:40",   "1:50", "1:100", "1:200", "1:250", "1:500", "1:1000",
                            "1:1250", "1:2500", "2:1",  "4:1",   "8:1",   "10:1",  "100:1"};
    std::vector<std::pair<std::string, std::string>> scale_entries;
    for (unsigned i = 0; i < sizeof scales / sizeof *scales; i++) {
        char key[8];
        std::snprintf(key, sizeof key, "A%u", i);
        scale_entries.emplace_back(key, new_object_handle());
    }
    dictionary(handle_of("ACAD_SCALELIST"), root, scale_entries);
    for (unsigned i = 0; i < scale_entries.size(); i++) {
        put(0, "SCALE");
        put(5, scale_entries[i].second);
        put(330, handle_of("ACAD_SCALELIST"));
        put(100, "AcDbScale");
        put_int(70, 0);
        put(300, scales[i]);
        const char *colon = std::strchr(scales[i], ':');
        put_real(140, std::atof(scales[i]));
        put_real(141, std::atof(colon + 1));
        put_int(290, i == 0 ? 1 : 0);
    }

    const char *variables[][2] = {{"CANNOSCALE", "1:100"},
                                  {"CMLEADERSTYLE", "Standard"},
                                  {"CTABLESTYLE", "Standard"},
                                  {"CVIEWDETAILSTYLE", "Metric50"},
                                  {"CVIEWSECTIONSTYLE", "Metric50"},
                                  {"DIMASSOC", "2"},
                                  {"HIDETEXT", "1"},
                                  {"LAYEREVAL", "0"},
                                  {"LAYERNOTIFY", "0"},
                                  {"MSLTSCALE", "1"},
                                  {"XCLIPFRAME", "2"},
                                  {"CVPORT", "2"}};
    std::vector<std::pair<std::string, std::string>> variable_entries;
    for (auto &v : variables)
        variable_entries.emplace_back(v[0], new_object_handle());
    dictionary(handle_of("AcDbVariableDictionary"), root, variable_entries);
    for (unsigned i = 0; i < variable_entries.size(); i++) {
        put(0, "DICTIONARYVAR");
        put(5, variable_entries[i].second);
        put(330, handle_of("AcDbVariableDictionary"));
        put(100, "DictionaryVariables");
        put_int(280, 0);
        put(1, variables[i][1]);
    }

    // Groups of entities, by handle.
    std::vector<std::pair<std::string, std::string>> group_entries;
    for (int i = 1; i <= 60; i++)
        group_entries.emplace_back("*A" + std::to_string(i), new_object_handle());
    dictionary(handle_of("ACAD_GROUP"), root, group_entries);
    for (auto &g : group_entries) {
        put(0, "GROUP");
        put(5, g.second);
        put(330, handle_of("ACAD_GROUP"));
        put(100, "AcDbGroup");
        put(300, "");
        put_int(70, 1);
        put_int(71, 1);
        for (unsigned i = 0, n = 2 + below(40); i < n; i++)
            put(340, hex(0x2A0 + below(100000)));
    }

    // An application's survey records: station names, points, readings.
    std::vector<std::pair<std::string, std::string>> survey_entries;
    for (int i = 1; i <= 6000; i++)
        survey_entries.emplace_back("STN" + std::to_string(1000 + i), new_object_handle());
    dictionary(handle_of("SITE_SURVEY_DATA"), root, survey_entries);
    for (auto &s : survey_entries) {
        put(0, "XRECORD");
        put(5, s.second);
        put(330, handle_of("SITE_SURVEY_DATA"));
        put(100, "AcDbXrecord");
        put_int(280, 1);
        put(1, s.first);
        put(2, below(4) ? "Traverse" : "Detail pickup, kerb line");
        put_real(10, ragged(0.0, 10000.0));
        put_real(20, ragged(0.0, 10000.0));
        put_real(30, ragged(12.0, 8.0));
        put_real(40, ragged(1.5, 0.2));
        put_real(41, ragged(180.0, 180.0));
        put_real(42, ragged(90.0, 5.0));
        put_int(70, below(12));
        put_int(90, static_cast<long>(below(100000)));
        put(300, below(3) ? "" : "checked");
    }
    endsec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: gen_drawing MEBIBYTES [regular|exponents] [crlf] [whole] [one-record|split VALUES]\n");
        return 2;
    }
    double mib = std::atof(argv[1]);
    long values = 0;
    bool one_record = false, split = false, whole = false;
    for (int i = 2; i < argc; i++) {
        if (std::strcmp(argv[i], "crlf") == 0)
            eol = "\r\n";
        else if (std::strcmp(argv[i], "regular") == 0)
            regular_mode = true;
        else if (std::strcmp(argv[i], "exponents") == 0)
            exponents_mode = true;
        else if (std::strcmp(argv[i], "whole") == 0)
            whole = true;
        else if ((std::strcmp(argv[i], "one-record") == 0 || std::strcmp(argv[i], "split") == 0) && i + 1 < argc) {
            one_record = argv[i][0] == 'o';
            split = !one_record;
            values = std::atol(argv[++i]);
        }
    }
    pair("999", "dxfints benchmark drawing");
    std::string after;
    if (whole) {
        // Made before the header, which names the next free handle.
        name_blocks();
        std::string before = aside(classes);
        before += aside(tables);
        before += aside(blocks);
        after = aside(objects);
        out += aside([] { header(object_handle); });
        if (table_handle > 0x2A0) {
            std::fprintf(stderr, "gen_drawing: the tables' handles reach the entities'\n");
            return 1;
        }
        out += before;
    }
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
    out += after;
    pair("  0", "EOF");
    flush();
    return 0;
}
