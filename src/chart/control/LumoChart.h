#pragma once
// The program's own chart control: a list of series and a list of tools shown
// in a rectangular plot panel, framed by a title, two axes and a legend,
// composed off screen in 32-bit images (the series layer, the tool layer that
// adds the tools over it, the whole control's buffer and the legend) and
// copied to the screen when Qt paints the widget. This unit holds the control's fields, properties and events, the
// visible value range with its automatic scaling and manual and widest
// ("super") limits, and the mapping between chart values, series-layer pixels
// and control pixels. Colours are TColor integers until they are painted.
// Every event is raised only when assigned. Main thread only.

#include "chart/colours/LumoChartGammaScale.h"
#include "chart/control/LumoAxesState.h"
#include "chart/control/LumoScaleBar.h"
#include "chart/elements/LumoAxes.h"
#include "chart/elements/LumoTool.h"
#include "chart/gates/GateTypes.h"
#include "chart/scales/Scales.h"
#include "chart/series/LumoSeries.h"
#include "platform/PointTypes.h"

#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentrel {

class TLumoChart;
class TLumoHorCursorTool;
class TLumoBandTool;
class TLumoSelectTool;

// The axis a scale belongs to.
enum class TLumoScaleAxis { saX, saY };

enum class TLumoDensityPlotStyle { dpsColorMap, dpsContour };

