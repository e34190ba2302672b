/*
 * Builds the widget skeleton of the instrument window: the tool bar on top, the thumbnail column,
 * the image views and the tab pages below it, then the status bar and three timers. BuildFrame is
 * the entry and fixes the order, because each builder fills a panel that must already exist and
 * leaves its widgets in TAcqFrame's members. The widgets hang in Qt's parent tree under the form.
 * Nothing is connected and no timer is started here. The tab pages are made empty, and Page hands
 * out their content widgets by title.
 */
#include "app/instrument/AcqFrame.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/instrument/AcqWidgets.h"

namespace zentrel {

using namespace acq;

namespace {

// Title is the untranslated text, passed through tr when the tab is added. Name becomes the object
// name of the scroll area, not of the content widget inside it.
struct TTabPage {
    const char* Title;
    const char* Name;
};

// The order here is the order of the tabs. Page looks titles up in this table's tabs first, so a
// title repeated in ServiceTabPages would hide the inner page. BuildRightPanel relies on the
// "Service" entry.
constexpr TTabPage TabPages[] = {{"Control", "TabSheet1"}, {"Find Colonies", "TabSheet2"},
                                 {"Colony Table", "TabSheet3"}, {"Options", "TabSheet5"},
                                 {"Service", "CalibrationSheet"}, {"Project", "ProjectPage"},
                                 {"Log", "TabSheet6"}, {"Jukebox", "JukeBox"}};
// These tabs sit one level deeper, inside the content of the "Service" page.
constexpr TTabPage ServiceTabPages[] = {{"Big Velmar", "BigVelmarTab"}, {"Mini Velmar", "MiniVelmarTab"},
                                        {"Color Camera", "CameraPage"}, {"Test Drive", "TestDrive"},
                                        {"Staff Only", "TabSheet7"}, {"Cache", "CacheTab"}};

QFrame* Panel(QWidget* parent, const char* name) {
    auto* p = Named(new QFrame(parent), name);
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

// The Ignored size policy keeps the picture's size out of the layout. Otherwise a label showing a
// large pixmap would push its panel wider and could not be made smaller again.
QLabel* ImageLabel(QWidget* parent, const char* name) {
    auto* l = Named(new QLabel(parent), name);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumSize(30, 30);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    l->setStyleSheet(QStringLiteral("background: black"));
    return l;
}

// Panel points at the member that is to receive the new frame, so HalvedSplitter can fill in both
// members itself.
struct TNamedPanel {
    QFrame** Panel;
    const char* Name;
};

// A horizontal splitter filling Host, with two panels sharing its width
// equally.
QSplitter* HalvedSplitter(QFrame* Host, const char* Name, TNamedPanel Left, TNamedPanel Right) {
    // Host must not have a layout yet, since a widget takes only one.
    auto* row = new QHBoxLayout(Host);
    row->setContentsMargins(0, 0, 0, 0);
    auto* splitter = Named(new QSplitter(Qt::Horizontal, Host), Name);
    row->addWidget(splitter);
    for (const TNamedPanel& p : {Left, Right}) {
        *p.Panel = Panel(splitter, p.Name);
        splitter->addWidget(*p.Panel);
        // count() - 1 is the index of the panel just added: 0 for Left, 1 for Right. Equal factors
        // make both grow alike when the splitter gets wider.
        splitter->setStretchFactor(splitter->count() - 1, 1);
    }
    return splitter;
}

// A page whose content (the scroll area's widget) scrolls when it is higher
// than the page.
QScrollArea* ScrolledPage() {
    // Made without a parent; addTab gives it one, so a page that is never added to a tab widget
    // would leak.
    auto* scroll = new QScrollArea;
    // The content follows the page's width and grows in height as needed. With the horizontal bar
    // off, content whose minimum width exceeds the page is cut at the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(new QWidget);
    return scroll;
}

}  // namespace

void TAcqFrame::BuildFrame(QWidget* form) {
    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    BuildToolBar(form);
    outer->addWidget(Panel2);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    // The stretch of 1 gives all spare height to the body, so the tool bar and the status bar keep
    // their own heights.
    outer->addLayout(body, 1);
    LeftPanel = Panel(form, "LeftPanel");
    BuildLeftPanel();
    body->addWidget(LeftPanel);
    Splitter1 = Named(new QSplitter(Qt::Horizontal, form), "Splitter1");
    body->addWidget(Splitter1, 1);
    CentralPanel = Panel(Splitter1, "CentralPanel");
    RightPanel = Panel(Splitter1, "RightPanel");
    Splitter1->addWidget(CentralPanel);
    Splitter1->addWidget(RightPanel);
    // Only the central panel has a stretch factor, so a wider window enlarges the images and
    // leaves the right panel's width alone.
    Splitter1->setStretchFactor(0, 1);
    // The views cannot be dragged shut, while the right panel keeps the splitter's default and can
    // be.
    Splitter1->setCollapsible(0, false);
    BuildCentralPanel();
    BuildRightPanel();
    BuildStatusBar(form);
    outer->addWidget(StatusBar);
    BuildTimers(form);
}

void TAcqFrame::BuildToolBar(QWidget* form) {
    Panel2 = Panel(form, "Panel2");
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(4, 4, 4, 4);
    OpenBtn = Button(Panel2, "OpenBtn", QObject::tr("Open"), QObject::tr("Open a plate from the database"));
    SaveBtn = Button(Panel2, "SaveBtn", QObject::tr("Save"), QObject::tr("Save the plate: Plate Info"));
    LoadBtn = Button(Panel2, "LoadBtn", QObject::tr("Load / Eject"),
                     QObject::tr("Load / Eject: move the stage to the loading position"));
    PlateImageBtn = Button(Panel2, "PlateImageBtn", QObject::tr("Plate Image"));
    GetColoniesBtn = Button(Panel2, "GetColoniesBtn", QObject::tr("Scan"));
    ClearAllbtn = Button(Panel2, "ClearAllbtn", QObject::tr("Clear"));
    CytomatBtn = Button(Panel2, "CytomatBtn", QObject::tr("Cytomat"), QObject::tr("Cytomat"));
    PlateNameLBL = Named(new QLabel(Panel2), "PlateNameLBL");
    // A long name is cut rather than widening the window.
    PlateNameLBL->setMinimumWidth(1);
    PlateNameLBL->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px 8px"));
    DBLabel = Named(new QLabel(QObject::tr("Click to select database"), Panel2), "DBLabel");
    DBLabel->setStyleSheet(QStringLiteral("background: yellow; padding: 2px 8px"));
    DBLabel->setCursor(Qt::PointingHandCursor);
    LidSensor = Named(new QLabel(Panel2), "LidSensor");
    LidSensor->setFixedSize(20, 20);
    DangerButton = Button(Panel2, "DangerButton", QObject::tr("Alarm"));
    DangerButton->setStyleSheet(QStringLiteral("background: red; color: white; font-weight: bold"));
    // Hidden from the start: the form's EmailAlarm takes a visible button to mean that an alarm is
    // already standing.
    DangerButton->hide();
    HelpBtn = Button(Panel2, "HelpBtn", QObject::tr("Help"));
    FullScreenBtn = Named(new QToolButton(Panel2), "FullScreenBtn");
    FullScreenBtn->setText(QObject::tr("Full Screen"));
    FullScreenBtn->setToolTip(QObject::tr("Toggle Full Screen Mode"));
    ExitBtn = Button(Panel2, "ExitBtn", QObject::tr("Exit"));
    // The element type is spelled out because the list mixes buttons and a label, which have no
    // common type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{OpenBtn, SaveBtn, LoadBtn, PlateImageBtn, GetColoniesBtn,
                                                      ClearAllbtn, CytomatBtn, PlateNameLBL})
        row->addWidget(w);
    // The database label takes the spare width and so pushes the lamp and the remaining buttons to
    // the right edge.
    row->addWidget(DBLabel, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{LidSensor, DangerButton, HelpBtn, FullScreenBtn, ExitBtn})
        row->addWidget(w);
}

