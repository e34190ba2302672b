#include "chart/gates/LumoVertex.h"

#include "chart/control/LumoChart.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <QPainter>

namespace zentrel {

namespace {

// Numbers the linked moves of the whole program.
int32_t& LinkedMoveCounter() {
    static int32_t counter = 0;
    return counter;
}

}  // namespace

TLumoVertex::TLumoVertex(TLumoTool* aOwner) : Owner(aOwner), Size(aOwner ? aOwner->VertexSize() : 0) {}

TLumoVertex::~TLumoVertex() {
    for (auto& [v, sibling] : Siblings) v->Siblings.erase(this);
}

TLumoChart* TLumoVertex::Chart() const { return Owner ? Owner->Chart() : nullptr; }

void TLumoVertex::MoveTo(double x1, double y1) {
    if (TLumoChart* chart = Chart()) {
        x = chart->XScreenToValueF(x1);
        y = chart->YScreenToValueF(y1);
    }
}

void TLumoVertex::ShiftPixels(double dx, double dy) {
    if (TLumoChart* chart = Chart()) {
        x = chart->XScreenToValueF(chart->XValueToScreenF(x) + dx);
        y = chart->YScreenToValueF(chart->YValueToScreenF(y) + dy);
    }
}

void TLumoVertex::MoveBy(double dx, double dy, bool First) {
    xmoved = dx != 0;
    ymoved = dy != 0;
    ShiftPixels(dx, dy);
    if (Siblings.empty()) return;
    if (First) {
        int32_t& counter = LinkedMoveCounter();
        counter = int32_t((int64_t(counter) + 1) % 2147483647);
        LastID = counter;
    }
    for (auto& [v, sibling] : Siblings) {
        if (sibling.XLock && sibling.YLock)
            v->MoveBy(LastID, dx, dy);
        else if (sibling.XLock)
            v->MoveBy(LastID, dx, 0.0);
        else if (sibling.YLock)
            v->MoveBy(LastID, 0.0, dy);
    }
}

void TLumoVertex::MoveBy(int32_t NewID, double dx, double dy) {
    if (NewID != LastID) {
        LastID = NewID;
        xmoved = dx != 0;
        ymoved = dy != 0;
        if (xmoved || ymoved) MoveBy(dx, dy, false);
        return;
    }
    if (xmoved && ymoved) return;
    if (!xmoved && !ymoved)
        MoveBy(dx, dy, true);
    else if (xmoved && dy != 0)
        MoveBy(0.0, dy, true);
    else if (ymoved && dx != 0)
        MoveBy(dx, 0.0, true);
}

double TLumoVertex::CalcXPos() const {
    TLumoChart* chart = Chart();
    return chart ? chart->XValueToScreen(x) : 0.0;
}

double TLumoVertex::CalcYPos() const {
    TLumoChart* chart = Chart();
    return chart ? chart->YValueToScreen(y) : 0.0;
}

bool TLumoVertex::MouseIn(double ax, double ay) {
    TLumoChart* chart = Chart();
    if (!chart) {
        MessageDlg(QStringLiteral("EOB"), TMsgDlgType::mtCustom, mbOK);
        return false;
    }
    const int h = Size / 2;
    const int sx = chart->XValueToScreen(x), sy = chart->YValueToScreen(y);
    return sx - h <= ax && ax < sx + h && sy - h <= ay && ay < sy + h;
}

void TLumoVertex::Paint() {
    TLumoChart* chart = Chart();
    if (!chart) return;
    const double bx = chart->XValueToBitmap(x), by = chart->YValueToBitmap(y), h = Size / 2.0;
    const int left = RoundToInt32(bx - h), top = RoundToInt32(by - h);
    const int right = RoundToInt32(bx + h), bottom = RoundToInt32(by + h);
    QPainter p(&chart->ToolBitmap);
    p.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(Color));
}

void TLumoVertex::Link(TLumoVertex* v, TSibling Master, TSibling Slave) {
    Siblings[v] = Master;
    v->Siblings[this] = Slave;
}

void TLumoVertex::UnLink(TLumoVertex* v) { Siblings.erase(v); }

}  // namespace zentrel
