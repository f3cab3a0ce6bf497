#pragma once
// Points and rectangles in pixels. A rectangle's right and bottom edges lie outside it.
struct TPoint
{
    int X = 0;
    int Y = 0;

    friend bool operator==(const TPoint& prmLeft, const TPoint& prmRight) = default;
};

struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect& prmLeft, const TRect& prmRight) = default;
};

inline TPoint Point(int prmX, int prmY)
{
    return TPoint{prmX, prmY};
}

inline TRect Rect(int prmLeft, int prmTop, int prmRight, int prmBottom)
{
    return TRect{prmLeft, prmTop, prmRight, prmBottom};
}
