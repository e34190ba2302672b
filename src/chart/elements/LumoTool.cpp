#include "chart/elements/LumoTool.h"

#include "chart/control/LumoChart.h"
#include "chart/series/LumoSeries.h"

#include <algorithm>

namespace zentrel {

TLumoTool::TLumoTool(TLumoChart* aChart) {
    SetChart(aChart);
    SetVertexSize(10);
}

// A tool freed by anyone leaves its chart's lists and drops the capture, so
// that the chart never calls into a freed tool.
TLumoTool::~TLumoTool() {
    if (!fChart) return;
    fChart->MouseControls.Extract(this);
    if (fChart->MouseCaptureControl == this) fChart->MouseCaptureControl = nullptr;
    SetChart(nullptr);
}

void TLumoTool::SetVertexSize(int Value) { fVertexSize = Value; }

bool TLumoTool::IsValueIn(float, float) { return false; }

bool TLumoTool::IsXYIn(int, int) { return false; }

QRectF TLumoTool::ValRect() {
    const float left = MinXVal(), top = MinYVal(), right = MaxXVal(), bottom = MaxYVal();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

int TLumoToolList::IndexOfObject(TObjectRef Obj) const {
    for (int i = 0; i < Count(); ++i)
        if ((*this)[i]->anObject == Obj) return i;
    return -1;
}

void TLumoToolList::Clear() {
    if (OnBeforeClear) OnBeforeClear(this);
    ClearItems();
}

int TLumoSeriesList::MaxCount() const {
    int result = 0;
    for (const TLumoSeries* s : *this) result = std::max(result, s->Count());
    return result;
}

}  // namespace zentrel
