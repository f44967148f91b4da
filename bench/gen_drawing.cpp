// Writes a deterministic entity section of about the requested size to
// standard output: lines, circles, arcs, text, short and long polylines,
// with decimals, integers, a few exponents, handles and layer names.
//
//   gen_drawing MEBIBYTES [crlf] [whole] [one-record VALUES]
//
// "crlf" ends every line with CR LF. "whole" writes a whole drawing around
// the same entity section, byte for byte: HEADER, CLASSES, TABLES and
// BLOCKS sections before it, OBJECTS after it. "one-record N" writes
// instead a section with a single record of N values, then the same N
// values spread over records of six values (two files, chosen by "split").

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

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

// Runs MAKE with the sections' own stream and handles, and returns what it
// wrote instead of writing it.
template <typename Make> std::string aside(Make make)
{
    std::uint64_t saved_state = state, saved_handle = next_handle, saved_bytes = lf_bytes;
    unsigned saved_turn = layer_turn;
    std::string saved_out;
    saved_out.swap(out);
    state = aside_state;
    next_handle = object_handle;
    layer_turn = aside_layer_turn;
    make();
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

void put_int(int code, long value)
{
    char v[24];
    std::snprintf(v, sizeof v, integer_code(code) ? "%6ld" : "%ld", value);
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

// The header's variables, one a line: name|code|value|code|value...
// Integer codes have their values padded, "#" values are reals drawn near
// the value after it, "@" the handle seed.
const char header_variables[] = R"(
$ACADVER|1|AC1027
$ACADMAINTVER|70|105
$DWGCODEPAGE|3|ANSI_1252
$LASTSAVEDBY|1|drafting
$REQUIREDVERSIONS|160|0
$INSBASE|10|0.0|20|0.0|30|0.0
$EXTMIN|10|#-10000|20|#-10000|30|#-1000
$EXTMAX|10|#10000|20|#10000|30|#1000
$LIMMIN|10|0.0|20|0.0
$LIMMAX|10|841.0|20|594.0
$ORTHOMODE|70|0
$REGENMODE|70|1
$FILLMODE|70|1
$QTEXTMODE|70|0
$MIRRTEXT|70|0
$LTSCALE|40|50.0
$ATTMODE|70|1
$TEXTSIZE|40|2.5
$TRACEWID|40|1.0
$TEXTSTYLE|7|Standard
$CLAYER|8|0
$CELTYPE|6|ByLayer
$CECOLOR|62|256
$CELTSCALE|40|1.0
$DISPSILH|70|0
$DIMSCALE|40|100.0
$DIMASZ|40|2.5
$DIMEXO|40|0.625
$DIMDLI|40|3.75
$DIMEXE|40|1.25
$DIMRND|40|0.0
$DIMDLE|40|0.0
$DIMTP|40|0.0
$DIMTM|40|0.0
$DIMTXT|40|2.5
$DIMCEN|40|2.5
$DIMTSZ|40|0.0
$DIMTOL|70|0
$DIMLIM|70|0
$DIMTIH|70|0
$DIMTOH|70|0
$DIMSE1|70|0
$DIMSE2|70|0
$DIMTAD|70|1
$DIMZIN|70|8
$DIMBLK|1|
$DIMASO|70|1
$DIMSHO|70|1
$DIMPOST|1|
$DIMAPOST|1|
$DIMALT|70|0
$DIMALTD|70|3
$DIMALTF|40|0.0393700787401575
$DIMLFAC|40|1.0
$DIMTOFL|70|1
$DIMTVP|40|0.0
$DIMTIX|70|0
$DIMSOXD|70|0
$DIMSAH|70|0
$DIMBLK1|1|
$DIMBLK2|1|
$DIMSTYLE|2|ISO-25
$DIMCLRD|70|0
$DIMCLRE|70|0
$DIMCLRT|70|0
$DIMTFAC|40|1.0
$DIMGAP|40|0.625
$DIMJUST|70|0
$DIMSD1|70|0
$DIMSD2|70|0
$DIMTOLJ|70|0
$DIMTZIN|70|8
$DIMALTZ|70|0
$DIMALTTZ|70|0
$DIMUPT|70|0
$DIMDEC|70|2
$DIMTDEC|70|2
$DIMALTU|70|2
$DIMALTTD|70|3
$DIMTXSTY|7|Standard
$DIMAUNIT|70|0
$DIMADEC|70|0
$DIMALTRND|40|0.0
$DIMAZIN|70|0
$DIMDSEP|70|44
$DIMATFIT|70|3
$DIMFRAC|70|0
$DIMLDRBLK|1|
$DIMLUNIT|70|2
$DIMLWD|70|-2
$DIMLWE|70|-2
$DIMTMOVE|70|0
$DIMFXL|40|1.0
$DIMFXLON|70|0
$DIMJOGANG|40|0.7853981633974483
$DIMTFILL|70|0
$DIMTFILLCLR|70|0
$DIMARCSYM|70|0
$DIMLTYPE|6|
$DIMLTEX1|6|
$DIMLTEX2|6|
$DIMTXTDIRECTION|70|0
$LUNITS|70|2
$LUPREC|70|4
$SKETCHINC|40|1.0
$FILLETRAD|40|10.0
$AUNITS|70|0
$AUPREC|70|0
$MENU|1|.
$ELEVATION|40|0.0
$PELEVATION|40|0.0
$THICKNESS|40|0.0
$LIMCHECK|70|0
$CHAMFERA|40|10.0
$CHAMFERB|40|10.0
$CHAMFERC|40|20.0
$CHAMFERD|40|0.0
$SKPOLY|70|0
$TDCREATE|40|#2459112.5
$TDUCREATE|40|#2459112.5
$TDUPDATE|40|#2461394.5
$TDUUPDATE|40|#2461394.5
$TDINDWG|40|#41.5
$TDUSRTIMER|40|#41.5
$USRTIMER|70|1
$ANGBASE|50|0.0
$ANGDIR|70|0
$PDMODE|70|0
$PDSIZE|40|0.0
$PLINEWID|40|0.0
$SPLFRAME|70|0
$SPLINETYPE|70|6
$SPLINESEGS|70|8
$HANDSEED|5|@
$SURFTAB1|70|6
$SURFTAB2|70|6
$SURFTYPE|70|6
$SURFU|70|6
$SURFV|70|6
$UCSBASE|2|
$UCSNAME|2|
$UCSORG|10|0.0|20|0.0|30|0.0
$UCSXDIR|10|1.0|20|0.0|30|0.0
$UCSYDIR|10|0.0|20|1.0|30|0.0
$UCSORTHOREF|2|
$UCSORTHOVIEW|70|0
$UCSORGTOP|10|0.0|20|0.0|30|0.0
$UCSORGBOTTOM|10|0.0|20|0.0|30|0.0
$UCSORGLEFT|10|0.0|20|0.0|30|0.0
$UCSORGRIGHT|10|0.0|20|0.0|30|0.0
$UCSORGFRONT|10|0.0|20|0.0|30|0.0
$UCSORGBACK|10|0.0|20|0.0|30|0.0
$PUCSBASE|2|
$PUCSNAME|2|
$PUCSORG|10|0.0|20|0.0|30|0.0
$PUCSXDIR|10|1.0|20|0.0|30|0.0
$PUCSYDIR|10|0.0|20|1.0|30|0.0
$PUCSORTHOREF|2|
$PUCSORTHOVIEW|70|0
$PUCSORGTOP|10|0.0|20|0.0|30|0.0
$PUCSORGBOTTOM|10|0.0|20|0.0|30|0.0
$PUCSORGLEFT|10|0.0|20|0.0|30|0.0
$PUCSORGRIGHT|10|0.0|20|0.0|30|0.0
$PUCSORGFRONT|10|0.0|20|0.0|30|0.0
$PUCSORGBACK|10|0.0|20|0.0|30|0.0
$USERI1|70|0
$USERI2|70|0
$USERI3|70|0
$USERI4|70|0
$USERI5|70|0
$USERR1|40|0.0
$USERR2|40|0.0
$USERR3|40|0.0
$USERR4|40|0.0
$USERR5|40|0.0
$WORLDVIEW|70|1
$SHADEDGE|70|3
$SHADEDIF|70|70
$TILEMODE|70|1
$MAXACTVP|70|64
$PINSBASE|10|0.0|20|0.0|30|0.0
$PLIMCHECK|70|0
$PEXTMIN|10|#-2.5|20|#-7.5|30|0.0
$PEXTMAX|10|#843.5|20|#596.5|30|0.0
$PLIMMIN|10|-20.0|20|-7.5
$PLIMMAX|10|821.0|20|586.5
$UNITMODE|70|0
$VISRETAIN|70|1
$PLINEGEN|70|0
$PSLTSCALE|70|1
$TREEDEPTH|70|3020
$CMLSTYLE|2|Standard
$CMLJUST|70|0
$CMLSCALE|40|20.0
$PROXYGRAPHICS|70|1
$MEASUREMENT|70|1
$CELWEIGHT|370|-1
$ENDCAPS|280|0
$JOINSTYLE|280|0
$LWDISPLAY|290|0
$INSUNITS|70|4
$HYPERLINKBASE|1|
$STYLESHEET|1|monochrome.ctb
$XEDIT|290|1
$CEPSNTYPE|380|0
$PSTYLEMODE|290|1
$FINGERPRINTGUID|2|{4E6B2C1A-93D7-4F58-A0B2-7C1D9E3F5A68}
$VERSIONGUID|2|{B81F7A25-0C4E-4D93-86A1-2E5F3C7D9B04}
$EXTNAMES|290|1
$PSVPSCALE|40|0.0
$OLESTARTUP|290|0
$SORTENTS|280|127
$INDEXCTL|280|0
$HIDETEXT|280|1
$XCLIPFRAME|280|2
$HALOGAP|280|0
$OBSCOLOR|70|257
$OBSLTYPE|280|0
$INTERSECTIONDISPLAY|280|0
$INTERSECTIONCOLOR|70|257
$DIMASSOC|280|2
$PROJECTNAME|1|
$CAMERADISPLAY|290|0
$LENSLENGTH|40|50.0
$CAMERAHEIGHT|40|0.0
$STEPSPERSEC|40|2.0
$STEPSIZE|40|50.0
$3DDWFPREC|40|2.0
$PSOLWIDTH|40|5.0
$PSOLHEIGHT|40|80.0
$LOFTANG1|40|1.570796326794897
$LOFTANG2|40|1.570796326794897
$LOFTMAG1|40|0.0
$LOFTMAG2|40|0.0
$LOFTPARAM|70|7
$LOFTNORMALS|280|1
$LATITUDE|40|#51.5
$LONGITUDE|40|#-0.1
$NORTHDIRECTION|40|0.0
$TIMEZONE|70|0
$LIGHTGLYPHDISPLAY|280|1
$TILEMODELIGHTSYNCH|280|1
$CMATERIAL|347|96
$SOLIDHIST|280|0
$SHOWHIST|280|1
$DWFFRAME|280|2
$DGNFRAME|280|2
$REALWORLDSCALE|290|1
$INTERFERECOLOR|62|1
$INTERFEREOBJVS|345|A3
$INTERFEREVPVS|346|A0
$CSHADOW|280|0
$SHADOWPLANELOCATION|40|0.0
)";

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
    const char *reasons[] = {"First release for comment", "Core walls moved, grid C", "Client comments incorporated",
                             "Stair 2 redesigned to suit fire strategy", "Services risers coordinated",
                             "Door schedule references added", "Released for tender", "Tender queries, doors D14-D31"};
    for (int r = 1; r <= 16; r++) {
        char rev[8], date[16];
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
    std::vector<std::string> names(std::begin(layers), std::end(layers));
    const char *disciplines[] = {"A", "S", "M", "E", "P", "C", "L", "G"};
    const char *majors[] = {"WALL", "DOOR", "GLAZ", "FLOR", "CLNG", "ROOF", "GRID", "COLS",
                            "BEAM", "ANNO", "DIMS", "EQPM", "FURN", "HATC", "STRS", "SITE"};
    const char *minors[] = {"", "-FULL", "-PATT", "-IDEN", "-OTLN", "-NPLT"};
    for (auto d : disciplines)
        for (auto m : majors)
            if (below(3) == 0)
                for (auto n : minors)
                    if (n[0] == 0 || below(3) == 0)
                        names.push_back(std::string(d) + "-" + m + n);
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

    const char *styles[][2] = {{"Standard", "txt"}, {"Annotative", "arial.ttf"}, {"NOTES", "romans.shx"},
                               {"TITLE", "arialbd.ttf"}, {"DIMS", "isocp.shx"}};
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

    const char *apps[] = {"ACAD", "AcadAnnotative", "ACAD_PSEXT", "AcAecLayerStandard", "ACAD_DSTYLE_DIMJAG",
                          "ACAD_DSTYLE_DIMTALN", "ACAD_MLEADERVER", "ACAD_NAV_VCDISPLAY"};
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
    const char *named[] = {"DOOR-700", "DOOR-800", "DOOR-900", "DOOR-DOUBLE-1500", "WINDOW-600", "WINDOW-1200",
                           "WINDOW-1800", "WC", "BASIN", "SINK-DOUBLE", "SHOWER-900", "BATH-1700",
                           "DESK-1600", "CHAIR-TASK", "TABLE-MEETING-8", "BED-DOUBLE", "SOFA-3", "KITCHEN-UNIT-600",
                           "STAIR-RISE-175", "LIFT-CAR", "COLUMN-300", "GRID-BUBBLE", "LEVEL-MARK", "SECTION-MARK",
                           "NORTH-ARROW", "SCALE-BAR", "TITLE-A1", "TITLE-A3", "REVISION-CLOUD", "TREE-DECIDUOUS",
                           "CAR-PARKING", "FIRE-EXTINGUISHER"};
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
    const char *names[] = {"ACAD_COLOR", "ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MATERIAL", "ACAD_MLEADERSTYLE",
                           "ACAD_MLINESTYLE", "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME", "ACAD_SCALELIST",
                           "ACAD_TABLESTYLE", "ACAD_VISUALSTYLE", "AcDbVariableDictionary", "SITE_SURVEY_DATA"};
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
            entries.emplace_back(i == 0 ? "Standard" : e.first.substr(5) + "_" + std::to_string(i), new_object_handle());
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

    const char *scales[] = {"1:1", "1:2", "1:4", "1:5", "1:8", "1:10", "1:16", "1:20", "1:30", "1:40",
                            "1:50", "1:100", "1:200", "1:250", "1:500", "1:1000", "1:1250", "1:2500",
                            "2:1", "4:1", "8:1", "10:1", "100:1"};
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

    const char *variables[][2] = {{"CANNOSCALE", "1:100"}, {"CMLEADERSTYLE", "Standard"}, {"CTABLESTYLE", "Standard"},
                                  {"CVIEWDETAILSTYLE", "Metric50"}, {"CVIEWSECTIONSTYLE", "Metric50"},
                                  {"DIMASSOC", "2"}, {"HIDETEXT", "1"}, {"LAYEREVAL", "0"}, {"LAYERNOTIFY", "0"},
                                  {"MSLTSCALE", "1"}, {"XCLIPFRAME", "2"}, {"CVPORT", "2"}};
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
        std::fprintf(stderr, "usage: gen_drawing MEBIBYTES [crlf] [whole] [one-record|split VALUES]\n");
        return 2;
    }
    double mib = std::atof(argv[1]);
    long values = 0;
    bool one_record = false, split = false, whole = false;
    for (int i = 2; i < argc; i++) {
        if (std::strcmp(argv[i], "crlf") == 0)
            eol = "\r\n";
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
