// The protocol pane: making, layout, docking, the instruments' plates and
// the grid's drawing, drag and double click.

#include "app/panels/ProtocolPane.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/help/ManualHelp.h"
#include "app/instrument/PlateDrag.h"
#include "app/panels/ProtocolGrid.h"
#include "core/graphics/DrawingHelpers.h"
#include "core/windows/PaneDock.h"
#include "database/servers/Servers.h"
#include "platform/FormClass.h"
#include "platform/MessageNumbers.h"
#include "platform/WindowHandles.h"

namespace zentrel {

namespace {

// Raised in the constructor and lowered in the destructor; LiveProtocolPanes reports it.
int PaneCount = 0;

// The button pictures of the icon theme the program's pictures come from
// (docs/icon-licence.md).
const QString IconFolder = QStringLiteral("/usr/share/icons/Adwaita/48x48/legacy/");

// The object name is set for each button, while the icon is optional: the buttons with a picture
// pass an empty text, the others leave the icon out.
QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QString& hint,
                    const QString& icon = {}) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    if (!icon.isEmpty()) {
        button->setIcon(QIcon(IconFolder + icon + ".png"));
        button->setIconSize(QSize(20, 20));
    }
    return button;
}

QLabel* Title(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

}  // namespace

int LiveProtocolPanes() { return PaneCount; }

TProtocol::TProtocol(QWidget* parent) : QFrame(parent) {
    ++PaneCount;
    SetFormClass(*this, "TProtocol");
    setObjectName(QStringLiteral("Protocol"));
    setWindowTitle(QStringLiteral("Protocol"));
    // Messages other than WM_BARCODE are answered with 0 and otherwise ignored.
    FMessages = new TMessageWindow(
        [this](unsigned msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            return msg == WM_BARCODE ? WMBarcode(wParam, lParam) : 0;
        },
        this);
    // The controls must exist before ConnectControls uses their pointers. Connecting afterwards
    // also means that the texts set while building run no handlers.
    BuildForm();
    ConnectControls();
    Servers().AddLabel(DBLabel);
    FillUsers();
    // FillUsers fills the boxes with their signals blocked, so the experiments and the grid are
    // brought in line by this call.
    UserChange();
    // Set up after the form, because a scan runs BarcodeLookup, which reads the lists and changes
    // both boxes.
    BarcodeEvent = std::make_unique<TBarcode::TBarcodeEvent>();
    BarcodeEvent->OnBarcode = [this](const QString& Code) { BarcodeLookup(Code); };
    setWindowTitle(windowTitle() + " 1.0");
    // The caption label is created empty and takes over the finished title, "Protocol 1.0", here.
    Caption->setText(windowTitle());
}

TProtocol::~TProtocol() {
    --PaneCount;
    // The label is a child widget and is deleted only after this body, by the base class, so its
    // pointer is still valid when it is taken off the list.
    Servers().RemoveLabel(DBLabel);
}

void TProtocol::BuildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    Caption = Title(QString(), this);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setToolTip(tr("Double click to float or dock the pane"));
    Caption->installEventFilter(this);
    layout->addWidget(Caption);
    layout->addWidget(BuildTop());
    plates = new TProtocolGrid(this);
    plates->setObjectName(QStringLiteral("plates"));
    // Only the grid has a stretch factor, so it takes the height the other parts leave, and gives
    // some up when the settings panel opens.
    layout->addWidget(plates, 1);
    pnlSettings = BuildSettings();
    layout->addWidget(pnlSettings);
    BottomPanel = BuildBottom();
    layout->addWidget(BottomPanel);
}

