// dxf2ints: whole DXF drawings, ASCII or binary, to the record lines of
// one of their sections, as "dxfsection [NAME] < drawing | dxfints"
// writes them, in one process; from standard input, or from each file
// named, each to a file of its own.

#include "drawing.h"
#include "output.h"
#include "progress.h"
#include "report.h"
#include "same_file.h"
#include "system.h"
#include "usage.h"

#include <cstdlib>
#include <cstring>

namespace {

const char usage[] =
    "Usage: dxf2ints [OPTION]... [FILE]...\n"
    "Write the records of the ENTITIES section of each DXF drawing, ASCII or\n"
    "binary, as lines of integers, as 'dxfsection < FILE | dxfints' writes them:\n"
    "for FILE.dxf into FILE.txt beside it. With no FILE, or when FILE is -, read\n"
    "standard input and write standard output.\n"
    "\n"
    "  -c, --stdout           write to standard output instead of to files\n"
    "  -o, --output-dir=DIR   write each FILE.txt into the folder DIR\n"
    "  -s, --section=NAME     convert the section NAME instead of ENTITIES\n"
    "  -t, --types            begin each line with its record's type and a comma\n"
    "  -h, --help             display this help and exit\n"
    "      --version          output version information and exit\n"
    "\n"
    "An existing FILE.txt is replaced. The status is 0 when every drawing was\n"
    "converted, 1 when any was not (each named on standard error), and 2 for a\n"
    "wrong command line.\n"
    "\n"
    "Full documentation: man dxf2ints (dxf2ints.txt in the ZIP for Windows)\n";

const char try_help[] = "Try 'dxf2ints --help' for more information.\n";

// What the command line asks for.
struct Options {
    const char *section = "ENTITIES";
    const char *folder = nullptr; // -o
    bool to_stdout = false;       // -c
    bool types = false;           // -t
    int operands = 0;             // their number: args[1] on
    bool exit = false;            // --help, --version or a wrong command line: exit with status
    int status = 0;
};

// The value of an option that takes one: the rest of its word, or the
// next word. nullptr when there is none.
const char *option_value(char **args, int count, int &i, const char *rest)
{
    if (*rest != '\0')
        return rest;
    return i + 1 < count ? args[++i] : nullptr;
}

// A long option with its value: "--name=VALUE" or "--name VALUE". True
// when a is that option, *value then set (nullptr when missing).
bool long_option(const char *a, const char *name, char **args, int count, int &i, const char **value)
{
    std::size_t n = std::strlen(name);
    if (std::strncmp(a, name, n) != 0 || (a[n] != '\0' && a[n] != '='))
        return false;
    *value = a[n] == '=' ? a + n + 1 : (i + 1 < count ? args[++i] : nullptr);
    return true;
}

Options stop(int status)
{
    Options o;
    o.exit = true;
    o.status = status;
    return o;
}

// Short options, which may be run together ("-ct", "-sTABLES").
bool short_options(Options &o, char **args, int count, int &i)
{
    for (const char *p = args[i] + 1; *p != '\0'; p++) {
        switch (*p) {
        case 'c':
            o.to_stdout = true;
            break;
        case 't':
            o.types = true;
            break;
        case 'h':
            o.exit = true;
            o.status = say(1, usage, sizeof usage - 1);
            return true;
        case 'o':
        case 's': {
            const char *v = option_value(args, count, i, p + 1);
            if (v == nullptr) {
                char letter[2] = {*p, '\0'};
                o = stop(misused({"option '-", letter, "' needs a value"}, try_help));
                return true;
            }
            (*p == 'o' ? o.folder : o.section) = v;
            return true;
        }
        default: {
            char letter[2] = {*p, '\0'};
            o = stop(misused({"unknown option '-", letter, "'"}, try_help));
            return true;
        }
        }
    }
    return true;
}

// Options and operands in any order, as GNU programs take them, up to
// "--", after which every word is an operand. The operands are moved to
// the front of args, after the program's name, in their order.
Options parse(char **args, int count)
{
    Options o;
    int operands = 1;
    bool options = true;
    for (int i = 1; i < count; i++) {
        const char *a = args[i];
        const char *v = nullptr;
        if (!options || a[0] != '-' || a[1] == '\0') {
            args[operands++] = args[i];
            continue;
        }
        if (std::strcmp(a, "--") == 0) {
            options = false;
        } else if (a[1] != '-') {
            short_options(o, args, count, i);
        } else if (std::strcmp(a, "--stdout") == 0) {
            o.to_stdout = true;
        } else if (std::strcmp(a, "--types") == 0) {
            o.types = true;
        } else if (std::strcmp(a, "--help") == 0) {
            return stop(say(1, usage, sizeof usage - 1));
        } else if (std::strcmp(a, "--version") == 0) {
            return stop(say_version("dxf2ints " DXFINTS_VERSION "\n"));
        } else if (long_option(a, "--output-dir", args, count, i, &v) ||
                   long_option(a, "--section", args, count, i, &v)) {
            if (v == nullptr)
                return stop(misused({"option '", a, "' needs a value"}, try_help));
            (a[2] == 'o' ? o.folder : o.section) = v;
        } else {
            return stop(misused({"unknown option '", a, "'"}, try_help));
        }
        if (o.exit)
            return o;
    }
    o.operands = operands - 1;
    if (o.section[0] == '\0')
        return stop(misused({"the section's name is empty"}, try_help));
    if (o.folder != nullptr && o.to_stdout)
        return stop(misused({"--output-dir and --stdout do not go together"}, try_help));
    if (o.folder != nullptr && !system_is_folder(o.folder))
        return stop(misused({"'", o.folder, "' is not a folder"}, try_help));
    return o;
}

bool is_separator(char c)
{
#ifdef _WIN32
    return c == '/' || c == '\\' || c == ':';
#else
    return c == '/';
#endif
}

// The name of a drawing's output: NAME.txt for NAME.dxf (the suffix in
// any case), NAME.txt for any other NAME; beside it, or in folder.
// False when it does not fit out (out_size bytes).
bool output_name_of(const char *drawing, const char *folder, char *out, std::size_t out_size)
{
    std::size_t n = std::strlen(drawing);
    const char *last = drawing + n;
    while (last > drawing && !is_separator(last[-1]))
        last--;
    std::size_t stem = n;
    if (n - static_cast<std::size_t>(last - drawing) > 4) {
        const char *s = drawing + n - 4;
        char lower[4];
        for (int k = 0; k < 4; k++)
            lower[k] = static_cast<char>(s[k] >= 'A' && s[k] <= 'Z' ? s[k] - 'A' + 'a' : s[k]);
        if (std::memcmp(lower, ".dxf", 4) == 0)
            stem = n - 4;
    }
    std::size_t at = 0;
    const char *from = drawing;
    if (folder != nullptr) {
        std::size_t f = std::strlen(folder);
        if (f + 2 > out_size)
            return false;
        std::memcpy(out, folder, f);
        at = f;
        if (f > 0 && !is_separator(folder[f - 1]))
            out[at++] = '/';
        from = last;
    }
    std::size_t k = stem - static_cast<std::size_t>(from - drawing);
    if (at + k + 5 > out_size)
        return false;
    std::memcpy(out + at, from, k);
    std::memcpy(out + at + k, ".txt", 5);
    return true;
}

// The files of the drawings named, so that no output is written over one
// of them, under whatever name it is reached. Sorted, for a search; none
// known where there is no memory for them, when only an output that is
// its own drawing is refused.
FileId *drawing_ids;
std::size_t drawing_count;

int compare_ids(const void *a, const void *b)
{
    const auto &x = *static_cast<const FileId *>(a);
    const auto &y = *static_cast<const FileId *>(b);
    return x < y ? -1 : y < x ? 1 : 0;
}

void know_drawings(char **names, int count)
{
    drawing_ids = static_cast<FileId *>(std::malloc(sizeof(FileId) * static_cast<std::size_t>(count)));
    if (drawing_ids == nullptr)
        return;
    for (int i = 0; i < count; i++) {
        FileId id;
        if (std::strcmp(names[i], "-") != 0 && system_name_id(names[i], &id))
            drawing_ids[drawing_count++] = id;
    }
    std::qsort(drawing_ids, drawing_count, sizeof(FileId), compare_ids);
}

// Whether name is one of the drawings named, or the drawing read from in.
bool is_a_drawing(const char *name, int in)
{
    FileId id, own;
    if (!system_name_id(name, &id))
        return false;
    if (system_file_id(in, &own) && id == own)
        return true;
    return drawing_count > 0 && std::bsearch(&id, drawing_ids, drawing_count, sizeof(FileId), compare_ids) != nullptr;
}

// Standard input to standard output.
int convert_standard(const Options &o)
{
    report_names("standard input", "standard output");
    if (input_is_output(0, 1))
        return 1;
    convert_drawing(0, 1, o.section, o.types);
    return run_status();
}

// A drawing to standard output (-c).
int convert_to_stdout(const Options &o, const char *name, int in)
{
    report_names(name, "standard output");
    if (input_is_output(in, 1))
        return 1;
    return convert_drawing(in, 1, o.section, o.types);
}

// A drawing to its own file, written under a temporary name beside it
// and renamed to its name once whole; removed if not.
int convert_to_file(const Options &o, const char *name, int in)
{
    char out[4096];
    char temp[4096 + 16];
    if (!output_name_of(name, o.folder, out, sizeof out)) {
        report_line({name, ": the name of its output is too long"});
        return 1;
    }
    report_names(name, out);
    if (is_a_drawing(out, in)) {
        report_line({out, " is one of the drawings read: it is not written over"});
        return 1;
    }
    int err = 0;
    int fd = system_create_beside(out, temp, sizeof temp, &err);
    if (fd < 0) {
        report_failure({"cannot write ", out}, err);
        return 1;
    }
    system_remove_on_exit_signal(temp);
    int status = convert_drawing(in, fd, o.section, o.types);
    if (!system_close(fd, &err) && status == 0) {
        report_failure({"cannot write ", out}, err);
        status = 1;
    }
    if (status == 0 && !system_rename(temp, out, &err)) {
        report_failure({"cannot write ", out}, err);
        status = 1;
    }
    // A drawing that fails leaves no output: neither its partial one nor
    // one an earlier run left under its name, which would pass for it. A
    // folder named by mistake is no drawing, and has no output to remove.
    if (status != 0) {
        system_remove(temp);
        if (!system_is_folder(name))
            system_remove(out);
    }
    system_remove_on_exit_signal(nullptr);
    return status;
}

// One operand: its drawing converted, to a file or to standard output.
int convert_operand(const Options &o, const char *name)
{
    report_status_clear();
    if (std::strcmp(name, "-") == 0)
        return convert_standard(o);
    int err = 0;
    int in = system_open_read(name, &err);
    if (in < 0) {
        report_failure({"cannot read ", name}, err);
        return 1;
    }
    progress_drawing_begins(in);
    int status = o.to_stdout ? convert_to_stdout(o, name, in) : convert_to_file(o, name, in);
    system_close(in, &err);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    report_begin("dxf2ints");
    int count = 0;
    char **args = system_arguments(argc, argv, &count);
    Options o = parse(args, count);
    if (o.exit)
        return o.status;
    int operands = o.operands;
    if (operands == 0) {
        convert_standard(o);
        return output_close();
    }
    char **names = args + 1;
    if (!o.to_stdout)
        know_drawings(names, operands);
    progress_begin(operands);
    int status = 0;
    for (int i = 0; i < operands; i++) {
        status |= convert_operand(o, names[i]);
        progress_drawing_done();
        // Standard output gone or failed: nothing more can be written.
        if (o.to_stdout && output_failed())
            break;
    }
    progress_end();
    report_status_clear();
    if (status != 0)
        mark_failure();
    // Standard output, where the last drawing went to it, is closed as a
    // file would be, so that a failure there is not taken for success.
    if (o.to_stdout || std::strcmp(names[operands - 1], "-") == 0)
        return output_close();
    return status;
}
