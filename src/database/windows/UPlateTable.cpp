/*
 * Runs a modal table of plates against sample groups on a list borrowed from the caller. Execute
 * sorts the plates, so a plate's index is its row, then groups their samples, so group g stands in
 * column g + 1; mouse handling, painting and charting rely on this mapping. Clicks change the
 * marks on plates, groups and samples, and PurgeClick later removes what is unmarked. Whatever
 * changes the set of plates or samples has to rebuild the groups and the grid size afterwards.
 * Plates is null outside Execute, so handlers test it before they touch the list.
 */
#include "database/windows/UPlateTable.h"

#include <QChart>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "analysis/plates/PlateList.h"
#include "core/graphics/FittedImage.h"
#include "core/services/DefaultIniFile.h"
#include "core/text/TextHelpers.h"
#include "core/windows/ControlHelpers.h"
#include "core/windows/DrawGrid.h"
#include "database/windows/PlateGrouping.h"
#include "database/windows/SQLMenu.h"
#include "database/windows/SieveSave.h"
#include "imaging/windows/FindColonidlg.h"
#include "imaging/windows/SizeChart.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/FormClass.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

// Holds a top-level window without a parent, so FreePlateSieve has to run while the QApplication
// still exists.
std::unique_ptr<TPlateSieve> ThePlateSieve;

const QString SieveSection = QStringLiteral("Main");
const QString SieveDBKey = QStringLiteral("SieveDBConnection");
// The same two limits bound the scroll bar and the wheel, so both ways of zooming stop at the same
// sizes.
constexpr int MinCellSize = 16;
constexpr int MaxCellSize = 1024;
constexpr int FirstCellSize = 128;
constexpr int MarkerRadius = 5;


// Black text on white in the cell's top-left corner, readable on any image.
void CornerText(QPainter& canvas, const QRect& cell, const QString& text) {
    // Only the background mode is put back at the end; the black pen and the white background stay
    // set on the painter for whatever is drawn next.
    canvas.setPen(Qt::black);
    canvas.setBackground(Qt::white);
    canvas.setBackgroundMode(Qt::OpaqueMode);
    canvas.drawText(cell.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    canvas.setBackgroundMode(Qt::TransparentMode);
}

// The range from a to b in either order, clipped to 0..count - 1.
std::pair<int, int> Span(int a, int b, int count) {
    // With count 4, the pair 5 and 2 gives 2..3. When the whole range lies past the end, as with 6
    // and 5, the result is 5..3, and a loop from first to second runs zero times.
    return {std::max(std::min(a, b), 0), std::min(std::max(a, b), count - 1)};
}

QCheckBox* CheckBox(const QString& caption, bool checked) {
    auto* box = new QCheckBox(caption);
    box->setChecked(checked);
    return box;
}

}  // namespace

TPlateSieve::TPlateSieve(QWidget* parent) : QDialog(parent, Qt::Window) {
    SetFormClass(*this, "TPlateSieve");
    setWindowTitle(QStringLiteral("Purgatory"));
    Grid = new TDrawGrid;
    Grid->SetDefaultColWidth(FirstCellSize);
    Grid->SetDefaultRowHeight(FirstCellSize);
    // The grid knows nothing of plates; it hands cell coordinates to these callbacks. They capture
    // this, which holds because the grid becomes a child of the dialog through the layout.
    Grid->OnDrawCell = [this](QPainter& canvas, int c, int r, const QRect& rect) { DrawCell(canvas, c, r, rect); };
    Grid->OnMouseDown = [this](QMouseEvent& e, int c, int r) { GridMouseDown(e.button(), e.modifiers(), c, r); };
    Grid->OnMouseMove = [this](QMouseEvent&, int c, int r) { GridMouseMove(c, r); };
    // Wheel events arrive at the viewport, not at the grid itself, so the filter has to sit there.
    Grid->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakeTopPanel());
    layout->addWidget(Grid, 1);
    layout->addWidget(MakeBottomPanel());
    // Both helper windows are children of the dialog and are deleted with it, so the plain
    // pointers need no cleanup.
    FindColonies = new TFindColonies(this);
    SizeChart = new TSizeChart(this);
    resize(720, 480);
}

TPlateSieve::~TPlateSieve() = default;

