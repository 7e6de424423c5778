// map_timer <settle-ms> <program> [args…]
// Starts the program on the current X display and prints one line
//   map_ms=<ms from start until its first top-level window is mapped> rss_kb=<resident memory settle-ms later>
// then ends the program. Exit code 1 when no window appeared within 30 s.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <settle-ms> <program> [args...]\n", argv[0]);
        return 2;
    }
    const int settleMs = std::atoi(argv[1]);
    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "cannot connect to the X display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(conn);

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror("exec");
        _exit(127);
    }

    long mapMs = -1;
    pollfd pfd{xcb_get_file_descriptor(conn), POLLIN, 0};
    while (mapMs < 0) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (waited.count() > 30000) break;
        if (poll(&pfd, 1, 100) <= 0) continue;
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!map->override_redirect && mapMs < 0) {
                    mapMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
                }
            }
            std::free(event);
        }
    }
    long rss = -1;
    if (mapMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        rss = residentKb(child);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(conn);
    if (mapMs < 0) {
        std::fprintf(stderr, "no window was mapped within 30 s\n");
        return 1;
    }
    std::printf("map_ms=%ld rss_kb=%ld\n", mapMs, rss);
    return 0;
}
