// map_timer <settle-ms> <program> [args…]
// Starts the program on the current X display and prints one line
//   map_ms=<ms from start until its first top-level window is mapped>
//   paint_ms=<ms from start until something is first drawn into that window>
//   rss_kb=<resident memory settle-ms later>
// then ends the program. Exit code 1 when no window appeared within 30 s.
//
// The paint is seen through the X server's DAMAGE extension: a damage object
// is made on every top-level window the moment it is created (before it can
// be mapped or drawn into), and the first report for the window that was
// mapped is its first frame on the screen. The extension is driven through
// libxcb's generic request interface, so the timer needs no library beyond
// libxcb. paint_ms is -1 when the server has no DAMAGE extension or nothing
// was drawn within 10 s of the map.
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace {

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The DAMAGE extension's wire format (protocol version 1.1).
xcb_extension_t damageExtension = {"DAMAGE", 0};
constexpr uint8_t damageQueryVersion = 0;
constexpr uint8_t damageCreate = 1;
constexpr uint8_t damageReportNonEmpty = 3;  // one report when the window goes from clean to drawn into

struct DamageQueryVersionRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t clientMajor;
    uint32_t clientMinor;
};

struct DamageCreateRequest {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint32_t damage;
    uint32_t drawable;
    uint8_t level;
    uint8_t pad[3];
};

struct DamageNotifyEvent {
    uint8_t responseType;
    uint8_t level;
    uint16_t sequence;
    uint32_t drawable;
    uint32_t damage;
    uint32_t timestamp;
};

template <class Request>
unsigned int sendDamageRequest(xcb_connection_t* conn, uint8_t minor, Request& request, bool isVoid) {
    // xcb_send_request fills the major opcode and length in and needs two
    // spare vectors in front of the ones it is given.
    const xcb_protocol_request_t protocol = {1, &damageExtension, minor, isVoid ? uint8_t(1) : uint8_t(0)};
    iovec parts[3];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(Request);
    return xcb_send_request(conn, isVoid ? 0 : XCB_REQUEST_CHECKED, parts + 2, &protocol);
}

// The first event code of the DAMAGE extension, or -1 when the server lacks it.
int startDamage(xcb_connection_t* conn) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &damageExtension);
    if (ext == nullptr || !ext->present) return -1;
    DamageQueryVersionRequest request{};
    request.minorOpcode = damageQueryVersion;
    request.clientMajor = 1;
    request.clientMinor = 1;
    const unsigned int sequence = sendDamageRequest(conn, damageQueryVersion, request, false);
    xcb_generic_error_t* error = nullptr;
    void* reply = xcb_wait_for_reply(conn, sequence, &error);
    const bool ok = reply != nullptr && error == nullptr;
    std::free(reply);
    std::free(error);
    return ok ? ext->first_event : -1;
}

void watchDamage(xcb_connection_t* conn, xcb_window_t window) {
    DamageCreateRequest request{};
    request.minorOpcode = damageCreate;
    request.damage = xcb_generate_id(conn);
    request.drawable = window;
    request.level = damageReportNonEmpty;
    sendDamageRequest(conn, damageCreate, request, true);
    xcb_flush(conn);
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
    const int damageEvent = startDamage(conn);
    if (damageEvent < 0) std::fprintf(stderr, "the X server has no DAMAGE extension: no paint time\n");
    xcb_flush(conn);

    const auto start = std::chrono::steady_clock::now();
    const auto sinceStart = [&start] {
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror("exec");
        _exit(127);
    }

    long mapMs = -1;
    long paintMs = -1;
    xcb_window_t mapped = XCB_NONE;
    std::unordered_map<xcb_window_t, long> firstDamage;  // window -> ms of its first report
    pollfd pfd{xcb_get_file_descriptor(conn), POLLIN, 0};
    const auto done = [&] {
        if (mapMs < 0) return sinceStart() > 30000;
        if (damageEvent < 0 || paintMs >= 0) return true;
        return sinceStart() > mapMs + 10000;
    };
    while (!done()) {
        if (poll(&pfd, 1, 100) <= 0) continue;
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY && damageEvent >= 0) {
                watchDamage(conn, reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
            } else if (type == XCB_MAP_NOTIFY) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!map->override_redirect && mapMs < 0) {
                    mapMs = sinceStart();
                    mapped = map->window;
                    if (auto it = firstDamage.find(mapped); it != firstDamage.end()) paintMs = it->second;
                }
            } else if (damageEvent >= 0 && type == damageEvent) {
                const auto* damage = reinterpret_cast<const DamageNotifyEvent*>(event);
                firstDamage.emplace(damage->drawable, sinceStart());
                if (mapMs >= 0 && paintMs < 0 && damage->drawable == mapped) paintMs = sinceStart();
            }
            std::free(event);
        }
    }
    long rss = -1;
    if (mapMs >= 0) {
        const long waited = sinceStart() - mapMs;
        if (waited < settleMs) std::this_thread::sleep_for(std::chrono::milliseconds(settleMs - waited));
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
    std::printf("map_ms=%ld paint_ms=%ld rss_kb=%ld\n", mapMs, paintMs, rss);
    return 0;
}
