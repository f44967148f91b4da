/* A plugin for qemu-user 7.2 that counts the guest instructions a program
 * executes, the dynamic loader's and the C library's start-up included
 * (as callgrind counts them on the host), and writes the total at the
 * exit: a bare number to the file that out=FILE names, or else
 * "instructions N" to standard error.
 *
 *   gcc -shared -fPIC -O2 -o qemu_count.so bench/qemu_count.c
 *   qemu-aarch64 -L /usr/aarch64-linux-gnu -plugin ./qemu_count.so,out=n.txt PROGRAM
 *
 * Each instruction is counted as it starts, by an add that qemu puts in
 * the translated code ahead of it. The counter is one plain word: the
 * count holds for a program of one thread in one process (a second
 * thread gets an error and no count). qemu ships no header for its
 * plugins, so the few declarations used are written here; the version
 * is the plugin API's of qemu 7.2, which refuses a later one. */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb *tb);
struct qemu_plugin_insn *qemu_plugin_tb_get_insn(const struct qemu_plugin_tb *tb, size_t idx);
void qemu_plugin_register_vcpu_insn_exec_inline(struct qemu_plugin_insn *insn, enum qemu_plugin_op op, void *ptr,
                                                uint64_t imm);
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, void (*cb)(qemu_plugin_id_t, struct qemu_plugin_tb *));
void qemu_plugin_register_vcpu_init_cb(qemu_plugin_id_t id, void (*cb)(qemu_plugin_id_t, unsigned int vcpu));
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, void (*cb)(qemu_plugin_id_t, void *), void *data);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

static uint64_t count;       /* instructions started */
static unsigned int threads; /* virtual CPUs started, one a thread */
static char out[4096];       /* the file for the total, or "" */

static void translated(qemu_plugin_id_t id, struct qemu_plugin_tb *tb)
{
    (void)id;
    for (size_t i = 0, n = qemu_plugin_tb_n_insns(tb); i < n; i++)
        qemu_plugin_register_vcpu_insn_exec_inline(qemu_plugin_tb_get_insn(tb, i), QEMU_PLUGIN_INLINE_ADD_U64, &count,
                                                   1);
}

static void started(qemu_plugin_id_t id, unsigned int vcpu)
{
    (void)id, (void)vcpu;
    threads++;
}

static void finished(qemu_plugin_id_t id, void *data)
{
    (void)id, (void)data;
    if (threads > 1) {
        fputs("qemu_count: the program ran more than one thread: no count\n", stderr);
        return;
    }
    if (out[0]) {
        FILE *f = fopen(out, "w");
        int written = f && fprintf(f, "%" PRIu64 "\n", count) > 0;
        if (f && fclose(f) == 0 && written)
            return;
        fprintf(stderr, "qemu_count: cannot write %s\n", out);
    }
    fprintf(stderr, "instructions %" PRIu64 "\n", count);
}

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id, const void *info, int argc,
                                                               char **argv)
{
    (void)info;
    for (int i = 0; i < argc; i++) {
        /* kept here: qemu frees the arguments once the plugin is in */
        if (strncmp(argv[i], "out=", 4) != 0 || strlen(argv[i] + 4) >= sizeof out) {
            fputs("qemu_count: the one argument is out=FILE\n", stderr);
            return -1;
        }
        strcpy(out, argv[i] + 4);
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, translated);
    qemu_plugin_register_vcpu_init_cb(id, started);
    qemu_plugin_register_atexit_cb(id, finished, NULL);
    return 0;
}
