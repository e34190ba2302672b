/*
 * Builds the database browser window and runs its modal sessions on the MainDB connection. Execute
 * keeps the caller's plate, plate list and class list as borrowed pointers, which decide the Open
 * buttons that are enabled, and answers from the dialog result together with FOpened. Filling the
 * grids and running the name filter both go through messages posted to the dialog's own message
 * window, so they happen after the event that caused them. The panel builders have to run before
 * ConnectControls and ClearThumb, which use the widgets they create.
 */
#include "database/windows/UOpenPlateDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "core/services/DefaultIniFile.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/storage/MainDB.h"
#include "database/windows/SQLMenu.h"
#include "database/windows/SortStringGrid.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/FormClass.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

std::unique_ptr<TOpenPlateDlg> TheOpenPlateDlg;

const QString BrowserSection = QStringLiteral("Main");
constexpr int ThumbCell = 128;
constexpr int PlateThumbSize = 200;

// Paints the colony thumbnail of a row stretched into its cell, or the
// grid's brush where a row has none.
class TThumbDelegate : public QStyledItemDelegate {
public:
    // The grid must exist before the delegate is made: it becomes the parent that deletes the
    // delegate, since a view does not take ownership of one.
    explicit TThumbDelegate(TOpenPlateDlg& dialog) : QStyledItemDelegate(dialog.ThumbGrid), FDialog(dialog) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row();
        // The grid can have more rows than there are images. After ClearThumb it has one row and
        // Thumbs is empty, so row 0 fails the size test and is painted with the base brush; a null
        // entry is handled the same way.
        if (row < int(FDialog.Thumbs.size()) && FDialog.Thumbs[row])
            painter->drawImage(option.rect, *FDialog.Thumbs[row]);
        else
            painter->fillRect(option.rect, option.palette.base());
    }

private:
    TOpenPlateDlg& FDialog;
};

QPushButton* Button(const QString& caption, QWidget* parent, const QString& hint = {}) {
    auto* button = new QPushButton(caption, parent);
    if (!hint.isEmpty()) button->setToolTip(hint);
    return button;
}

// The grid, check box and buttons may arrive with another parent; joining the panel's layouts
// moves them under the panel. The buttons move when their row is added to the outer layout. The
// grid alone has a stretch factor, so it takes the spare height.
QWidget* GridPanel(TSortStringGrid* grid, QCheckBox* check, std::initializer_list<QPushButton*> buttons,
                   QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(check);
    layout->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons) row->addWidget(b);
    layout->addLayout(row);
    return panel;
}

}  // namespace

TOpenPlateDlg::TOpenPlateDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      SaveDB(std::make_unique<TMysqlMoltrax>()) {
    SetFormClass(*this, "TOpenPlateDlg");
    setWindowTitle(QStringLiteral("Database Control Panel"));
    // Has to exist before the first show, because showEvent posts to its handle. The two message
    // parameters are dropped, as HandleMessage goes by the message number alone.
    Messages = new TMessageWindow([this](unsigned msg, WPARAM, LPARAM) { return HandleMessage(msg); }, this);

    auto* left = new QSplitter(Qt::Vertical, this);
    left->addWidget(MakeModelPanel());
    left->addWidget(MakeClassPanel());
    auto* main = new QSplitter(Qt::Horizontal, this);
    main->addWidget(left);
    main->addWidget(MakePlatePanel());
    main->addWidget(MakeThumbPanel());
    main->setStretchFactor(0, 2);
    main->setStretchFactor(1, 5);
    main->setStretchFactor(2, 0);
    // Starting widths; the last comes to 230, the 200 pixels of the plate thumbnail plus 30. With
    // stretch factor 0 that panel does not compete with the other two for extra width.
    main->setSizes({380, 900, PlateThumbSize + 30});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(main, 1);
    layout->addWidget(MakePlateButtons());
    ConnectControls();
    ClearThumb();
    resize(1500, 860);
}

