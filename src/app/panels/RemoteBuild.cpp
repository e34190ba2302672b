// The front panel's controls: the tool bar, the two sides and the dock
// site of the protocol pane.

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "app/instrument/AcqWidgets.h"
#include "app/panels/RemoteControl.h"
#include "app/shell/Pictures.h"

namespace zentrel {

namespace {

using acq::Named;

constexpr int ToolBarHeight = 68;
constexpr int ToolBarFontPixels = 21;
constexpr int SplitterWidth = 5;
// Tool-bar buttons and the image rows may shrink below their texts, so that
// the panel fits a small screen; on a common screen they have their room.
constexpr int ButtonMinimumWidth = 40;

// The object name of a side's control: "A" + Name, or Name with the side's
// letter in place of the A of names like "A1TOP".
QString SideName(const TRemoteSide& Side, const char* Name) {
    // Side B with "1TOP" gives "B1TOP", and with "Eject" gives "BEject".
    return QString(QChar::fromLatin1(Side.Letter)) + QString::fromLatin1(Name);
}

// Returns the control with its own type, so that it can be created, named and assigned in one
// expression.
template <class T>
T* SideNamed(T* control, const TRemoteSide& Side, const char* Name) {
    control->setObjectName(SideName(Side, Name));
    return control;
}

QToolButton* BarButton(QWidget* parent, const TRemoteSide& Side, const char* Name, const QString& Caption) {
    auto* b = SideNamed(new QToolButton(parent), Side, Name);
    b->setText(Caption);
    // Expanding vertically makes the button fill the fixed height of the tool bar.
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    b->setMinimumWidth(ButtonMinimumWidth);
    return b;
}

QLabel* ImageLabel(QWidget* parent, const TRemoteSide& Side, const char* Name) {
    auto* l = SideNamed(new QLabel(parent), Side, Name);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumSize(30, 30);
    // With the size hint ignored, a large picture cannot push the layout apart; the label takes
    // the room it is given, down to the minimum of 30 by 30.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    l->setStyleSheet(QStringLiteral("background: black"));
    return l;
}

QFrame* Divider(QWidget* parent, const TRemoteSide& Side) {
    auto* d = SideNamed(new QFrame(parent), Side, "Divider");
    d->setFrameShape(QFrame::VLine);
    d->setFrameShadow(QFrame::Sunken);
    return d;
}

// A side's tool-bar controls from the panel's edge towards the middle.
std::array<QWidget*, 6> OutsideIn(const TRemoteSide& Side) {
    // The pointers are copied as they are now, so BuildSideButtons must have run for this side
    // first.
    return {Side.Divider, Side.Eject, Side.RunBtn, Side.StopBtn, Side.SaveBtn, Side.SideBtn};
}

// Installs the layout on w as well as returning it; a widget can have only one, so call this once
// for each widget.
QVBoxLayout* Column(QWidget* w) {
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return l;
}

}  // namespace

// From the left: full screen and side A's buttons; from the right: Exit and
// side B's buttons; the database label fills the space between.
void TRemote::BuildToolBar() {
    // This becomes the panel's main layout, which BuildBody fetches again through layout(). The
    // tool bar must therefore be built first.
    auto* form = Column(this);
    ToolBar = Named(new QFrame(this), "ToolBar");
    ToolBar->setFixedHeight(ToolBarHeight);
    QFont font = ToolBar->font();
    font.setPixelSize(ToolBarFontPixels);
    ToolBar->setFont(font);
    auto* bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    FullScreenBtn = Named(new QToolButton(ToolBar), "FullScreenBtn");
    FullScreenBtn->setToolTip(tr("Toggle Full Screen Mode"));
    FullScreenBtn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Without the picture store the button stays without an icon but keeps its tool tip.
    if (TPictures* pictures = Pictures()) {
        FullScreenBtn->setIcon(pictures->Icons.Icon(PictureFullScreen));
        FullScreenBtn->setIconSize(QSize(pictures->Icons.Size(), pictures->Icons.Size()));
    }
    bar->addWidget(FullScreenBtn);
    BuildSideButtons(A);
    for (QWidget* w : OutsideIn(A)) bar->addWidget(w);
    DBLabel = Named(new QLabel(ToolBar), "DBLabel");
    DBLabel->setAlignment(Qt::AlignCenter);
    DBLabel->setAutoFillBackground(true);
    DBLabel->setStyleSheet(QStringLiteral("background: yellow; color: black"));
    // The label ignores its text width and takes the stretch below, so a long database name cannot
    // widen the window or squeeze the buttons.
    DBLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    DBLabel->setCursor(Qt::PointingHandCursor);
    bar->addWidget(DBLabel, 1);
    BuildSideButtons(B);
    // Kept in a variable because the reverse iterators must point into an array that outlives the
    // loop header. Walking it backwards mirrors side A: the settings button comes first, next to
    // the label, and the divider last, next to Exit.
    const std::array<QWidget*, 6> b = OutsideIn(B);
    for (auto w = b.rbegin(); w != b.rend(); ++w) bar->addWidget(*w);
    CloseBtn = Named(new QToolButton(ToolBar), "CloseBtn");
    CloseBtn->setText(tr("Exit"));
    CloseBtn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    CloseBtn->setMinimumWidth(ButtonMinimumWidth);
    bar->addWidget(CloseBtn);
    form->addWidget(ToolBar);
}

// Side A, side B, the splitter and the protocol pane's dock site.
void TRemote::BuildBody() {
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    BuildSide(A, body);
    BuildSide(B, body);
    Splitter = Named(new QFrame(body), "Splitter");
    Splitter->setFixedWidth(SplitterWidth);
    Splitter->setFrameShape(QFrame::VLine);
    Splitter->setCursor(Qt::SplitHCursor);
    // The splitter is a plain frame, so its mouse handling has to come through the panel's
    // eventFilter.
    Splitter->installEventFilter(this);
    ProjectPanel = Named(new QFrame(body), "ProjectPanel");
    // The empty layout is there for the pane that docks later.
    Column(ProjectPanel);
    // Zero width keeps the dock site closed while nothing is docked in it.
    ProjectPanel->setFixedWidth(0);
    ProjectPanel->installEventFilter(this);
    Logo1 = Named(new QLabel(body), "Logo1");
    Logo1->hide();
    row->addWidget(A.Panel);
    // Only side B stretches, so it takes the spare width of the row while side A and the dock site
    // keep theirs.
    row->addWidget(B.Panel, 1);
    row->addWidget(Splitter);
    row->addWidget(ProjectPanel);
    // The cast relies on BuildToolBar having installed a box layout on the panel. The stretch
    // gives the body all the height the fixed tool bar leaves.
    static_cast<QBoxLayout*>(layout())->addWidget(body, 1);
    // Connected last, when the controls of both sides, the splitter and the dock site exist.
    ConnectSide(A);
    ConnectSide(B);
}

void TRemote::BuildSideButtons(TRemoteSide& Side) {
    Side.Divider = Divider(ToolBar, Side);
    Side.Eject = BarButton(ToolBar, Side, "Eject", tr("Eject / Load"));
    Side.RunBtn = BarButton(ToolBar, Side, "RunBtn", tr("Start"));
    Side.StopBtn = BarButton(ToolBar, Side, "StopBtn", tr("Stop"));
    Side.SaveBtn = BarButton(ToolBar, Side, "SaveBtn", tr("Save"));
    Side.SideBtn = BarButton(ToolBar, Side, "SideBtn", tr("Settings"));
}

// The thumbnails lie on the outer edge of each side: left on A, right on B.
void TRemote::BuildSide(TRemoteSide& Side, QWidget* Parent) {
    Side.Panel = SideNamed(new QFrame(Parent), Side, "Panel");
    auto* row = new QHBoxLayout(Side.Panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    Side.ThumbView = SideNamed(new QListWidget(Side.Panel), Side, "ThumbView");
    Side.ThumbView->setViewMode(QListView::IconMode);
    Side.ThumbView->setFlow(QListView::TopToBottom);
    Side.ThumbView->setFixedWidth(110);
    // The frame's object name is just the letter and the digit, "A1" or "B1".
    Side.Part1 = SideNamed(new QFrame(Side.Panel), Side, "1");
    auto* part = Column(Side.Part1);
    Side.PlateName = SideNamed(new QLineEdit(Side.Part1), Side, "PlateName");
    QFont font = Side.PlateName->font();
    font.setPixelSize(ToolBarFontPixels);
    Side.PlateName->setFont(font);
    Side.PlateName->setStyleSheet(QStringLiteral("background: yellow; color: black"));
    Side.PlateName->setMinimumWidth(ButtonMinimumWidth);
    Side.Top = SideNamed(new QFrame(Side.Part1), Side, "1TOP");
    Side.PlateImage = ImageLabel(Side.Top, Side, "PlateImage");
    Side.Logo = SideNamed(new QLabel(Side.Top), Side, "Logo");
    // The logo is a child of Top but is in no layout, so nothing here positions it and it stays
    // hidden until shown explicitly.
    Side.Logo->hide();
    Column(Side.Top)->addWidget(Side.PlateImage);
    Side.Bottom = SideNamed(new QFrame(Side.Part1), Side, "1BOTTOM");
    Side.LaserImage = ImageLabel(Side.Bottom, Side, "LaserImage");
    Side.LaserImage->setToolTip(tr("Double Click to set default Exposure"));
    BuildImageRow(Side);
    auto* bottom = Column(Side.Bottom);
    bottom->addWidget(Side.LaserImage, 1);
    bottom->addWidget(Side.Row);
    part->addWidget(Side.PlateName);
    part->addWidget(Side.Top);
    // The laser part has the only stretch in this column, so it takes the spare height unless the
    // upper frame is given a fixed size.
    part->addWidget(Side.Bottom, 1);
    // The two tests are exclusive, so the list is added exactly once: before the images on A and
    // after them on B.
    if (Side.Letter == 'A') row->addWidget(Side.ThumbView);
    row->addWidget(Side.Part1, 1);
    if (Side.Letter != 'A') row->addWidget(Side.ThumbView);
}

// Live, laser, zoom, exposure and auto exposure of the side's laser image.
void TRemote::BuildImageRow(TRemoteSide& Side) {
    Side.Row = new QFrame(Side.Bottom);
    // This name breaks the SideName pattern: side A has no letter in front, so a look-up must use
    // "Panel6" and not "APanel6".
    Side.Row->setObjectName(Side.Letter == 'A' ? QStringLiteral("Panel6") : QStringLiteral("BPanel6"));
    Side.Row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The height follows the font: a font height of 16 pixels gives a row of at least 28.
    Side.Row->setMinimumHeight(Side.Row->fontMetrics().height() + 12);
    auto* row = new QHBoxLayout(Side.Row);
    row->setContentsMargins(2, 2, 2, 2);
    // Each button made here is checkable, so a click changes its checked state before a click
    // handler runs. Side is captured by reference, which is enough because the lambda is used only
    // within this method.
    const auto toggle = [&Side](const char* Name, const QString& Caption, const QString& Hint = {}) {
        auto* b = SideNamed(new QToolButton(Side.Row), Side, Name);
        b->setText(Caption);
        b->setToolTip(Hint);
        b->setCheckable(true);
        return b;
    };
    Side.LiveLaserBtn = toggle("LiveLaserBtn", tr("Live"), tr("Live laser image"));
    Side.LaserBtn = toggle("LaserBtn", tr("Laser"), tr("Laser on or off"));
    Side.Zoom1 = toggle("Zoom1", QStringLiteral("1X"));
    Side.Zoom2 = toggle("Zoom2", QStringLiteral("2X"));
    Side.Zoom4 = toggle("Zoom4", QStringLiteral("4X"));
    // A button group is exclusive by default: checking one zoom unchecks the others. The row owns
    // the group, so it goes with the buttons.
    auto* zooms = new QButtonGroup(Side.Row);
    for (QToolButton* z : {Side.Zoom1, Side.Zoom2, Side.Zoom4}) zooms->addButton(z);
    // 1X is checked from the start, so the group has a selection before the first click.
    Side.Zoom1->setChecked(true);
    Side.LaserExposure = SideNamed(new QSlider(Qt::Horizontal, Side.Row), Side, "LaserExposure");
    Side.LaserExposure->setRange(0, 1000);
    Side.LaserExposure->setToolTip(tr("Exposure Time"));
    Side.AutoExposureBox = SideNamed(new QCheckBox(tr("Auto"), Side.Row), Side, "AutoExposureBox");
    Side.AutoExposureBox->setToolTip(tr("Auto Exposure"));
    Side.MagicNumberBar = SideNamed(new QScrollBar(Qt::Horizontal, Side.Row), Side, "MagicNumberBar");
    // Range and value are only a start; WireSide replaces both with those of the instrument
    // window's edit.
    Side.MagicNumberBar->setRange(0, 255);
    Side.MagicNumberBar->setValue(100);
    Side.MagicNumberBar->setToolTip(tr("Auto Exposure Value"));
    Side.MagicNumberBar->setMinimumWidth(60);
    // Hidden until WireSide shows it for a window whose auto exposure is on.
    Side.MagicNumberBar->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Side.LiveLaserBtn, Side.LaserBtn, Side.Zoom1, Side.Zoom2,
                                                      Side.Zoom4})
        row->addWidget(w);
    // With the bar at the end visible, spare width is shared two to one between slider and bar;
    // with it hidden, the slider has the only stretch.
    row->addWidget(Side.LaserExposure, 2);
    row->addWidget(Side.AutoExposureBox);
    row->addWidget(Side.MagicNumberBar, 1);
}

}  // namespace zentrel