QWidget* TPlateSieve::MakeTopPanel() {
    auto* panel = new QWidget;
    auto* row = new QHBoxLayout(panel);
    ToleranceEdit = new QLineEdit(QStringLiteral("1.0"));
    ToleranceEdit->setMaximumWidth(ToleranceEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000.000")));
    ApplyButton = new QPushButton(QStringLiteral("Apply"));
    ShowD = CheckBox(QStringLiteral("Show D"), true);
    ScrollBar1 = new QScrollBar(Qt::Horizontal);
    ScrollBar1->setRange(MinCellSize, MaxCellSize);
    // The bar is set up before its signal is connected further down. Connected earlier, these
    // calls would shrink the grid from its first size of 128 to 16.
    ScrollBar1->setValue(MinCellSize);
    ScrollBar1->setMinimumWidth(120);
    DBLabel = new QLabel(QStringLiteral("Click to select database"));
    DBLabel->setToolTip(QStringLiteral("Click here to select Database"));
    DBLabel->setCursor(Qt::PointingHandCursor);
    DBLabel->setFrameShape(QFrame::Panel);
    DBLabel->setFrameShadow(QFrame::Sunken);
    // A QLabel has no clicked signal, so eventFilter turns a mouse press on it into DBLabelClick.
    DBLabel->installEventFilter(this);
    SaveButton = new QPushButton(QStringLiteral("Save to ->"));
    row->addWidget(new QLabel(QStringLiteral("Tolerance")));
    row->addWidget(ToleranceEdit);
    row->addWidget(ApplyButton);
    row->addWidget(ShowD);
    row->addWidget(ScrollBar1, 1);
    row->addWidget(SaveButton);
    row->addWidget(DBLabel, 1);
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyClick(); });
    // The clicked signal comes from the user's action and not from setChecked, so code that sets
    // the box has to call ShowDClick itself.
    connect(ShowD, &QCheckBox::clicked, this, [this] { ShowDClick(); });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveClick(); });
    return panel;
}

QWidget* TPlateSieve::MakeBottomPanel() {
    auto* panel = new QWidget;
    auto* row = new QHBoxLayout(panel);
    PlateName = new QLabel;
    Experiment = new QLabel;
    FindColoniesButton = new QPushButton(QStringLiteral("Find Colonies on plate images"));
    FindColoniesButton->setToolTip(QStringLiteral("Replace scatter images with images of colonies from plate images"));
    ShowColonyImages = CheckBox(QStringLiteral("Show Colony Images"), false);
    Purge = new QPushButton;
    Purge->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    Purge->setToolTip(QStringLiteral("Purge"));
    row->addWidget(new QLabel(QStringLiteral("Plate")));
    row->addWidget(PlateName, 1);
    row->addWidget(new QLabel(QStringLiteral("Experiment")));
    row->addWidget(Experiment, 1);
    row->addWidget(FindColoniesButton);
    row->addWidget(ShowColonyImages);
    row->addWidget(Purge);
    connect(FindColoniesButton, &QPushButton::clicked, this, [this] { FindColoniesClick(); });
    connect(ShowColonyImages, &QCheckBox::clicked, this, [this] { Grid->viewport()->update(); });
    connect(Purge, &QPushButton::clicked, this, [this] { PurgeClick(); });
    return panel;
}

bool TPlateSieve::Execute(TPlateList& PlateList) {
    if (PlateList.Count() == 0) return false;
    // The last clicked and last hovered cells belong to the previous table, so they are forgotten;
    // -1 also keeps a first Shift click from using an old range start.
    LastCol = -1;
    LastRow = -1;
    fShowCol = -1;
    fShowRow = -1;
    DBLabel->setText(MainIniFile().ReadString(SieveSection, SieveDBKey, QString()));
    Plates = &PlateList;
    // Sorting has to come before grouping, because rows and samples are addressed by the plate's
    // index in the list.
    SortByIncubationTime(*Plates);
    Samples = std::make_unique<TSampleListList>();
    ReadTolerance();
    GroupSamples();
    const TPlate& first = *Plates->GetList(0);
    PlateName->setText(first.PlateName);
    Experiment->setText(first.Experiment);
    // The cell size survives from one run to the next, and the bar is moved to match it.
    ScrollBar1->setValue(Grid->DefaultColWidth());
    SizeChart->Chart->setTitle(first.PlateName);
    SizeChart->setVisible(ShowD->isChecked());
    const bool result = exec() == QDialog::Accepted;
    SizeChart->hide();
    // The groups refer to samples owned by the caller's plates, so they are dropped before control
    // returns to the caller. With Plates null, a later repaint draws blank cells.
    Samples.reset();
    Plates = nullptr;
    return result;
}