// Defined here because the header only declares TMysqlMoltrax, and the unique_ptr SaveDB needs the
// complete type to delete it.
TOpenPlateDlg::~TOpenPlateDlg() = default;

QWidget* TOpenPlateDlg::MakeModelPanel() {
    ModelGrid = new TSortStringGrid(this);
    Modelcheck = new QCheckBox(QStringLiteral("Model"), this);
    CopyModelBtn = Button(QStringLiteral("Copy"), this);
    DeleteModelBtn = Button(QStringLiteral("Delete"), this);
    RenameModelBtn = Button(QStringLiteral("Rename"), this);
    OpenModelBtn = Button(QStringLiteral("Open"), this, QStringLiteral("Opens FIRST selected model"));
    return GridPanel(ModelGrid, Modelcheck, {CopyModelBtn, DeleteModelBtn, RenameModelBtn, OpenModelBtn}, this);
}

QWidget* TOpenPlateDlg::MakeClassPanel() {
    ClassGrid = new TSortStringGrid(this);
    ClassCheck = new QCheckBox(QStringLiteral("Class"), this);
    CopyClassBtn = Button(QStringLiteral("Copy"), this);
    DeleteClassBtn = Button(QStringLiteral("Delete"), this);
    RenameClassBtn = Button(QStringLiteral("Rename"), this);
    OpenClassBtn = Button(QStringLiteral("Open"), this);
    return GridPanel(ClassGrid, ClassCheck, {CopyClassBtn, DeleteClassBtn, RenameClassBtn, OpenClassBtn}, this);
}

QWidget* TOpenPlateDlg::MakePlatePanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    DBName = new QLabel(panel);
    QFont big = DBName->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    DBName->setFont(big);
    Experiment = new QComboBox(panel);
    // The names are loaded only in Execute, so the box reserves room for 20 characters while it is
    // still empty.
    Experiment->setMinimumContentsLength(20);
    NameFilter = new QLineEdit(panel);
    Counter = new QLabel(panel);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Experiment"), panel));
    filters->addWidget(Experiment);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("Search NAME"), panel));
    filters->addWidget(NameFilter, 1);
    filters->addSpacing(12);
    filters->addWidget(Counter);
    PlateGrid = new TSortStringGrid(panel);
    layout->addWidget(DBName);
    layout->addLayout(filters);
    layout->addWidget(PlateGrid, 1);
    return panel;
}

QWidget* TOpenPlateDlg::MakePlateButtons() {
    auto* panel = new QWidget(this);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    OpenPlateBtn = Button(QStringLiteral("Open"), panel);
    OpenPlateSieveBtn = Button(QStringLiteral("Plate Sieve"), panel);
    Saveasclass = Button(QStringLiteral("New Class"), panel);
    DeleteBtn = Button(QStringLiteral("Delete"), panel);
    RenameBtn = Button(QStringLiteral("Rename"), panel);
    CleanExperiment = Button(QStringLiteral("Purge Experiment"), panel,
                             QStringLiteral("Removes Experiments which have no plates"));
    CopyToButton = Button(QStringLiteral("Copy"), panel);
    DBLabel = new QLabel(QStringLiteral("Click to select database"), panel);
    DBLabel->setToolTip(QStringLiteral("Click here to select Database"));
    DBLabel->setStyleSheet(QStringLiteral("background-color: yellow; padding: 3px;"));
    DBLabel->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches the label and turns a mouse release
    // on it into DBLabelClick.
    DBLabel->installEventFilter(this);
    ExportBtn = Button(QStringLiteral("Export"), panel, QStringLiteral("Export selected plates as images"));
    ApplyFilters = new QCheckBox(QStringLiteral("Apply Filters"), panel);
    OneDir = new QCheckBox(QStringLiteral("OneDir"), panel);
    ExportSize = new QComboBox(panel);
    ExportSize->addItems({"512", "256", "128", "64", "32"});
    ExportSize->setCurrentIndex(0);
    ExportAsCSV = Button(QStringLiteral("CSV"), panel, QStringLiteral("Export Selected Plate List as CSV file"));
    SavePlt = Button(QStringLiteral("Save as PLT"), panel);
    ImportpltBtn = Button(QStringLiteral("Import PLT to source DB"), panel);
    CancelBtn = Button(QStringLiteral("Cancel"), panel);

    auto* first = new QHBoxLayout;
    for (QWidget* w : {OpenPlateBtn, OpenPlateSieveBtn, Saveasclass, DeleteBtn, RenameBtn, CleanExperiment,
                       CopyToButton})
        first->addWidget(w);
    first->addWidget(DBLabel, 1);
    auto* second = new QHBoxLayout;
    // The list mixes buttons, check boxes and a combo box, so its element type must be spelled
    // out; the row above holds only buttons and can have it deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{ExportBtn, ApplyFilters, OneDir, ExportSize, ExportAsCSV,
                                                      SavePlt, ImportpltBtn})
        second->addWidget(w);
    second->addStretch(1);
    second->addWidget(CancelBtn);
    rows->addLayout(first);
    rows->addLayout(second);
    return panel;
}