QFrame* TProtocol::BuildTop() {
    auto* top = new QFrame(this);
    auto* grid = new QFormLayout(top);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    grid->setRowWrapPolicy(QFormLayout::WrapLongRows);
    DBLabel = new QLabel(top);
    DBLabel->setObjectName(QStringLiteral("DBLabel"));
    DBLabel->setAutoFillBackground(true);
    DBLabel->setStyleSheet(QStringLiteral("background-color: yellow;"));
    DBLabel->setToolTip(tr("Click to choose the database"));
    DBLabel->setCursor(Qt::PointingHandCursor);
    // A long nick is cut rather than widening the pane.
    DBLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A QLabel has no clicked signal; eventFilter watches for the mouse release instead.
    DBLabel->installEventFilter(this);
    User = new QComboBox(top);
    User->setObjectName(QStringLiteral("User"));
    User->setEditable(true);
    // This and the text in the experiment box act as prompts. While they match no entry, ItemId
    // gives 0 and the grid stays empty.
    User->setEditText(QStringLiteral("User"));
    Experiment = new QComboBox(top);
    Experiment->setObjectName(QStringLiteral("Experiment"));
    Experiment->setEditable(true);
    Experiment->setEditText(QStringLiteral("Experiment"));
    for (QComboBox* box : {User, Experiment}) {
        // Sized by a minimum length of one character and not by the longest entry, so that a long
        // name in the database does not keep the pane from being narrowed.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(1);
    }
    grid->addRow(Title(QStringLiteral("DATABASE"), top), DBLabel);
    grid->addRow(Title(QStringLiteral("USER"), top), User);
    grid->addRow(Title(QStringLiteral("EXPERIMENT"), top), Experiment);
    return top;
}

QFrame* TProtocol::BuildBottom() {
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("BottomPanel"));
    // The filter is installed before BuildForm stores the BottomPanel pointer; until then
    // eventFilter compares with null and BottomPanelResize is not run.
    bottom->installEventFilter(this);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    AddBtn = Button(bottom, "AddBtn", QStringLiteral("+"), tr("Add a plate to the experiment"));
    MinusBtn = Button(bottom, "MinusBtn", QStringLiteral("-"), tr("Remove the selected plate, if it has not been scanned"));
    btnPrint = Button(bottom, "btnPrint", {}, tr("Print the label of the selected plate"), "document-print");
    PrintAllbtn = Button(bottom, "PrintAllbtn", {}, tr("Print the labels of all the plates"), "edit-copy");
    Settingbtn = Button(bottom, "Settingbtn", {}, tr("Label printer settings"), "applications-system");
    HelpBtn = Button(bottom, "HelpBtn", QStringLiteral("?"),
                     tr("Open the User Manual. F1 opens the page for what is under the mouse"));
    for (QPushButton* b : {AddBtn, MinusBtn, btnPrint, PrintAllbtn, Settingbtn, HelpBtn}) {
        // The small minimum lets the row shrink with the pane: six buttons of 8 and five gaps of 3
        // need 63 pixels, well within ClosedWidth.
        b->setMinimumWidth(8);
        row->addWidget(b);
    }
    return bottom;
}

QFrame* TProtocol::BuildSettings() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlSettings"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QFormLayout(panel);
    btnPrinterSetup = Button(panel, "btnPrinterSetup", QStringLiteral("Printer Setup"), tr("Choose the label printer"));
    CloseSettingsbtn = Button(panel, "CloseSettingsbtn", QStringLiteral("x"), tr("Close the settings"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrinterSetup, 1);
    buttons->addWidget(CloseSettingsbtn);
    layout->addRow(buttons);
    twoD = new QCheckBox(QStringLiteral("2D barcode"), panel);
    twoD->setObjectName(QStringLiteral("twoD"));
    layout->addRow(twoD);
    // Takes the member pointer by reference, so one call both makes the edit and stores it in the
    // pane. The starting values passed below equal the defaults of TLabelLayout; keep the two in
    // step.
    const auto edit = [&](QLineEdit*& box, const char* name, const QString& label, const QString& value) {
        box = new QLineEdit(value, panel);
        box->setObjectName(QString::fromLatin1(name));
        layout->addRow(label, box);
    };
    edit(VShiftEdit, "VShiftEdit", QStringLiteral("Vertical Shift"), QStringLiteral("1"));
    edit(HShiftEdit, "HShiftEdit", QStringLiteral("Horizontal Shift"), QStringLiteral("1"));
    edit(FontHeightEdit, "FontHeightEdit", QStringLiteral("Font Height"), QStringLiteral("2.5"));
    edit(CodeHeightEdit, "CodeHeightEdit", QStringLiteral("Code Height"), QStringLiteral("5"));
    DataBasebtn = Button(panel, "DataBasebtn", QStringLiteral("Database Setup"), tr("Administer the database servers"));
    layout->addRow(DataBasebtn);
    // Hidden at the start; Settingbtn toggles the panel and CloseSettingsbtn hides it.
    panel->hide();
    return panel;
}

