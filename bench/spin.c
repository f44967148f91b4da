/* One busy process of the benchmark's load: spins on a core, making no
 * system call but, every few million turns, a check that the process
 * whose id is its argument (the benchmark that started it) is still its
 * parent. It ends when that is gone, or when it is killed.
 *   cc -O2 -o spin bench/spin.c && ./spin $$ & */
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    pid_t parent = argc > 1 ? (pid_t)atol(argv[1]) : getppid();
    for (;;) {
        for (volatile unsigned long i = 0; i < 1ul << 24; i++)
            ;
        if (getppid() != parent)
            return 0;
    }
}