QWidget* TOpenPlateDlg::MakeThumbPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    Thumb = new QLabel(panel);
    Thumb->setFixedSize(PlateThumbSize, PlateThumbSize);
    // Whatever pixmap is set gets stretched to the fixed square, without keeping its proportions.
    Thumb->setScaledContents(true);
    ThumbGrid = new QTableWidget(1, 1, panel);
    ThumbGrid->horizontalHeader()->hide();
    ThumbGrid->verticalHeader()->hide();
    ThumbGrid->horizontalHeader()->setDefaultSectionSize(ThumbCell);
    ThumbGrid->verticalHeader()->setDefaultSectionSize(ThumbCell);
    ThumbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ThumbGrid->setSelectionMode(QAbstractItemView::NoSelection);
    ThumbGrid->setItemDelegate(new TThumbDelegate(*this));
    ThumbGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThumbGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll bar is always shown, so its width can be counted in and the single column fits
    // exactly. With a bar of 17 pixels and a frame of 1, the width is 128 + 17 + 2 = 147.
    ThumbGrid->setFixedWidth(ThumbCell + ThumbGrid->verticalScrollBar()->sizeHint().width() +
                             2 * ThumbGrid->frameWidth());
    layout->addWidget(Thumb, 0, Qt::AlignHCenter);
    layout->addWidget(ThumbGrid, 1, Qt::AlignHCenter);
    return panel;
}

