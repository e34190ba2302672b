#include "chart/gates/LumoSelectTool.h"

#include "chart/control/LumoChart.h"
#include "platform/Rounding.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <cmath>

namespace zentrel {

TLumoSelectTool* TLumoSelectTool::CreateNew(TLumoChart* aChart) {
    for (int i = aChart->Tools.Count() - 1; i >= 0; --i)
        if (aChart->Tools[i]->Sticky) aChart->Tools.Delete(i);
    aChart->ToolCreation = true;
    auto* gate = new TLumoSelectTool(aChart);
    gate->Sticky = true;
    aChart->SetMouseCapture(true);
    aChart->MouseCaptureControl = gate;
    return gate;
}

bool TLumoSelectTool::MouseIn(int x, int y) {
    return VertexUnderMouse(x, y) >= 0 || IsXYIn(x, y) || CaptionRect.contains(QPointF(x, y));
}

bool TLumoSelectTool::IsValueIn(float x, float y) {
    if (vertices.empty()) return false;
    return TLumoChart::PointInVertices(TPointF{x, y}, vertices);
}

bool TLumoSelectTool::IsXYIn(int x, int y) {
    if (vertices.empty() || !fChart) return false;
    return IsValueIn(fChart->XScreenToValue(x), fChart->YScreenToValue(y));
}

int TLumoSelectTool::VertexUnderMouse(int x, int y) {
    for (int i = 0; i < Count(); ++i)
        if (vertices[size_t(i)]->MouseIn(x, y)) return i;
    return -1;
}

void TLumoSelectTool::MoveBy(int dx, int dy) {
    ShiftBy(dx, dy);
    for (auto& v : vertices) v->xmoved = v->ymoved = true;
    if (Siblings)
        for (auto& [gate, n] : *Siblings) gate->ShiftBy(dx, dy);
}

void TLumoSelectTool::MoveVertexby(int n, double dx, double dy) { vertices[size_t(n)]->MoveBy(dx, dy, true); }

void TLumoSelectTool::MoveVertexTo(int n, double x, double y) { vertices[size_t(n)]->MoveTo(x, y); }

void TLumoSelectTool::StartRotation(int x, int y) {
    CenterX = CenterY = 0;
    for (auto& v : vertices) {
        CenterX += v->CalcXPos();
        CenterY += v->CalcYPos();
    }
    if (!vertices.empty()) {
        CenterX /= double(vertices.size());
        CenterY /= double(vertices.size());
    }
    CartesianToPolar(x - CenterX, y - CenterY, R, Theta);
    for (auto& v : vertices) CartesianToPolar(v->CalcXPos() - CenterX, v->CalcYPos() - CenterY, v->R, v->Theta);
}

void TLumoSelectTool::Rotate(int x, int y) {
    double r = 0, t = 0;
    CartesianToPolar(x - CenterX, y - CenterY, r, t);
    const double scale = R != 0 ? r / R : 1.0;
    for (int i = 0; i < Count(); ++i) {
        const TLumoVertex& v = *vertices[size_t(i)];
        const double a = v.Theta + t - Theta;
        MoveVertexTo(i, RoundToInt32(CenterX + v.R * scale * std::cos(a)),
                     RoundToInt32(CenterY + v.R * scale * std::sin(a)));
    }
}

void TLumoSelectTool::SetActive(bool Value) {
    if (Value == fActive) return;
    fActive = Value;
    if (!fChart) return;
    fChart->Draw();
    fChart->DoRepaint();
}

void TLumoSelectTool::SetColor(TColor Value) {
    FColor = Value;
    for (auto& v : vertices) v->Color = Value;
}

void TLumoSelectTool::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    TLumoClusterTool::MouseDown(Button, Shift, X, Y);
    if (Sticky || !fChart) return;
    if (Button == Qt::LeftButton) {
        fChart->SetXAutoScale(false);
        fChart->SetYAutoScale(false);
        Moving = true;
        MovingCaption = CaptionRect.contains(QPointF(X, Y));
        MovingVertex = VertexUnderMouse(X, Y);
    } else if (Button == Qt::RightButton) {
        fChart->SetXAutoScale(false);
        fChart->SetYAutoScale(false);
        StartRotation(X, Y);
        Rotating = true;
    }
}