void TAcqFrame::BuildLeftPanel() {
    auto* column = new QVBoxLayout(LeftPanel);
    column->setContentsMargins(2, 2, 2, 2);
    HideThumbView = Button(LeftPanel, "HideThumbView", QStringLiteral("<<<"));
    ThumbView = Named(new QListWidget(LeftPanel), "ThumbView");
    ThumbView->setViewMode(QListView::ListMode);
    ThumbView->setIconSize(QSize(128, 128));
    // Right clicks reach the list as ordinary mouse events and open no menu by themselves;
    // ThumbViewPopupMenu has to be shown by code.
    ThumbView->setContextMenuPolicy(Qt::PreventContextMenu);
    ThumbViewPopupMenu = Named(new QMenu(ThumbView), "ThumbViewPopupMenu");
    SelectAll = ThumbViewPopupMenu->addAction(QObject::tr("Select All"));
    SelectAll->setObjectName(QStringLiteral("SelectAll"));
    DeselectAll = ThumbViewPopupMenu->addAction(QObject::tr("Deselect All"));
    DeselectAll->setObjectName(QStringLiteral("DeselectAll"));
    PurgeBtn = Button(LeftPanel, "PurgeBtn", QObject::tr("Purge"), QObject::tr("Click to Purge Unchecked Colonies"));
    column->addWidget(HideThumbView);
    column->addWidget(ThumbView, 1);
    column->addWidget(PurgeBtn);
    // Fixed, and outside Splitter1, so the operator cannot drag it. The 128-pixel icons and the
    // 2-pixel margins on both sides take 132 of the 140.
    LeftPanel->setFixedWidth(140);
}

