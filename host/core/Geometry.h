#pragma once
// Positions and sizes in twips; colours as red, green, blue.
#include <cstdint>

namespace quen {

constexpr int kTwipsPerPixel = 15;
// The height of one item of a list, for picking and drawing alike.
constexpr int kListItemTwips = 225;

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    // In 64 bits: a rectangle at the edge of int's range still has an inside.
    bool contains(Point p) const {
        return p.x >= x && p.y >= y && std::int64_t{p.x} < std::int64_t{x} + w &&
               std::int64_t{p.y} < std::int64_t{y} + h;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// How far the pointer may stand from the screen's corner: beyond every object a design can
// place (see Limits.h), and close enough that subtracting an origin stays inside int.
constexpr int kMaxPointerTwips = 100'000'000;

inline Point clampToScreen(Point p) {
    auto clamp = [](int v) {
        return v < -kMaxPointerTwips  ? -kMaxPointerTwips
               : v > kMaxPointerTwips ? kMaxPointerTwips
                                      : v;
    };
    return {clamp(p.x), clamp(p.y)};
}

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color Gray{192, 192, 192};
inline constexpr Color White{255, 255, 255};
inline constexpr Color Black{0, 0, 0};
inline constexpr Color DarkGray{128, 128, 128};
inline constexpr Color Yellow{255, 255, 0};
inline constexpr Color Cyan{0, 255, 255};

enum class FrameStyle { None, Single, Inside3D, Outside3D };
inline constexpr FrameStyle NoFrame = FrameStyle::None;
inline constexpr FrameStyle Inside3DFrame = FrameStyle::Inside3D;

}  // namespace quen