void TLumoSelectTool::MouseMove(Qt::KeyboardModifiers, int X, int Y) {
    if (!fChart) return;
    if (Sticky) {
        DrawingMove(X, Y);
        return;
    }
    if (Rotating) Rotate(X, Y);
    if (!Moving) return;
    const int dx = X - LastX, dy = Y - LastY;
    LastX = X;
    LastY = Y;
    if (MovingCaption)
        CaptionShift += QPointF(dx, dy);
    else if (MovingVertex < 0)
        MoveBy(dx, dy);
    else
        MoveVertexby(MovingVertex, dx, dy);
}

void TLumoSelectTool::DrawingMove(int X, int Y) {
    fChart->SetXAutoScale(false);
    fChart->SetYAutoScale(false);
    if (!vertices.empty()) vertices.back()->MoveTo(X, Y);
    if (Count() > 3 && vertices.front()->MouseIn(X, Y)) fChart->lumoEvents.Include(lumoeEndCapture);
    fChart->PaintTools();
}

void TLumoSelectTool::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    TLumoClusterTool::MouseUp(Button, Shift, X, Y);
    if (fChart) {
        if (Sticky) {
            DrawingUp(Button, X, Y);
        } else {
            fChart->MouseCaptureControl = nullptr;
            if (X == DownX && Y == DownY)
                fChart->lumoEvents = {lumoeSelectToolClick};
            else if (Moving || Rotating)
                fChart->lumoEvents = {lumoeSelectToolChange};
        }
    }
    Moving = MovingCaption = Rotating = false;
}

void TLumoSelectTool::DrawingUp(Qt::MouseButton Button, int X, int Y) {
    if (fChart->lumoEvents.Contains(lumoeEndCapture)) {
        EndDrawing();
        vertices.pop_back();
        // The corner that followed the pointer is gone: draw the chart (tools,
        // and the grid over them) and the screen without it.
        fChart->DoDrawRepaint();
    } else if (Button == Qt::LeftButton) {
        AddVertex(X, Y);
    } else if (Button == Qt::RightButton) {
        EndDrawing();
    }
}

void TLumoSelectTool::EndDrawing() {
    Sticky = false;
    fChart->MouseCaptureControl = nullptr;
    fChart->lumoEvents = {lumoeSelectToolCreate, lumoeEndCapture};
}

void TLumoSelectTool::Paint() {
    if (vertices.empty() || !fChart) return;
    QPolygon outline;
    for (auto& v : vertices) outline << QPoint(fChart->XValueToBitmap(v->x), fChart->YValueToBitmap(v->y));
    QPainter p(&fChart->ToolBitmap);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ToQColor(~FColor & 0xFFFFFF), 3));
    p.drawPolygon(outline);
    p.setPen(QPen(ToQColor(FColor), 1));
    p.drawPolygon(outline);
    if (!Caption.isEmpty()) PaintCaption(p);
    p.end();
    if (fActive || Sticky) TLumoClusterTool::Paint();
}

void TLumoSelectTool::PaintCaption(QPainter& p) {
    QFont bold = p.font();
    bold.setPixelSize(12);
    bold.setBold(true);
    QFont regular = bold;
    regular.setBold(false);
    const QFontMetrics fb(bold), fr(regular);
    const QPointF top = TopCenter();
    QRectF box(0, 0, fb.horizontalAdvance(Caption) + 8, fb.height());
    box.moveCenter(top);
    box.translate(CaptionShift);
    KeepInside(QRectF(0, 0, fChart->ToolBitmap.width(), fChart->ToolBitmap.height()), box);
    QRectF statBox;
    if (ShowStat) {
        statBox = QRectF(0, 0, fr.horizontalAdvance(Stat) + 8, fr.height());
        statBox.moveTopLeft(QPointF(box.center().x() - statBox.width() / 2, box.bottom()));
    }
    CaptionRect = ShowStat ? box.united(statBox) : box;
    CaptionRect.translate(fChart->PanelRect().topLeft());
    const auto write = [&](const QRectF& r, const QFont& font, const QString& text) {
        const QRect whole(RoundToInt32(r.left()), RoundToInt32(r.top()), RoundToInt32(r.width()),
                          RoundToInt32(r.height()));
        p.fillRect(whole, Qt::white);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(whole, Qt::AlignCenter | Qt::TextSingleLine, text);
    };
    write(box, bold, Caption);
    if (ShowStat) write(statBox, regular, Stat);
}

}  // namespace zentrel