using TOnZoom = std::function<void(TLumoChart* Sender)>;
using TOnSerPoint = std::function<void(TLumoSeries* ser, int n)>;
using TOnSelectToolChange = std::function<void(TLumoTool* Tool)>;
using TOnSelectToolClick = std::function<void(TLumoTool* Tool, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TOnCursorToolChange = std::function<void(TLumoHorCursorTool* Tool)>;
using TOnBandToolChange = std::function<void(TLumoBandTool* Tool)>;
using TOnBandToolClick = std::function<void(TLumoBandTool* Sender)>;
using TOnEndCapture = std::function<void(TLumoCommon* sender)>;
using TOnToolDragOut = std::function<void(TLumoChart* Sender, TLumoTool* Tool, int X, int Y, bool& DragOut)>;
using TOnGetCaption = std::function<QString(const QString& ACaption, const QString& APrompt,
                                            const QString& ADefault)>;
using TChartMouseEvent = std::function<void(TLumoChart* Sender, Qt::MouseButton Button,
                                            Qt::KeyboardModifiers Shift, int X, int Y)>;
using TOnBarClick = std::function<void(int n)>;
using TOnDblClick = std::function<void(TLumoChart* Sender)>;
using TOnScaleChanged = std::function<void(TLumoChart* Sender, TLumoScaleAxis Axis)>;
// Runs the chart editor modally for a chart (the double click's default).
using TChartEditorRunner = std::function<void(TLumoChart& Chart)>;

// Replaces the program's chart editor runner; answers the previous one. The
// default runner does nothing.
TChartEditorRunner SetChartEditorRunner(TChartEditorRunner runner);

class TLumoChart : public QWidget {
public:
    explicit TLumoChart(QWidget* parent = nullptr);
    ~TLumoChart() override;

    // Owned layers: the whole picture, the series layer and the tool layer
    // (both the size of the panel), and the legend picture.
    QImage Buffer;
    // The font everything in the buffer is written in: the control's font,
    // taken at every drawing.
    QFont BufferFont;
    QImage SerBitmap;
    QImage ToolBitmap;
    QImage Legend;
    TLumoSeriesList Series{true};
    TLumoToolList Tools{true};
    // Tools under the mouse, most recent first; not owned.
    TLumoToolList MouseControls{false};
    std::unique_ptr<TLumoHorAxes> XAxes;
    std::unique_ptr<TLumoVertAxes> YAxes;
    std::unique_ptr<LumoChartTools::TGammaScale> ColorTable;
    // Captions of series hidden through the legend: sorted, no duplicates.
    QStringList fLegendHidden;
    // The element that receives the mouse until the button is released.
    TLumoCommon* MouseCaptureControl = nullptr;
    // Events left pending by the last tool release.
    TLumoEvents lumoEvents;

    // The visible range and the ranges kept beside it.
    float MinX = 0, MaxX = 1, MinY = 0, MaxY = 1;
    float MinXBefore = 0, MaxXBefore = 0, MinYBefore = 0, MaxYBefore = 0;
    float MinXMan = 0, MaxXMan = 0, MinYMan = 0, MaxYMan = 0;
    bool XMinMan = false, XMaxMan = false, YMinMan = false, YMaxMan = false;

    QString Caption;
    int64_t Tag = 0;
    int MarkSize = 6;
    // The width of the pen the axes are drawn with; scaled for clipboard copies.
    int BufferPenWidth = 1;
    bool ForCamera = false;
    bool UpdateOn = false;
    bool ToolCreation = false;
    TLumoDensityPlotStyle DensityPlotStyle = TLumoDensityPlotStyle::dpsColorMap;
    int ContourLevels = 10;
    int ContourSmoothing = 3;
    float ContourThickness = 1.0f;
    QString Title;

    TOnZoom OnZoom, OnXAutoscale, OnYAutoscale;
    TOnSerPoint OnSerPoint;
    TOnSelectToolChange OnSelectToolCreate, OnSelectToolChange;
    TOnSelectToolClick OnSelectToolClick;
    TOnCursorToolChange OnCursorToolChange;
    TOnBandToolChange OnBandToolChange;
    TOnBandToolClick OnBandToolClick;
    TOnEndCapture OnEndCapture;
    TOnToolDragOut OnToolDragOut;
    TOnGetCaption OnGetCaption;
    TChartMouseEvent OnXAxesClick, OnYAxesClick, OnXYCornerClick, OnTopLeftClick;
    // Raised after the buffer was copied to the screen.
    TOnZoom OnPaint;
    // A double click; without it the chart editor opens.
    TOnDblClick OnDblClick;
    // A finished change of an axis' scale (slider released, type changed),
    // and a slider step that changed the scale's linear range.
    TOnScaleChanged OnScaleChanged, OnScaleTracking;
    // Opened at the pointer by a right click on the plot; not owned. The menu
    // carries the chart as its "PopupComponent" property while it is open.
    QPointer<QMenu> PopupMenu;

    // Mouse state. Draggin: a button went down on the plot with no tool in
    // the way and no gesture is chosen yet; Moving: panning (right button);
    // Zooming: dragging the zoom rectangle (left button).
    bool Draggin = false, Moving = false, Zooming = false, DblClicked = false;
    // The zoom rectangle in control pixels.
    QRect Zoomrect;
    int32_t PickupX = 0, PickupY = 0, LastX = 0, LastY = 0;
    bool LeftButtonDown = false, RightButtonDown = false;
    bool LeftClick() const { return LeftButtonDown; }
    bool RightClick() const { return RightButtonDown; }
    // The legend row under the last press: -2 none, -1 "All", else a series.
    int32_t fLegendPress = -2;
    // Switches the chart's own hold on the mouse on or off (a gate being
    // drawn keeps it between presses).
    void SetMouseCapture(bool on);

    // The tool list (owned tools; removing frees them).
    // A gate bound to anObject with corners at the given values; nothing when
    // a tool is bound to anObject already. No redraw.
    void AddContour(const std::vector<float>& xv, const std::vector<float>& yv, TObjectRef anObject, TColor Color);
    // Frees the tool when it is in the list, then draws; else nothing.
    void DeleteTool(TLumoTool* Tool);
    // Frees every tool bound to anObject. No redraw.
    void DeleteToolByObject(TObjectRef anObject);
    // Frees every tool of class T or a class derived from it. No redraw.
    template <class T>
    void DeleteTools() {
        for (int i = Tools.Count() - 1; i >= 0; --i)
            if (dynamic_cast<T*>(Tools[i])) Tools.Delete(i);
    }
    // Frees the black-marked series, then the black-marked tools. No redraw.
    void DeleteBlackMarked();
    // The first hovered tool when it is a gate; else none.
    TLumoSelectTool* ActiveSelectTool() const;
    std::vector<float> GetHorCursorPositions() const;
    QStringList GetBandNames() const;
    // XLeft and XRight of each band.
    std::vector<float> GetBandPositions() const;
    // Overlapping neighbouring bands (in order of XLeft) are made to abut,
    // sharing their joint span in proportion to their widths. No redraw.
    void NormalizeBandTools();
    // The contour in whole control pixels; maxr := their bounding box (left
    // unchanged for an empty contour).
    TPolygon ContourToScreen(const TPolygon& p, QRectF& maxr) const;
    // The contour in pixels, shrunk (never enlarged) to fit maxr's size as
    // given and moved so that its bounding box starts at (0, 0); maxr keeps
    // the bounding box after shrinking.
    TPolygon ContourToCircumscribedRectangle(const TPolygon& p, QRectF& maxr) const;
    // Even-odd ray crossing of a point in chart values against the corners;
    // a point equal to a corner is inside, the right edge is not.
    static bool PointInVertices(TPointF point, const TLumoVertexList& corners);

    // Colours and switches.
    TColor BackColor() const { return fBackColor; }
    // Stores the colour without its top byte, inverts a TitleColor equal to
    // it, fills the buffer and the series layer with it and redraws.
    void SetBackColor(TColor v);
    TColor TitleColor() const { return fTitleColor; }
    void SetTitleColor(TColor v);
    TColor FontColor() const { return fFontColor; }
    void SetFontColor(TColor v);
    bool ShowLegend() const { return fShowLegend; }
    void SetShowLegend(bool v);
    bool ShowGrid() const { return fShowGrid; }
    void SetShowGrid(bool v);
    bool XSuperMax() const { return fXSuperMax; }
    bool YSuperMax() const { return fYSuperMax; }
    // A change forgets the widest range kept for that axis.
    void SetXSuperMax(bool v);
    void SetYSuperMax(bool v);
    void ResetSuperMaxMin();
    int DotSize() const { return fDotSize; }
    // |v| made odd; a change reaches every series' PointSize. No redraw.
    void SetDotSize(int v);
    void SetSize(int aWidth, int aHeight) { resize(aWidth, aHeight); }
    void SetOnBarClick(TOnBarClick v) { OnBarClick = std::move(v); }

    // Rectangles in control pixels (right and bottom exclusive).
    QRect PanelRect() const { return fPanelRect; }
    // Normalises and stores the panel, sizes both layers to it and clears them.
    void SetPanelRect(const QRect& R);
    QRect CornerRect() const;
    // The legend box; empty without a legend.
    QRect LegendRect() const { return fLegendRect; }
    // The left edge of the legend less 4 while a legend is shown, else the
    // buffer's width: X axis numbers stay left of it.
    int LegendEdge() const;
    // Strips taken by the scale sliders below the X axis and left of the Y
    // axis: 18 while that slider exists and is shown, else 0.
    int XScaleBarStrip() const;
    int YScaleBarStrip() const;
    QRect TopLeftRect() const { return QRect(0, 16, 16, 16); }
    // (MinX, MinY) to (MaxX, MaxY).
    QRectF ValueRect() const { return QRectF(QPointF(MinX, MinY), QPointF(MaxX, MaxY)); }
    // The first series has at least one X label.
    bool Categorical() const;

    // Data extremes over the visible series with points and the tools taking
    // part in automatic scaling.
    float MinXVal() const { return DataExtreme(true, false); }
    float MaxXVal() const { return DataExtreme(true, true); }
    float MinYVal() const { return DataExtreme(false, false); }
    float MaxYVal() const { return DataExtreme(false, true); }
    // The visible range := the data extremes, never of zero width.
    void Reset();

    bool XAutoScale() const { return fXAutoScale; }
    bool YAutoScale() const { return fYAutoScale; }
    // Stores the flag and computes the range of that axis (run on every drawing).
    void SetXAutoScale(bool v);
    void SetYAutoScale(bool v);

    // Values to series-layer pixels and control pixels, and back.
    double XValueToBitmapF(double X) const;
    int XValueToBitmap(double X) const;
    double YValueToBitmapF(double Y) const;
    int YValueToBitmap(double Y) const;
    int XValueToScreen(double X) const { return XValueToBitmap(X) + fPanelRect.left(); }
    double XValueToScreenF(double X) const { return XValueToBitmapF(X) + fPanelRect.left(); }
    int YValueToScreen(double Y) const { return YValueToBitmap(Y) + fPanelRect.top(); }
    double YValueToScreenF(double Y) const { return YValueToBitmapF(Y) + fPanelRect.top(); }
    float XScreenToValue(int x) const { return float(XScreenToValueF(x)); }
    double XScreenToValueF(double x) const;
    float YScreenToValue(int y) const { return float(YScreenToValueF(y)); }
    double YScreenToValueF(double y) const;
    QPointF ValueToScreen(QPointF p) const { return QPointF(XValueToScreen(p.x()), YValueToScreen(p.y())); }
    float XAddPointSize(float X, int size) const { return XScreenToValue(XValueToScreen(X) + size); }
    float YAddPointSize(float Y, int size) const { return YScreenToValue(YValueToScreen(Y) - size); }
    // Between a rectangle in the client pixels of the form (window) that
    // holds the chart, through any panels between them, and a
    // value rectangle whose top is the lower value.
    QRectF AbsoluteToValueRect(const QRect& R) const;
    QRect ValueRectToAbsolute(const QRectF& R) const;

    // Asks the owner whether a tool dragged to control pixel (X, Y) leaves
    // the chart; false without a handler.
    bool ToolDraggedOut(TLumoTool* Tool, int X, int Y);

    // Drawing: lays out the panel inside the title, axes and legend and
    // paints the whole buffer; nothing while updates are suspended.
    void Draw();
    void DoRepaint() { repaint(); }
    void DoDrawRepaint();
    void BeginUpdate() { UpdateOn = true; }
    void EndUpdate();
    // The cached picture of background, title and axes is painted anew by
    // the next drawing.
    void InvalidateAxes() { fAxesPainted = false; }
    // The cached picture exists and was painted from the state there is now.
    bool AxesUpToDate() const;
    TLumoAxesState MakeAxesState() const;
    // Series layer copied to the tool layer, the tools over it, the tool
    // layer into the buffer at the panel.
    void PaintTools();
    void ClearLayers();
    void SetCursorShape(TCursor cursor);

    // Legend. The row at control pixel (X, Y): -1 the "All" row, a series
    // index, or -2 for none.
    int LegendItemAt(int X, int Y) const;
    // -1 shows every series, or hides all when all are shown; a series index
    // shows or hides that series; then the chart is drawn.
    void ToggleLegendItem(int i);
    // Sets Visible and remembers a hidden caption.
    void SetSeriesShown(TLumoSeries* s, bool shown);
    // New series whose caption was hidden through the legend start hidden.
    void ApplyHiddenSeries();
    void ResetHiddenSeries() { fLegendHidden.clear(); }
    // The legend's width for the current series and font.
    int MeasureLegend();
    // Places the legend box of width lw at the right edge, level with the panel.
    void PlaceLegend(int lw);
    void DrawLegendBitmap();

    // Plotting (LumoChartPlot.cpp). Each switches automatic scaling on for
    // both axes and draws, unless said otherwise. Values become singles;
    // the two-array forms plot as many points as the shorter array holds.
    // Clears the series, then one red area series of (i, vector[i]).
    void QuickPlot(const std::vector<double>& vector);
    void QuickPlot(const std::vector<int>& vector);
    // Clears the series, then one line series per row, its values at 0, 1, ...
    void QuickPlot(const std::vector<std::vector<float>>& m);
    // Clears the series, then one point series of (Xv[i], Yv[i]) in aColor.
    void QuickPlot(const std::vector<double>& Xv, const std::vector<double>& Yv, int Psize, TColor aColor);
    // Adds one point series of the points in aColor; nothing is cleared.
    void QuickPlot(const std::vector<TPointF>& p, int Psize, TColor aColor);
    // Adds one red line series of (i, vector[i]) with the Y range fixed at
    // miny .. maxy (automatic scaling on for X only).
    void QuickPlot(const std::vector<double>& vector, double miny, double maxy);
    // Adds one line series in aColor; the series colour stays red.
    void Plot(const std::vector<double>& Xv, const std::vector<double>& Yv, TColor aColor);
    void Plot(const std::vector<double>& Yv, TColor aColor);
    // Frees every series; no redraw.
    void SeriesClear() { Series.Clear(); }
    void SetTitle(const QString& v) { Title = v; }

    // Export (LumoChartExport.cpp).
    // The chart drawn for export (no icons, the export legend); the screen
    // picture is drawn again afterwards.
    QImage AsBitmap();
    // The chart drawn at bmap's size into bmap.
    void CopyToBitmap(QImage& bmap);
    // The chart drawn Scale times as large, with fonts, pens and tick marks
    // scaled, onto the clipboard; with Stretch the plot area is the screen's
    // tool layer stretched instead of painted anew.
    void CopyToClipboard(float Scale, bool Stretch);
    // Draws the chart and writes the buffer as a Windows bitmap file; false
    // (logged) when the file cannot be written.
    bool SaveToFile(const QString& FileName);
    // The snapshot icon's handler: a "Snap" window at the chart's top-left
    // corner holding AsBitmap, which also goes to the clipboard.
    void Snapshot(TLumoChart* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

    // Scales (LumoChartScales.cpp). The series hold values passed through an
    // axis' scale; the axis labels convert back through it.
    const TScale& XScale() const { return fXScale; }
    const TScale& YScale() const { return fYScale; }
    // Nothing when a scale with the same Hash is set; else the scale is
    // copied in and bound to the axis labels. No redraw.
    void SetXScale(const TScale& s);
    void SetYScale(const TScale& s);
    bool HasXScale() const { return fXScaleSet; }
    bool HasYScale() const { return fYScaleSet; }
    bool HasScale(TLumoScaleAxis Axis) const { return Axis == TLumoScaleAxis::saX ? fXScaleSet : fYScaleSet; }
    void ClearScale(TLumoScaleAxis Axis);
    void ClearScales();
    // The owner changed a scale in place: both axes bound again.
    void ScalesChangedExternally();
    // Another type for the axis' scale, keeping the same data range in view;
    // reported as a finished change.
    void ChangeScaleType(TLumoScaleAxis Axis, TScaleType NewType);
    bool ShowScaleBars() const { return fShowScaleBars; }
    void SetShowScaleBars(bool v);
    // The owner's index of the data parameter on each axis; -1 none.
    int32_t XParIndex = -1, YParIndex = -1;
    const TScale& ChangedScale() const { return fChangedScale; }
    TLumoScaleAxis ChangedAxis() const { return fChangedAxis; }
    TLumoScaleBar* XScaleBar() const { return fXScaleBar.data(); }
    TLumoScaleBar* YScaleBar() const { return fYScaleBar.data(); }
    // A slider of the axis moved (Released false) or ended its scroll.
    void ScaleBarMoved(TLumoScaleAxis Axis, bool Released);
    void UpdateScaleBars();
    void PlaceScaleBars();
    // A view range restored through a transform is taken only when it is
    // ordered, finite and within half the single range.
    static bool AnchoredRangeValid(double lo, double hi);
    // The message the bus carries after a finished scale change.
    static constexpr int ScaleChangedMessage = 110;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The mouse handlers in control pixels (LumoChartMouse.cpp).
    void ChartMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ChartMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    void ChartMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ChartDblClick();
    void PanTo(int X, int Y);
    void Hover(Qt::KeyboardModifiers Shift, int X, int Y);
    void ReleaseToCapture(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ZoomEnded(int X, int Y);
    void Click(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void RunChartEditor();
    void SizeBuffer();
    void LayoutPanel();
    void PaintTitle();
    void PaintAxes();
    // Both axes label the range there is now and paint over the buffer; the
    // cached axes picture is given up.
    void RelabelAxes();
    void PaintIcons();
    // Runs one drawing step; an error it raises is logged and the drawing
    // goes on, so no exception leaves a paint event.
    template <class F>
    void Guarded(const char* step, F f) {
        try {
            f();
        } catch (const std::exception& e) {
            LogFailedStep(step, e);
        }
    }
    void LogFailedStep(const char* step, const std::exception& e);
    // The legend's rows: check box, colour square and caption.
    void DrawLegendRows(QPainter& Canvas, int n, int width);
    void DrawExportLegendRows(QPainter& Canvas, int n);
    float DataExtreme(bool xAxis, bool maximum) const;
    bool AnySeries() const { return Series.Count() > 0; }
    // The part of the automatic range that X and Y share: lo and hi from the
    // manual limits or the data, widened by and kept in the super range.
    // While a slider of the axis is dragged, the sources (data extremes,
    // manual limits and the super range) come from the drag's anchors through
    // the axis' changed scale.
    struct TDragAnchor {
        double DataMin = 0, DataMax = 0, SuperMin = 0, SuperMax = 0, ManMin = 0, ManMax = 0;
        bool SuperValid = false;
    };
    struct TAutoDrag {
        TDragAnchor* Anchor;
        const TScale* Scale;
    };
    void AutoRange(float& lo, float& hi, bool minMan, float minManValue, bool maxMan, float maxManValue,
                   float dataMin, float dataMax, bool superMax, bool& superValid, float& superMin,
                   float& superMaxValue, const TAutoDrag* drag);
    // The drag's sources of the axis, or none while no slider of it is dragged.
    std::optional<TAutoDrag> DragSources(TLumoScaleAxis Axis);
    // Scales.
    int AxisIndex(TLumoScaleAxis Axis) const { return Axis == TLumoScaleAxis::saX ? 0 : 1; }
    TScale& AxisScale(TLumoScaleAxis Axis) { return Axis == TLumoScaleAxis::saX ? fXScale : fYScale; }
    TLumoAxes& Axes(TLumoScaleAxis Axis);
    QPointer<TLumoScaleBar>& ScaleBar(TLumoScaleAxis Axis);
    void SetScale(TLumoScaleAxis Axis, const TScale& s);
    void BindAxisLabels(TLumoScaleAxis Axis);
    bool ScaleBarWanted(TLumoScaleAxis Axis) const;
    // True when the slider was made or shown or hidden.
    bool UpdateScaleBar(TLumoScaleAxis Axis);
    void UpdateScaleBarHint(TLumoScaleAxis Axis);
    void CaptureAnchors(TLumoScaleAxis Axis);
    void RestoreAnchors(TLumoScaleAxis Axis);
    void NotifyScaleChanged(TLumoScaleAxis Axis);
    void SetAxisRange(TLumoScaleAxis Axis, float lo, float hi);
    // Plotting.
    void Replot();
    // Export: the buffer at another size for one drawing, with the control's
    // size back and the chart drawn again afterwards.
    QImage DrawAtSize(QSize size, const std::function<void()>& afterDraw = {});

    TColor fBackColor = 0;
    TColor fTitleColor = 0;
    TColor fFontColor = 0;
    bool fShowLegend = false;
    bool fShowGrid = true;
    bool fXSuperMax = false, fYSuperMax = false;
    float fSuperMinX = 0, fSuperMaxX = 0, fSuperMinY = 0, fSuperMaxY = 0;
    bool fSuperXValid = false, fSuperYValid = false;
    int fDotSize = 1;
    QRect fPanelRect;
    QImage fAxesBmp;
    TLumoAxesState fAxesState;
    bool fAxesPainted = false;
    bool fKeepAxes = false;
    QRect fLegendRect;
    int fLegendBox = 0;
    int fLegendRowH = 0;
    int fLegendRows = 0;
    bool fXAutoScale = true, fYAutoScale = true;
    TOnBarClick OnBarClick;
    // The buffer keeps its size while an export draws into it.
    bool fExportSize = false;
    // The font of export drawings scaled by CopyToClipboard; the control's
    // font otherwise.
    std::optional<QFont> fExportFont;
    TScale fXScale, fYScale;
    bool fXScaleSet = false, fYScaleSet = false;
    TScale fChangedScale;
    TLumoScaleAxis fChangedAxis = TLumoScaleAxis::saX;
    bool fShowScaleBars = true;
    QPointer<TLumoScaleBar> fXScaleBar, fYScaleBar;
    bool fScaleDragging[2] = {false, false};
    float fScaleBarLast[2] = {0, 0};
    double fAnchorLo[2] = {0, 0}, fAnchorHi[2] = {0, 0};
    TDragAnchor fDragAnchor[2];
};

}  // namespace zentrel