void TProtocol::ConnectControls() {
    // currentTextChanged comes with typing as well as with picking an entry, so both handlers must
    // cope with half-typed names. Code that sets these boxes itself blocks their signals and calls
    // the handlers when it is done.
    connect(User, &QComboBox::currentTextChanged, this, [this] { UserChange(); });
    connect(Experiment, &QComboBox::currentTextChanged, this, [this] { ExperimentChange(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddbtnClick(); });
    connect(MinusBtn, &QPushButton::clicked, this, [this] { MinusBtnClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(PrintAllbtn, &QPushButton::clicked, this, [this] { PrintAllbtnClick(); });
    connect(Settingbtn, &QPushButton::clicked, this, [this] { pnlSettings->setVisible(!pnlSettings->isVisible()); });
    connect(CloseSettingsbtn, &QPushButton::clicked, pnlSettings, &QWidget::hide);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    connect(btnPrinterSetup, &QPushButton::clicked, this, [this] { btnPrinterSetupClick(); });
    connect(DataBasebtn, &QPushButton::clicked, this, [this] { DataBasebtnClick(); });
    // The grid knows nothing of plates: it passes row numbers, and the handlers here look them up
    // in names and barcodes.
    plates->OnDrawCell = [this](QPainter& p, const QRect& r, int row) { platesDrawCell(p, r, row); };
    plates->OnStartDrag = [this](int row) { return platesStartDrag(row); };
    plates->OnDoubleClick = [this](int row, int column) { platesDblClick(row, column); };
}

// Gives the labels and the bottom panel behaviour without subclasses of their own. Each event is
// still passed on to the base class, so the watched widgets handle it as usual after the action
// here.
bool TProtocol::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBLabel && event->type() == QEvent::MouseButtonRelease) DBLabelClick();
    if (watched == Caption && event->type() == QEvent::MouseButtonDblClick) {
        // FLastSite is a QPointer and turns null when its panel is destroyed; a floating pane then
        // stays where it is.
        if (Docked()) Undock();
        else if (FLastSite) DockInto(FLastSite);
    }
    if (watched == BottomPanel && event->type() == QEvent::Resize) BottomPanelResize();
    return QFrame::eventFilter(watched, event);
}

// Every picture button of the bottom row gets an equal share of the width.
void TProtocol::BottomPanelResize() {
    const QList<QPushButton*> buttons = {btnPrint, PrintAllbtn, Settingbtn};
    // The 3 matches the row's spacing: a panel 200 wide gives 200 / 3 - 3 = 63 for each. At 30 the
    // result is 7 and the floor of 8 applies, the minimum width set in BuildBottom.
    const int width = BottomPanel->width() / static_cast<int>(buttons.size()) - 3;
    for (QPushButton* b : buttons) b->setMaximumWidth(std::max(8, width));
}

void TProtocol::SetCurrentBarcode(const QString& Value) {
    fCurrentBarcode = Value;
    RepaintGrid();
}

void TProtocol::SetCurrentName(const QString& Value) {
    fCurrentName = Value;
    RepaintGrid();
}

void TProtocol::SetCurrentBarcode1(const QString& Value) {
    fCurrentBarcode1 = Value;
    RepaintGrid();
}

void TProtocol::SetCurrentName1(const QString& Value) {
    fCurrentName1 = Value;
    RepaintGrid();
}

// An Index other than 0 or 1 changes nothing. Barcode and name are set one after the other, but
// painting waits for the event loop, so no row is drawn with the new barcode and the old name.
void TProtocol::SetCurrent(int Index, const QString& Barcode, const QString& Name) {
    if (Index == 0) {
        SetCurrentBarcode(Barcode);
        SetCurrentName(Name);
    } else if (Index == 1) {
        SetCurrentBarcode1(Barcode);
        SetCurrentName1(Name);
    }
}

// The update is only scheduled, and several requests in a row are merged into one paint. It goes
// to the viewport because that is where a table view draws its cells.
void TProtocol::RepaintGrid() { plates->viewport()->update(); }

void TProtocol::DockInto(QWidget* Panel) {
    if (!Panel) return;
    // Remembered for the double click on the caption; a null Panel leaves the earlier site in
    // place.
    FLastSite = Panel;
    DockPane(this, Panel);
}

// A window of its own: a top-level window has its own task-bar entry.
void TProtocol::Undock() { FloatPane(this); }

bool TProtocol::Docked() const { return PaneDocked(this); }

HWND TProtocol::Handle() const { return FMessages->Handle(); }

// Closing only narrows the pane: it is never the program's main form.
void TProtocol::closeEvent(QCloseEvent* event) {
    // Ignoring the event makes Qt keep the window open; the height stays as it was.
    event->ignore();
    resize(ClosedWidth, height());
}

void TProtocol::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Show events come again whenever the pane is hidden and shown, but FormShow may run only for
    // the first.
    if (FShownOnce) return;
    FShownOnce = true;
    FormShow();
}