void TPlateSieve::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The zero timer puts the call off until the event loop runs again, when the show event has
    // been fully handled.
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

bool TPlateSieve::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBLabel && event->type() == QEvent::MouseButtonPress) {
        DBLabelClick();
        return true;
    }
    if (watched == Grid->viewport() && event->type() == QEvent::Wheel) {
        // The event is reported as handled, so the wheel changes the cell size and does not scroll
        // the grid as well.
        WheelCells(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TPlateSieve::WheelCells(int delta) {
    // Going through the bar keeps bar, column width and row height equal, since its valueChanged
    // signal sets the grid. From 128, one usual wheel step of 120 gives 248, and one step back
    // gives 8, which is raised to 16.
    ScrollBar1->setValue(std::clamp(Grid->DefaultColWidth() + delta, MinCellSize, MaxCellSize));
}

void TPlateSieve::ScrollBar1Change() {
    Grid->SetDefaultColWidth(ScrollBar1->value());
    Grid->SetDefaultRowHeight(ScrollBar1->value());
}

void TPlateSieve::ReadTolerance() {
    QString text = ToleranceEdit->text();
    // The namespace is spelled out because the member of the same name hides the free function.
    // The text is written back to the box, so the operator sees what the helper left in it.
    Tolerance = zentrel::ReadTolerance(text);
    ToleranceEdit->setText(text);
}

void TPlateSieve::SizeGrid(bool FixedFirstColumn) {
    // Column 0 shows the plates and takes the extra column: five groups need six columns.
    Grid->SetColCount(Samples->Count() + 1);
    Grid->SetRowCount(Plates->Count());
    Grid->SetFixedCols(FixedFirstColumn ? 1 : 0);
}

void TPlateSieve::GroupSamples() {
    Samples->Tolerance = Tolerance;
    GroupByPosition(*Plates, *Samples);
    // The plate column is fixed only when at least one group follows it; without groups it is the
    // sole column and stays an ordinary one.
    SizeGrid(Samples->Count() + 1 >= 2);
}

void TPlateSieve::ApplyClick() {
    if (!Plates) return;
    ReadTolerance();
    GroupSamples();
}

void TPlateSieve::FindColoniesClick() {
    if (!Plates || Plates->Count() == 0) return;
    // The groups point at samples of the plates, which the search and the linking are about to
    // change, so they are emptied first.
    Samples->Clear();
    Samples->Tolerance = Tolerance;
    // The last plate in incubation order is searched first and serves as the reference for the
    // others. If that search is not accepted, or there is no other plate to link, ordinary
    // grouping by position fills the emptied groups again.
    if (!FindColonies->Execute(Plates->Last()) || Plates->Count() == 1) return GroupSamples();
    // The other plates are all found before they are linked: linking purges
    // samples, and a plate keeps the samples it had before its first search
    // in its backup.
    for (int k = 0; k < Plates->Count() - 1; ++k) FindColonies->Find(Plates->GetList(k));
    LinkToLastPlate(*Plates, *Samples);
    SizeGrid(true);
}

void TPlateSieve::PurgeClick() {
    if (!Plates) return;
    // Runs from the end because a deletion moves the later plates down by one: after deleting
    // plate 1, the former plate 2 would be skipped by an upward loop.
    for (int i = Plates->Count() - 1; i >= 0; --i)
        if (!Plates->GetList(i)->Selected) Plates->Delete(i);
    for (int i = 0; i < Plates->Count(); ++i) Plates->GetList(i)->Purge();
    // The old groups may still point at samples that have just been removed, so regrouping has to
    // follow before anything is painted. The list may be empty by now, which gives a grid of zero
    // rows.
    GroupSamples();
}

void TPlateSieve::DBLabelClick() {
    // The choice is remembered only when the chooser is confirmed; Execute reads the same key on
    // the next opening.
    if (SQLMenuForm().Execute(DBLabel, false)) MainIniFile().WriteString(SieveSection, SieveDBKey, DBLabel->text());
}

void TPlateSieve::SaveClick() {
    const QString nick = DBLabel->text();
    if (nick.isEmpty()) return ShowMessage(QStringLiteral("Select database"));
    if (!AreYouSure()) return;
    if (!SaveDB.Connect(nick)) return ShowMessage(QStringLiteral("Cannot connect to DB"));
    // A result of zero or less means failure. The error text is taken before the connection is
    // closed below, which happens after success and failure alike.
    if (Plates && Plates->Count() > 0 && SaveSieveClass(SaveDB, *Plates) <= 0) {
        const QString cause = SaveDB.LastErrorStr.isEmpty() ? QString() : ": " + SaveDB.LastErrorStr;
        ShowMessage("The class was not saved" + cause);
    }
    SaveDB.D_isconnect();
}

void TPlateSieve::GridMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int c, int r) {
    if (!Plates || r < 0 || r >= Plates->Count()) return;
    if (c == 0) {
        // LastRow may come from before a purge and lie beyond the shorter list, in which case the
        // click counts as a plain one. Example: a click that drops row 1, then Shift and a click
        // on row 4, drops rows 1 to 4.
        if (Shift.testFlag(Qt::ShiftModifier) && LastRow >= 0 && LastRow < Plates->Count()) {
            const auto [from, to] = Span(LastRow, r, Plates->Count());
            for (int i = from; i <= to; ++i) Plates->GetList(i)->Selected = LastSelection;
        } else {
            TPlate& plate = *Plates->GetList(r);
            plate.Selected = !plate.Selected;
            LastSelection = plate.Selected;
        }
        Grid->viewport()->update();
        // The clicked cell starts the next Shift range. After a click in column 0, LastCol is 0,
        // so a Shift click on a group has no range and acts as a plain click.
        LastCol = 0;
        LastRow = r;
    } else if (c >= 1 && c < Grid->ColCount()) {
        ClickGroupColumn(Button, Shift, c, r);
    }
}

void TPlateSieve::ClickGroupColumn(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int c, int r) {
    const bool shift = Shift.testFlag(Qt::ShiftModifier);
    if (Button == Qt::RightButton) {
        // Applies the last state to a rectangle of cells. From column 3, row 1 to column 1, row 2
        // it covers groups 0 to 2 on plates 1 and 2; places without a sample are passed over.
        if (shift && LastCol >= 1 && LastRow >= 0) {
            const auto [left, right] = Span(LastCol, c, Grid->ColCount());
            const auto [top, bottom] = Span(LastRow, r, Plates->Count());
            for (int col = left; col <= right; ++col)
                for (int row = top; row <= bottom; ++row)
                    if (TSample* sample = Samples->GetSample(row, col - 1)) sample->Checked = LastSelection;
        } else if (TSample* sample = Samples->GetSample(r, c - 1)) {
            sample->Checked = !sample->Checked;
            LastSelection = sample->Checked;
        }
    } else if (shift && LastCol >= 1) {
        // LastCol may exceed the columns left after regrouping; Span cuts it to the last column,
        // which keeps col - 1 a valid group index.
        const auto [left, right] = Span(LastCol, c, Grid->ColCount());
        for (int col = left; col <= right; ++col) (*Samples)[col - 1].SetSelected(LastSelection);
    } else {
        TSampleList& group = (*Samples)[c - 1];
        group.SetSelected(!group.Selected());
        // The state is read back from the group, so the next Shift click spreads what the group
        // now reports.
        LastSelection = group.Selected();
    }
    LastCol = c;
    LastRow = r;
    Grid->viewport()->update();
    // While some group is unselected, the chart shows the unselected groups. Once all are selected
    // again, GridMouseMove takes over and charts the group under the mouse.
    if (Samples->SelectedCount() < Samples->Count() && SizeChart->isVisible())
        ChartGroups([this](int g) { return !(*Samples)[g].Selected(); });
}

void TPlateSieve::GridMouseMove(int c, int r) {
    if (!Plates) return;
    // This test needs the previous fShowCol, so it comes before the update below. Over column 0
    // the wanted group is -1, which matches nothing and leaves the chart empty.
    if (c != fShowCol && Samples->SelectedCount() == Samples->Count() && SizeChart->isVisible())
        ChartGroups([c](int g) { return g == c - 1; });
    if (r >= 0 && r < Plates->Count() && r != fShowRow) {
        fShowRow = r;
        PlateName->setText(Plates->GetList(r)->PlateName);
    }
    if (c >= 1 && c < Grid->ColCount() && c != fShowCol) {
        fShowCol = c;
        // The repaint moves the red marker in the plate column to the place of the group now under
        // the mouse.
        Grid->viewport()->update();
    }
}

void TPlateSieve::ChartGroups(const std::function<bool(int group)>& wanted) {
    SizeChart->Chart->removeAllSeries();
    for (int g = 0; g < Samples->Count(); ++g)
        if (wanted(g)) AddGroupLine((*Samples)[g]);
}

void TPlateSieve::AddGroupLine(const TSampleList& group) {
    QLineSeries* line = SizeChart->AddLine();
    for (int i = 0; i < group.Count(); ++i) {
        const TSample& sample = *group[i];
        // A sample whose plate number lies outside the list has no incubation time to plot and is
        // left out of the line.
        if (sample.PlateNum < 0 || sample.PlateNum >= Plates->Count()) continue;
        const int minutes = int(Plates->GetList(sample.PlateNum)->IncubationTime);
        line->append(minutes, sample.xydr.D);
        SizeChart->AddLabel(minutes, sample.xydr.D, FormatMinutes(minutes));
    }
}

void TPlateSieve::ShowDClick() {
    // The one check box governs both the numbers in the cells and the chart window, so both are
    // refreshed.
    Grid->viewport()->update();
    SizeChart->setVisible(ShowD->isChecked());
}

void TPlateSieve::DrawCell(QPainter& Canvas, int c, int r, const QRect& Rect) {
    // The white ground is needed for the inversion below: exclusive or with white turns a channel
    // value of 200 into 55.
    Canvas.fillRect(Rect, Qt::white);
    if (!Plates || r >= Plates->Count()) return;
    if (c == 0) return DrawPlateCell(Canvas, r, Rect);
    const TPlate& plate = *Plates->GetList(r);
    TSample* sample = Samples->GetSample(r, c - 1);
    if (!sample) return;
    const bool inverted = !plate.Selected || !sample->Checked;
    // A sample without any image still gets its cell, with just the number when that is switched
    // on.
    const QImage image = ShowColonyImages->isChecked() ? plate.ColonyImage(*sample)
                         : sample->Image()             ? sample->Image()->Bitmap()
                                                       : QImage();
    if (!image.isNull()) {
        if (inverted) Canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        StretchFitted(image, Canvas, Rect, 0);
        // The normal mode has to return before the text is drawn, or the caption would be combined
        // with the image as well.
        Canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (ShowD->isChecked())
        CornerText(Canvas, Rect, QString::number(sample->xydr.D, 'f', 2).rightJustified(4));
}

void TPlateSieve::DrawPlateCell(QPainter& Canvas, int r, const QRect& Rect) {
    TPlate& plate = *Plates->GetList(r);
    if (!plate.Image.isNull()) {
        if (!plate.Selected) Canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // The rectangle the image was given is stored in the plate before the plate is asked to
        // convert the marker position to screen coordinates.
        plate.PlateImageRect = StretchFittedRect(plate.Image, Canvas, Rect, 0);
        Canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // fShowCol may be left from a grouping with more groups. With column 6 remembered and four
        // groups, 5 is out of range and no marker is drawn.
        if (fShowCol >= 1 && fShowCol - 1 < Samples->Count()) {
            const TPointDouble at = (*Samples)[fShowCol - 1].Average;
            Canvas.setPen(Qt::red);
            Canvas.setBrush(Qt::red);
            Canvas.drawEllipse(QPoint(plate.XPlateToScreen(at.X), plate.YPlateToScreen(at.Y)), MarkerRadius,
                               MarkerRadius);
        }
    }
    CornerText(Canvas, Rect, FormatMinutes(int(plate.IncubationTime)));
}

void CreatePlateSieve() {
    // A second call keeps the existing window, so references obtained from PlateSieve stay valid.
    if (!ThePlateSieve) ThePlateSieve = std::make_unique<TPlateSieve>();
}

void FreePlateSieve() { ThePlateSieve.reset(); }

TPlateSieve& PlateSieve() {
    if (!ThePlateSieve) throw EAssertionFailed(QStringLiteral("The plate sieve is not created"));
    return *ThePlateSieve;
}

}  // namespace zentrel
