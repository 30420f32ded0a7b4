/* Preloaded into a program (LD_PRELOAD) by the idle benchmark: counts the frames it presents through SDL into
 * the 8-byte file named by TILECARDS_PRESENT_COUNTER, shared with the benchmark, which reads it whenever it
 * likes. The count costs the program one add per frame and no call. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

static volatile uint64_t* counter;
static void (*present)(SDL_Renderer*);

__attribute__((constructor)) static void Open(void) {
    const char* path = getenv("TILECARDS_PRESENT_COUNTER");
    if (!path) return;
    int fd = open(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(uint64_t)) == 0) {
        void* p = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) counter = (volatile uint64_t*)p;
    }
    close(fd);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    if (!present) present = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    if (counter) __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
    if (present) present(renderer);
}