void TAcqFrame::BuildRightPanel() {
    auto* column = new QVBoxLayout(RightPanel);
    column->setContentsMargins(2, 2, 2, 2);
    Panel8 = Panel(RightPanel, "Panel8");
    auto* bar = new QHBoxLayout(Panel8);
    bar->setContentsMargins(2, 2, 2, 2);
    ProfileName = Named(new QComboBox(Panel8), "ProfileName");
    ProfileName->setEditable(true);
    ProfileName->setMinimumWidth(140);
    SaveProfileBtn = Button(Panel8, "SaveProfileBtn", QObject::tr("Save"));
    DelProfileBtn = Button(Panel8, "DelProfileBtn", QObject::tr("Del"));
    ReloadBtn = Button(Panel8, "ReloadBtn", QObject::tr("Reload"));
    HideBtn = Button(Panel8, "HideBtn", QStringLiteral(">>"));
    bar->addWidget(HideBtn);
    bar->addWidget(ProfileName, 1);
    bar->addWidget(SaveProfileBtn);
    bar->addWidget(DelProfileBtn);
    bar->addWidget(ReloadBtn);
    column->addWidget(Panel8);
    PageControl1 = Named(new QTabWidget(RightPanel), "PageControl1");
    // Every page scrolls, so that a low screen still reaches its last
    // control; the pages carry their names, which the manual's topics name.
    for (const auto& [title, name] : TabPages)
        PageControl1->addTab(Named(ScrolledPage(), name), QObject::tr(title));
    // The title must go through the same tr call as in the loop above, or a translated window
    // would not find the page. Page searches PageControl1 first, so it returns before it gets to
    // ServicePages, which is made only on the next line.
    QWidget* service = Page(QObject::tr("Service"));
    ServicePages = Named(new QTabWidget(service), "ServicePages");
    (new QVBoxLayout(service))->addWidget(ServicePages);
    for (const auto& [title, name] : ServiceTabPages)
        ServicePages->addTab(Named(ScrolledPage(), name), QObject::tr(title));
    column->addWidget(PageControl1, 1);
    RightPanel->setMinimumWidth(20);
    RightPanel->resize(DesignRightWidth, RightPanel->height());
}