void TOpenPlateDlg::ConnectControls() {
    auto on = [this](QPushButton* b, void (TOpenPlateDlg::*handler)()) {
        // The inner lambda copies the member pointer, because it lives on after this function has
        // returned. It also drops the checked flag that clicked carries, so the handlers need no
        // parameter.
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    on(OpenPlateBtn, &TOpenPlateDlg::OpenPlateBtnClick);
    on(OpenPlateSieveBtn, &TOpenPlateDlg::OpenPlateSieveBtnClick);
    on(Saveasclass, &TOpenPlateDlg::SaveasclassClick);
    on(DeleteBtn, &TOpenPlateDlg::DeleteBtnClick);
    on(RenameBtn, &TOpenPlateDlg::RenameBtnClick);
    on(CleanExperiment, &TOpenPlateDlg::CleanExperimentClick);
    on(CopyToButton, &TOpenPlateDlg::CopyToButtonClick);
    on(ExportBtn, &TOpenPlateDlg::ExportBtnClick);
    on(ExportAsCSV, &TOpenPlateDlg::ExportAsCSVClick);
    on(SavePlt, &TOpenPlateDlg::SavePltClick);
    on(ImportpltBtn, &TOpenPlateDlg::ImportpltBtnClick);
    on(CopyClassBtn, &TOpenPlateDlg::CopyClassBtnClick);
    on(DeleteClassBtn, &TOpenPlateDlg::DeleteClassBtnClick);
    on(RenameClassBtn, &TOpenPlateDlg::RenameClassBtnClick);
    on(OpenClassBtn, &TOpenPlateDlg::OpenClassBtnClick);
    on(CopyModelBtn, &TOpenPlateDlg::CopyModelBtnClick);
    on(DeleteModelBtn, &TOpenPlateDlg::DeleteModelBtnClick);
    on(RenameModelBtn, &TOpenPlateDlg::RenameModelBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(NameFilter, &QLineEdit::textChanged, this, [this] { NameFilterChange(); });
    connect(Experiment, &QComboBox::currentIndexChanged, this, [this] { ExperimentChange(); });
    // The clicked signal fires only for the operator's own clicks, so setting either check box
    // from code does not query the database.
    connect(ClassCheck, &QCheckBox::clicked, this, [this] { GetPlateList(); });
    connect(Modelcheck, &QCheckBox::clicked, this, [this] { GetClassList(); });
    connect(PlateGrid, &QTableWidget::doubleClicked, this, [this] { PlateGridDblClick(); });
    connect(ClassGrid, &QTableWidget::doubleClicked, this, [this] { ClassGridDblClick(); });
    PlateGrid->OnDBMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int, int, int) {
        // The selection is collected afresh on each press before it is read. With several plates
        // selected the thumbnails are those of the first collected id; with none, the current ones
        // stay and SelectedIDs is not indexed.
        CollectSelection();
        if (SelectedCount > 0) ShowThumbs(SelectedIDs[0]);
    };
    ClassGrid->OnDBMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int, int, int) {
        // Selected classes narrow the plate list only while the box is ticked, so an unticked box
        // saves a needless query. The model grid below treats the class list the same way.
        if (ClassCheck->isChecked()) GetPlateList();
    };
    ModelGrid->OnDBMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int, int, int) {
        if (Modelcheck->isChecked()) GetClassList();
    };
}

// The pointers stay the caller's and must remain valid while the dialog runs. Any of them may be
// null: without a plate and a plate list the plate Open button is disabled, without a plate list
// the class one, and without a class list the model one.
bool TOpenPlateDlg::Execute(const QString& ConnectionNick, TPlate* aPlate, TPlateList* PlateList,
                            TClassList* ClassList, int CLassN) {
    Plate = aPlate;
    Plates = PlateList;
    Classes = ClassList;
    fClassN = CLassN;
    OpenPlateBtn->setEnabled(Plate || Plates);
    OpenClassBtn->setEnabled(Plates != nullptr);
    OpenModelBtn->setEnabled(Classes != nullptr);
    // The same dialog object serves every call, so the results of the last session are cleared
    // before a new one starts.
    SelectedCount = 0;
    FOpened = false;
    // A failed connection returns before the window is shown, and the remembered experiment is
    // left as it was.
    if (!MainDB().Connect(ConnectionNick)) {
        ShowMessage("Not connected to " + ConnectionNick);
        return false;
    }
    DBName->setText(ConnectionNick);
    // Runs before exec because the experiment choice has to be in place when AfterShow lists the
    // plates.
    FillExperiments();
    const bool accepted = exec() == QDialog::Accepted;
    // Done on Cancel as well as after opening, so the filter is kept however the dialog was
    // closed.
    RememberExperiment();
    return accepted && FOpened;
}

void TOpenPlateDlg::RememberExperiment() {
    MainIniFile().WriteString(BrowserSection, QStringLiteral("ExperimentFilter"), Experiment->currentText());
}

