// A check of the leak checker's own set-up, run by scripts/test-sanitizers
// before the tests: the program loads a library with a thread-local block
// (dynamic TLS, as every plug-in and module the test programs load has),
// starts many threads that touch it and stay alive, and exits, so that the
// leak check at exit stops those threads and scans their blocks. A leak
// checker whose options cannot scan such blocks stops with "Tracer caught
// signal 11" instead of a leak report; this probe makes that fail every time
// rather than once in a while after a test program's last test.
// Built twice from this file: with MOVARA_PROBE_LIBRARY the library, without
// it the program (its argument: the library's path).
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#ifdef MOVARA_PROBE_LIBRARY
// Sizes of the block vary where the allocator puts it; 40 bytes lands on
// every allocator page start often enough to show the fault in one run.
thread_local char probeBlock[40];
extern "C" char* probeTouch() {
    probeBlock[0] = 1;
    return probeBlock;
}
#else
namespace {
char* (*touch)() = nullptr;
pthread_barrier_t ready;

void* holdThread(void*) {
    touch();
    pthread_barrier_wait(&ready);
    for (;;) pause();
    return nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <library>\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    touch = reinterpret_cast<char* (*)()>(dlsym(library, "probeTouch"));
    if (!touch) return 2;
    const int threads = 200;
    pthread_barrier_init(&ready, nullptr, threads + 1);
    for (int i = 0; i < threads; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, holdThread, nullptr) != 0) return 2;
        pthread_detach(thread);
    }
    pthread_barrier_wait(&ready);
    // The leak check runs at exit, with every thread alive.
    return 0;
}
#endif