void TAcqFrame::BuildCentralPanel() {
    auto* column = new QVBoxLayout(CentralPanel);
    column->setContentsMargins(0, 0, 0, 0);
    BottomSplitter = Named(new QSplitter(Qt::Vertical, CentralPanel), "BottomSplitter");
    column->addWidget(BottomSplitter);
    TopPanel = Panel(BottomSplitter, "TopPanel");
    BottomPanel = Panel(BottomSplitter, "BottomPanel");
    BottomSplitter->addWidget(TopPanel);
    BottomSplitter->addWidget(BottomPanel);
    // The two calls set the four panel members through their addresses. PlateImagePanel and
    // LaserImagePanel are therefore valid only after the second call, and the layouts below depend
    // on them.
    LiveSplitter = HalvedSplitter(TopPanel, "LiveSplitter", {&LivePlatePanel, "LivePlatePanel"},
                                  {&LiveLaserPanel, "LiveLaserPanel"});
    CentralSplitter = HalvedSplitter(BottomPanel, "CentralSplitter", {&PlateImagePanel, "PlateImagePanel"},
                                     {&LaserImagePanel, "LaserImagePanel"});
    auto* plate = new QVBoxLayout(PlateImagePanel);
    plate->setContentsMargins(0, 0, 0, 0);
    Panel7 = Panel(PlateImagePanel, "Panel7");
    // An empty row, owned by Panel7 and reached through its layout(), for controls added later.
    new QHBoxLayout(Panel7);
    PlateImage = ImageLabel(PlateImagePanel, "PlateImage");
    // A right click only emits customContextMenuRequested; a handler must open the menu.
    PlateImage->setContextMenuPolicy(Qt::CustomContextMenu);
    PlateImagePopupMenu = Named(new QMenu(PlateImage), "PlateImagePopupMenu");
    Print1 = PlateImagePopupMenu->addAction(QObject::tr("Print"));
    Print1->setObjectName(QStringLiteral("Print1"));
    plate->addWidget(Panel7);
    plate->addWidget(PlateImage, 1);
    auto* samples = new QVBoxLayout(LaserImagePanel);
    samples->setContentsMargins(0, 0, 0, 0);
    SampleImagePages = Named(new QTabWidget(LaserImagePanel), "SampleImagePages");
    LaserImage = ImageLabel(SampleImagePages, "LaserImage");
    hdrimage = ImageLabel(SampleImagePages, "hdrimage");
    SampleImagePages->addTab(LaserImage, QStringLiteral("LDR"));
    SampleImagePages->addTab(hdrimage, QStringLiteral("HDR"));
    samples->addWidget(SampleImagePages);
}

void TAcqFrame::BuildStatusBar(QWidget* form) {
    StatusBar = Named(new QStatusBar(form), "StatusBar");
    StatusBar->setSizeGripEnabled(true);
    const int widths[3] = {150, 200, 200};
    for (int i = 0; i < 3; ++i) {
        // Panel 0 is a plain widget because it carries the progress bar; panels 1 and 2 are labels
        // for text.
        StatusPanels[i] = i == 0 ? new QWidget(StatusBar) : new QLabel(StatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusBar->addWidget(StatusPanels[i]);
    }
    Progress = Named(new QProgressBar(StatusPanels[0]), "Progress");
    Progress->setTextVisible(false);
    Progress->setValue(0);
}

void TAcqFrame::BuildTimers(QWidget* form) {
    Timer = Named(new QTimer(form), "Timer");
    // Intervals are in milliseconds, so 10000 is ten seconds. They are only set here, because the
    // form's StartTimers option may leave the timers stopped.
    Timer->setInterval(10000);
    Timer1 = Named(new QTimer(form), "Timer1");
    Timer1->setInterval(1000);
    lapsetimer = Named(new QTimer(form), "lapsetimer");
    lapsetimer->setInterval(10000);
}

// Returns the content widget inside the scroll area, where a tab's controls belong, or null when
// no tab has that title. The comparison is with the displayed text, so callers pass the translated
// title; the first match wins. The cast is unchecked and holds because BuildRightPanel fills both
// tab widgets from ScrolledPage; a tab of another type must not be added to them.
QWidget* TAcqFrame::Page(const QString& title) const {
    for (QTabWidget* pages : {PageControl1, ServicePages}) {
        if (!pages) continue;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == title) return static_cast<QScrollArea*>(pages->widget(i))->widget();
    }
    return nullptr;
}

}  // namespace zentrel