void TOpenPlateDlg::FillExperiments() {
    TListItems experiments;
    MainDB().GetListWithAll("experiment", experiments);
    // Clearing, adding and selecting would each emit currentIndexChanged and start
    // ExperimentChange on a half-filled box; the blocker holds the signals back until this
    // function returns.
    const QSignalBlocker blocker(Experiment);
    Experiment->clear();
    for (const TListItem& item : experiments) Experiment->addItem(item.Name, item.Id);
    const int index = Experiment->findText(MainIniFile().ReadString(BrowserSection, QStringLiteral("ExperimentFilter"),
                                                                      QStringLiteral("All")));
    // findText gives -1 when the remembered experiment no longer exists, for example after a
    // purge; index 0, the first entry, is taken instead.
    Experiment->setCurrentIndex(index < 0 ? 0 : index);
}

void TOpenPlateDlg::DBLabelClick() {
    // The menu is given the label itself, and the label's text is stored afterwards only when the
    // menu answers true, so a dismissed menu leaves the setting alone.
    if (SQLMenuForm().Execute(DBLabel, false))
        MainIniFile().WriteString(BrowserSection, QStringLiteral("SaveDBConnection"), DBLabel->text());
}

HWND TOpenPlateDlg::Handle() const { return Messages->Handle(); }

// Message numbers other than the two tested here fall through without effect and also answer 0.
LRESULT TOpenPlateDlg::HandleMessage(unsigned msg) {
    if (msg == WM_AFTERSHOW) AfterShow();
    if (msg == WM_NAMEFILTER) ApplyNameFilter();
    return 0;
}

void TOpenPlateDlg::AfterShow() {
    // The order matters: ticked check boxes let the selected models narrow the classes and the
    // selected classes narrow the plates, so each list is filled after the one it may depend on.
    GetModelList();
    GetClassList();
    GetPlateList();
    raise();
    activateWindow();
    if (Shown) QTimer::singleShot(0, this, [this] { Shown(*this); });
}

void TOpenPlateDlg::NameFilterChange() {
    // While a message is pending, further edits post nothing; five letters typed before it is
    // handled cause one filter run, which can read the final text. The flag must be cleared when
    // the message is handled, or later edits would be ignored.
    if (FNameFilterPending) return;
    FNameFilterPending = true;
    PostMessage(Handle(), WM_NAMEFILTER);
}

void TOpenPlateDlg::ClearThumb() {
    QImage white(PlateThumbSize, PlateThumbSize, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    white.fill(Qt::white);
    Thumb->setPixmap(QPixmap::fromImage(white));
    Thumbs.clear();
    ThumbGrid->setRowCount(1);
    // The delegate paints from Thumbs, which the grid's model knows nothing about, so emptying the
    // vector needs an explicit repaint to remove the old images.
    ThumbGrid->viewport()->update();
}

void TOpenPlateDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Posted instead of called, so that the window can appear before the database is read. Every
    // opening posts again, which refreshes the grids of the reused dialog.
    PostMessage(Handle(), WM_AFTERSHOW);
}

void TOpenPlateDlg::hideEvent(QHideEvent* event) {
    // The dialog object outlives its sessions, so the colony images are released here instead of
    // being held until the next opening.
    Thumbs.clear();
    QDialog::hideEvent(event);
}

bool TOpenPlateDlg::eventFilter(QObject* watched, QEvent* event) {
    // Any mouse button counts. Returning true ends the event here; everything else goes to the
    // base class.
    if (watched == DBLabel && event->type() == QEvent::MouseButtonRelease) {
        DBLabelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CreateOpenPlateDlg() {
    // A repeated call keeps the existing dialog, so references already handed out by OpenPlateDlg
    // remain valid.
    if (!TheOpenPlateDlg) TheOpenPlateDlg = std::make_unique<TOpenPlateDlg>();
}

// Deletes the child widgets and SaveDB along with the dialog, so no reference from OpenPlateDlg
// may be used afterwards.
void FreeOpenPlateDlg() { TheOpenPlateDlg.reset(); }

TOpenPlateDlg& OpenPlateDlg() {
    if (!TheOpenPlateDlg) throw EAssertionFailed(QStringLiteral("The database browser is not created"));
    return *TheOpenPlateDlg;
}

}  // namespace zentrel
