/* The I/O floor of a run over many drawings: for each drawing, what
 * dxf2ints must do with files and no more. It reads the drawing in blocks
 * of 256 KiB and writes as many bytes as the drawing's record lines take
 * (the size of REF/NAME.txt, a run's output) into a new file under a
 * temporary name in OUT, renamed to OUT/NAME.txt once written.
 *
 *   floor REF OUT DRAWING...
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char block[256 * 1024];

/* The last part of name, without its .dxf (in any case). */
static void stem(const char *name, char *out, size_t size)
{
    const char *last = strrchr(name, '/');
    last = last ? last + 1 : name;
    size_t n = strlen(last);
    if (n > 4 && strcasecmp(last + n - 4, ".dxf") == 0)
        n -= 4;
    snprintf(out, size, "%.*s", (int)n, last);
}

static int one(const char *ref, const char *out, const char *drawing)
{
    char name[4096], path[8192], temp[8192];
    stem(drawing, name, sizeof name);
    snprintf(path, sizeof path, "%s/%s.txt", ref, name);
    struct stat st;
    if (stat(path, &st) != 0) {
        perror(path);
        return 1;
    }
    off_t left = st.st_size;
    int in = open(drawing, O_RDONLY);
    if (in < 0) {
        perror(drawing);
        return 1;
    }
    ssize_t got;
    while ((got = read(in, block, sizeof block)) > 0) {
    }
    close(in);
    snprintf(temp, sizeof temp, "%s/.%s.txt.XXXXXX", out, name);
    int fd = mkstemp(temp);
    if (fd < 0) {
        perror(temp);
        return 1;
    }
    while (left > 0) {
        size_t n = left < (off_t)sizeof block ? (size_t)left : sizeof block;
        if (write(fd, block, n) != (ssize_t)n) {
            perror(temp);
            return 1;
        }
        left -= (off_t)n;
    }
    close(fd);
    snprintf(path, sizeof path, "%s/%s.txt", out, name);
    return rename(temp, path) != 0;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: floor REF OUT DRAWING...\n");
        return 2;
    }
    int status = 0;
    for (int i = 3; i < argc; i++)
        status |= one(argv[1], argv[2], argv[i]);
    return status;
}
