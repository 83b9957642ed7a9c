// Rectangles and points, in window pixels (integers: layout, the engine's
// views, dialogs) or in drawing units (floats: the canvas and what is drawn
// on it). One shape for both: left and top are inside, right and bottom are
// the edges just past the last pixel, so Width() is right - left.
#pragma once

namespace zelm {

template <typename T>
struct BasicPoint {
  T x{}, y{};
  bool operator==(const BasicPoint&) const = default;
};

template <typename T>
struct BasicRect {
  T left{}, top{}, right{}, bottom{};

  // From a corner and a size, the way dialog layouts are written.
  static constexpr BasicRect Sized(T x, T y, T width, T height) { return {x, y, x + width, y + height}; }

  constexpr T Width() const { return right - left; }
  constexpr T Height() const { return bottom - top; }
  // Half-open: a point on the right or bottom edge belongs to the
  // neighbour, so rectangles that share an edge never both hold it.
  constexpr bool Contains(T x, T y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const BasicRect&) const = default;
};

using Point = BasicPoint<int>;
using PointF = BasicPoint<float>;
using Rect = BasicRect<int>;
using RectF = BasicRect<float>;

inline RectF ToRectF(const Rect& r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom)};
}

}  // namespace zelm
