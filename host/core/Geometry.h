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
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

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
