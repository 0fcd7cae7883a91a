// Where the 4:3 picture sits in the room a host has for it, and the size of
// the sharp picture it is fitted from: the frame drawn nearest-neighbour at a
// whole multiple on each axis, then fitted smoothly (bilinear) to the box. The
// desktop's window and the page's canvas both ask here. Pure; any thread.
#pragma once

namespace machine {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Size {
    int w = 0, h = 0;
};

// The largest 4:3 rectangle in w x h, centred: 320x200 pixels 1.2 times as
// tall as wide. It fills the room's width or its height exactly.
Rect letterbox(int w, int h);

// Which whole multiple the sharp picture is, an axis at a time.
enum class Sharp {
    // The smallest at or above the box, fitted down to it: every edge one
    // pixel at most. The desktop's: its CPU scaler keeps no sharp picture at
    // all (a table a column and a row), and its GPU's texture costs nothing seen.
    at_or_above,
    // Below 2x the same; from 2x the largest inside the box, fitted up a
    // little to it. The page's: its canvas is composited at every change, and
    // the smaller canvas measured cheaper (docs/benchmarks.md, the page).
    inside_from_2x,
};

// The multiple of `source` pixels for a box of `box` device pixels on one
// axis; at least 1.
int sharp_multiple(int source, int box, Sharp rule);

// The sharp picture's size for a source_w x source_h frame shown in a box of
// box_w x box_h device pixels.
Size sharp_size(int source_w, int source_h, int box_w, int box_h, Sharp rule);

}  // namespace machine
