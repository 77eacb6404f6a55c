// SPDX-License-Identifier: GPL-3.0-or-later
// The least any program pays on X for a title that scrolls one pixel every
// 100 ms: no toolkit, one window, and on each tick one strip of the display
// (178 x 10 pixels) cut from a picture drawn once and sent to the server.
// There is no text shaping, no widget tree, no event loop beyond draining
// the server's events, so whatever this costs is what waking up ten times a
// second and talking to the X server costs on this machine.
//
// Usage: bare_marquee_x [LEFT TOP]   (runs until killed; prints "showing"
// once mapped)
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int kWindowWidth = 295, kWindowHeight = 319;
// Where the player's display shows the title, and how wide a title is.
constexpr int kStripLeft = 4, kStripTop = 47, kStripWidth = 178, kStripHeight = 10, kTitleWidth = 248;

bool has32BitPixels(const xcb_setup_t* setup, uint8_t depth) {
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) return it.data->bits_per_pixel == 32;
    return false;
}

void advance(timespec& t, long nanoseconds) {
    t.tv_nsec += nanoseconds;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int16_t left = argc == 3 ? static_cast<int16_t>(std::atoi(argv[1])) : 0;
    const int16_t top = argc == 3 ? static_cast<int16_t>(std::atoi(argv[2])) : 0;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bare_marquee_x: no X display\n");
        return 1;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!has32BitPixels(setup, screen->root_depth)) {
        std::fprintf(stderr, "bare_marquee_x: the screen does not store 32 bits a pixel\n");
        return 1;
    }
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, left, top, kWindowWidth, kWindowHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    xcb_map_window(c, window);
    xcb_flush(c);
    for (bool mapped = false; !mapped;) {
        xcb_generic_event_t* event = xcb_wait_for_event(c);
        if (!event) return 1;
        mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
    }
    std::printf("showing\n");
    std::fflush(stdout);

    // The "title": green strokes on black, drawn once.
    std::vector<uint32_t> title(kTitleWidth * kStripHeight);
    for (int y = 0; y < kStripHeight; ++y)
        for (int x = 0; x < kTitleWidth; ++x)
            title[y * kTitleWidth + x] = ((x * 7 + y * 3) % 11 < 4 && y > 1 && y < 9) ? 0x00ff00u : 0u;
    std::vector<uint32_t> strip(kStripWidth * kStripHeight);

    int titleLeft = kStripWidth;
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        advance(next, 100000000L);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        titleLeft = titleLeft + kTitleWidth < 0 ? kStripWidth + 5 : titleLeft - 1;
        for (int y = 0; y < kStripHeight; ++y)
            for (int x = 0; x < kStripWidth; ++x) {
                const int t = x - titleLeft;
                strip[y * kStripWidth + x] = t >= 0 && t < kTitleWidth ? title[y * kTitleWidth + t] : 0u;
            }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, kStripWidth, kStripHeight, kStripLeft, kStripTop, 0,
                      screen->root_depth, static_cast<uint32_t>(strip.size() * sizeof strip[0]),
                      reinterpret_cast<const uint8_t*>(strip.data()));
        xcb_flush(c);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
        if (xcb_connection_has_error(c)) return 1;
    }
}