void TProtocol::HelpBtnClick() { ShowHelpFor(this); }

// The first instrument is asked first, so a plate that is current on both is yellow. Rows outside
// the lists are white.
QColor TProtocol::RowColour(int Row) const {
    if (Row < 0 || Row >= names.size()) return Qt::white;
    const QString& barcode = barcodes[Row];
    const QString& name = names[Row];
    // A barcode, where the instrument has one, decides alone: with current barcode "A1" and name
    // "P", a row "P" with barcode "A2" does not match. The name counts only when the barcode is
    // empty, and an instrument with neither matches no row, not even one without a barcode.
    const auto mine = [&](const QString& current, const QString& currentName) {
        return current.isEmpty() ? !currentName.isEmpty() && currentName == name : current == barcode;
    };
    if (mine(fCurrentBarcode, fCurrentName)) return Qt::yellow;
    if (mine(fCurrentBarcode1, fCurrentName1)) return Qt::cyan;
    return Qt::white;
}

void TProtocol::platesDrawCell(QPainter& Painter, const QRect& Rect, int Row) {
    // The grid may ask for a row that the lists do not hold; nothing is drawn then.
    if (Row < 0 || Row >= names.size()) return;
    Painter.save();
    Painter.setBrush(RowColour(Row));
    Painter.setPen(Qt::black);
    Painter.setFont(plates->font());
    DrawTextAligned(Painter, Rect, " " + names[Row], 0, 1);
    if (plates->currentRow() == Row) {
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so a cell
        // of 100 x 20 is framed as 99 x 19 to keep the right and bottom edges inside.
        Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
    }
    Painter.restore();
}

TPlateDragObj TProtocol::platesStartDrag(int Row) {
    // An unknown row gives an empty drag object instead of reading past the lists.
    if (Row < 0 || Row >= names.size()) return {};
    // The name comes first here, while TProtocolPlate takes the barcode first; both are plain
    // strings, so the compiler would not notice a swap.
    return TPlateDragObj{names[Row], barcodes[Row]};
}

// Nothing acts on the message yet; it tells the active window which cell
// was picked.
void TProtocol::platesDblClick(int Row, int Column) {
    // Posted and not sent, so the double click does not wait for the receiver.
    PostMessage(ActiveWindowHandle(), WM_PLATEPICKED, static_cast<WPARAM>(Row), static_cast<LPARAM>(Column));
}

// The message's parameters are not used; the code is fetched from the scanner. This only recolours
// the rows, while the change of user and experiment comes through BarcodeEvent and BarcodeLookup.
LRESULT TProtocol::WMBarcode(WPARAM, LPARAM) {
    const TBarcodeSource* scanner = BarcodeSource();
    // Without a scanner the barcode becomes empty, and RowColour falls back to the first
    // instrument's plate name.
    SetCurrentBarcode(scanner ? scanner->LastCode() : QString());
    return 0;
}

// Selects the entry that equals Text, if there is one, and shows Text in either case. The signals
// are blocked, so a caller that needs the dependent lists updated must run UserChange or
// ExperimentChange itself.
void TProtocol::SetComboText(QComboBox* Box, const QString& Text) {
    const QSignalBlocker block(Box);
    const int index = Box->findText(Text, Qt::MatchExactly);
    if (index >= 0) Box->setCurrentIndex(index);
    Box->setEditText(Text);
}

}  // namespace zentrel
