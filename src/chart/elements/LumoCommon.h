#pragma once
// The base of everything the chart control draws besides its frame, legend
// and title: series, axes and tools. An element keeps its colour, texts and
// flags, the pointer state of a press in progress and the cursor shapes of its
// zones, and knows the chart it belongs to. Series and tools join their
// chart's list when they are created (their own constructors call SetChart,
// because the list an element joins depends on its class) and leave it when
// they are destroyed. Main thread only.

#include "chart/elements/LumoCursors.h"
#include "core/graphics/ColorTypes.h"
#include "platform/PointTypes.h"

#include <QString>
#include <Qt>
#include <cstdint>
#include <limits>
#include <vector>

namespace zentrel {

class TLumoChart;

// A caller's object that an element or a point stands for; never owned.
using TObjectRef = const void*;

// The largest single-precision value, the ends of the chart's ranges.
constexpr float LargestSingle = std::numeric_limits<float>::max();

constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clNavy = 0x800000;

class TLumoCommon {
public:
    TLumoCommon() = default;
    virtual ~TLumoCommon() = default;
    TLumoCommon(const TLumoCommon&) = delete;
    TLumoCommon& operator=(const TLumoCommon&) = delete;

    // Virtual operations in the order the chart relies on.
    virtual void SetColor(TColor Value);
    virtual void SetActive(bool Value);
    // Hit test in control pixels.
    virtual bool MouseIn(int x, int y);
    virtual void Paint() = 0;
    virtual void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // Moves by a pixel offset; the base does nothing.
    virtual void MoveBy(int dx, int dy);
    // MoveBy with the offset of Point from Pickup, rounded to whole pixels.
    virtual void MoveTo(TPointF Point);

    TColor Color() const { return FColor; }
    bool Active() const { return fActive; }
    TLumoChart* Chart() const { return fChart; }
    // Leaves the old chart's series or tool list (without being freed) and
    // joins the new one's; axes join no list.
    void SetChart(TLumoChart* Value);
    void SetTitle(const QString& Value) { Caption = Value; }
    // Makes this element the chart's capture control.
    void CaptureMouse();

    int32_t LastX = 0, LastY = 0;
    int32_t DownX = 0, DownY = 0;
    bool MouseIsDown = false;
    TColor ShadowColor = 0;
    TPointF Pickup;
    bool UnderConstruction = false;
    QString Caption;
    QString Stat;
    bool ShowStat = false;
    bool BlackMarked = false;
    TObjectRef Owner = nullptr;
    int64_t Tag = 0;
    TObjectRef anObject = nullptr;
    std::vector<TCursor> Cursors{crDefault};
    int32_t CursorInd = 0;
    bool Visible = true;
    bool Sticky = false;
    bool AutoScale = true;

protected:
    TColor FColor = 0;
    bool fActive = false;
    TLumoChart* fChart = nullptr;
};

}  // namespace zentrel
