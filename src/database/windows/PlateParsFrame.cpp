/*
 * Holds the form for a plate's metadata and the small window around it. Values enter the form from
 * the settings, another frame or a plate, and leave it through the trimming getters to the
 * settings or a plate. The database lists are refilled on each show while the typed or selected
 * values are meant to survive, so the refill order and the blocked signals matter. The window
 * takes the stay-on-top flag from other windows while it is shown and gives it back when it hides.
 */
#include "database/windows/PlateParsFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "analysis/plates/Plate.h"
#include "core/text/TextHelpers.h"
#include "database/storage/MainDB.h"
#include "database/windows/CatalogNumbers.h"
#include "database/windows/USelectColony.h"
#include "platform/FormClass.h"
#include "platform/IniFile.h"
#include "platform/WindowHandles.h"

namespace zentrel {

namespace {

QComboBox* Combo(QWidget* parent, bool editable) {
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    // Without NoInsert, pressing Enter would add the typed text to the list, which is meant to
    // hold only the entries read from the database.
    if (editable) box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(180);
    return box;
}

// Trimmed of blanks and control characters at both ends.
QString Trimmed(const QString& text) {
    // Everything up to code 32 is cut. Unlike QString::trimmed this leaves a no-break space (code
    // 160) in place. Text made only of blanks ends with first equal to last and gives an empty
    // string.
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= ' ') ++first;
    while (last > first && text[last - 1].unicode() <= ' ') --last;
    return text.mid(first, last - first);
}

// Works for the editable boxes only. The catalog number box is not editable, so its setter has to
// select an existing entry instead.
void SetEditText(QComboBox& box, const QString& value) { box.setEditText(Trimmed(value)); }

// The order is shared with the values array in SaveToINI and the index numbers in LoadFromINI.
// Changing it in one place alone would store or read a field under another field's key.
const char* const IniKeys[] = {"DeviceID", "UserName", "Media", "Source", "CatalogNumber", "Lab"};

}  // namespace

TPlateParFrame::TPlateParFrame(QWidget* parent) : QWidget(parent) {
    UserBox = Combo(this, true);
    LabBox = Combo(this, true);
    MediaBox = Combo(this, true);
    SourceBox = Combo(this, true);
    CatalogNumberBox = Combo(this, false);
    DeviceIDBox = new QLineEdit(this);
    NewButton = new QPushButton(QStringLiteral("New"), this);
    EditButton = new QPushButton(QStringLiteral("Edit"), this);
    Helper = new QLabel(this);
    Helper->setWordWrap(true);
    originated1 = new QLabel(QStringLiteral("Originated from"), this);
    originated2 = new QLabel(this);
    auto* form = new QFormLayout(this);
    auto* deviceLabel = new QLabel(QStringLiteral("Device ID"), this);
    QFont bold = deviceLabel->font();
    bold.setBold(true);
    deviceLabel->setFont(bold);
    form->addRow(QStringLiteral("User"), UserBox);
    form->addRow(QStringLiteral("Lab"), LabBox);
    form->addRow(QStringLiteral("Media"), MediaBox);
    form->addRow(QStringLiteral("Source"), SourceBox);
    auto* catalog = new QHBoxLayout;
    catalog->addWidget(CatalogNumberBox, 1);
    catalog->addWidget(NewButton);
    catalog->addWidget(EditButton);
    form->addRow(QStringLiteral("Catalog Number"), catalog);
    form->addRow(QString(), Helper);
    form->addRow(deviceLabel, DeviceIDBox);
    form->addRow(originated1, originated2);
    connect(CatalogNumberBox, &QComboBox::currentIndexChanged, this, [this] { CatalogNumberBoxChange(); });
    connect(NewButton, &QPushButton::clicked, this, [this] { NewButtonClick(); });
    connect(EditButton, &QPushButton::clicked, this, [this] { EditButtonClick(); });
}

QString TPlateParFrame::Lab() const { return Trimmed(LabBox->currentText()); }
QString TPlateParFrame::UserName() const { return Trimmed(UserBox->currentText()); }
QString TPlateParFrame::DeviceID() const { return Trimmed(DeviceIDBox->text()); }
QString TPlateParFrame::CatalogNumber() const { return Trimmed(CatalogNumberBox->currentText()); }
QString TPlateParFrame::Media() const { return Trimmed(MediaBox->currentText()); }
QString TPlateParFrame::Source() const { return Trimmed(SourceBox->currentText()); }
void TPlateParFrame::SetLab(const QString& value) { SetEditText(*LabBox, value); }
void TPlateParFrame::SetUserName(const QString& value) { SetEditText(*UserBox, value); }
void TPlateParFrame::SetDeviceID(const QString& value) { DeviceIDBox->setText(Trimmed(value)); }
void TPlateParFrame::SetCatalogNumber(const QString& value) { SelectComboText(*CatalogNumberBox, Trimmed(value)); }
void TPlateParFrame::SetMedia(const QString& value) { SetEditText(*MediaBox, value); }
void TPlateParFrame::SetSource(const QString& value) { SetEditText(*SourceBox, value); }

void TPlateParFrame::SaveToINI(TIniFile& f, const QString& section) const {
    const QString values[] = {DeviceID(), UserName(), Media(), Source(), CatalogNumber(), Lab()};
    for (int i = 0; i < 6; ++i) f.WriteString(section, QString::fromLatin1(IniKeys[i]), values[i]);
}

void TPlateParFrame::LoadFromINI(const TIniFile& f, const QString& section) {
    // The current value serves as the default, so a key missing from the section leaves its field
    // as it is.
    const auto read = [&](int i, const QString& current) {
        return f.ReadString(section, QString::fromLatin1(IniKeys[i]), current);
    };
    SetDeviceID(read(0, DeviceID()));
    SetUserName(read(1, UserName()));
    SetMedia(read(2, Media()));
    SetSource(read(3, Source()));
    SetCatalogNumber(read(4, CatalogNumber()));
    SetLab(read(5, Lab()));
    // An empty user name gets a fixed one, because FormToPlate reports a missing name as result 3.
    if (UserName().isEmpty()) SetUserName(QStringLiteral("Cytomat"));
}

void TPlateParFrame::CopyFrom(const TPlateParFrame& PlateFrame) {
    SetLab(PlateFrame.Lab());
    SetUserName(PlateFrame.UserName());
    SetDeviceID(PlateFrame.DeviceID());
    SetCatalogNumber(PlateFrame.CatalogNumber());
    SetMedia(PlateFrame.Media());
    SetSource(PlateFrame.Source());
}

int TPlateParFrame::FormToPlate(TPlate& Plate) const {
    int result = 0;
    // The digit test turns away signs, which toInt alone would accept: "12" gives 12 and "-3" is
    // refused. toInt still has to succeed, since digits such as "99999999999" do not fit an int.
    bool ok = IsDigits(DeviceID());
    const int device = ok ? DeviceID().toInt(&ok) : 0;
    Plate.DeviceID = ok ? device : 0;
    if (!ok) result = 2;
    // This comes second, so when both the device id and the user name are bad the caller sees 3
    // and not 2.
    if (UserName().isEmpty()) result = 3;
    Plate.UserName = UserName();
    Plate.Media = Media();
    Plate.Source = Source();
    Plate.Lab = Lab();
    Plate.CatalogNumber = CatalogNumber();
    Plate.Colonyid = colonyid;
    return result;
}

void TPlateParFrame::PlateToForm(const TPlate& Plate) {
    // A saved plate is authoritative and overwrites the form even with zero or empty values. An
    // unsaved plate fills in only what it has: with device id 0 and blank media, both boxes keep
    // their text.
    if (Plate.DeviceID != 0 || Plate.Saved) SetDeviceID(QString::number(Plate.DeviceID));
    const auto take = [&](const QString& value) { return !value.trimmed().isEmpty() || Plate.Saved; };
    if (take(Plate.UserName)) SetUserName(Plate.UserName);
    if (take(Plate.Lab)) SetLab(Plate.Lab);
    if (take(Plate.CatalogNumber)) SetCatalogNumber(Plate.CatalogNumber);
    if (take(Plate.Media)) SetMedia(Plate.Media);
    if (take(Plate.Source)) SetSource(Plate.Source);
    // Unlike the text fields, the colony id is taken over whatever its value, and the label is
    // looked up again to match it.
    colonyid = Plate.Colonyid;
    originated2->setText(SelectColonyDlg().GetName(colonyid));
}

TPlateParLists ReadPlateParLists() {
    TPlateParLists lists;
    const std::pair<TListItems*, QByteArray> tables[] = {{&lists.Users, "user"},
                                                         {&lists.Labs, "lab"},
                                                         {&lists.Media, "media"},
                                                         {&lists.Sources, "source"},
                                                         {&lists.CatalogNumbers, "catalognumber"},
                                                         {&lists.Organisms, "organism"}};
    for (const auto& [items, table] : tables) MainDB().GetList(table, *items);
    return lists;
}

void TPlateParFrame::UpdateLists() {
    // Without a connection the lists and the current entries stay as they were.
    if (MainDB().ConnectedToDB()) UpdateLists(ReadPlateParLists());
}

void TPlateParFrame::UpdateLists(const TPlateParLists& Lists) {
    FillComboKeepText(*UserBox, Lists.Users);
    FillComboKeepText(*LabBox, Lists.Labs);
    FillComboKeepText(*MediaBox, Lists.Media);
    FillComboKeepText(*SourceBox, Lists.Sources);
    // The selected number is remembered before the refill because this box cannot hold free text:
    // once its entry is gone from the selection, the name could not be read back.
    const QString catalogNumber = CatalogNumber();
    {
        // With signals on, the refill would run CatalogNumberBoxChange while OrganismHelper still
        // holds the old list.
        const QSignalBlocker block(CatalogNumberBox);
        FillComboKeepIndex(*CatalogNumberBox, Lists.CatalogNumbers);
    }
    OrganismHelper = Lists.Organisms;
    // The number is selected by name only if the refill left nothing selected. Signals work again
    // and OrganismHelper is new by now, so a change made here updates the helper text from
    // matching data.
    if (CatalogNumberBox->currentIndex() < 0) SetCatalogNumber(catalogNumber);
}

void TPlateParFrame::UpdateCatalogNumbers() {
    const QSignalBlocker block(CatalogNumberBox);
    // The namespace is spelled out because the member function of the same name hides the free
    // one.
    zentrel::UpdateCatalogNumbers(*CatalogNumberBox, OrganismHelper);
}

void TPlateParFrame::CatalogNumberBoxChange() {
    // When no organism line is found for the selected entry, the helper label keeps its previous
    // text.
    if (const std::optional<QString> line = OrganismOf(*CatalogNumberBox, OrganismHelper)) Helper->setText(*line);
}

// No name means the edit brought nothing to take over, so the form is left alone. Otherwise the
// list is read again before the name is selected, as a new number is not in the box yet.
void TPlateParFrame::AfterCatalogEdit(const std::optional<QString>& name) {
    if (!name) return;
    UpdateCatalogNumbers();
    SetCatalogNumber(*name);
    // Called directly because Qt sends currentIndexChanged only when the index changes. Editing
    // the organism of the number already selected would otherwise leave the old helper text.
    CatalogNumberBoxChange();
}

// The id -1 asks for a new catalog number; EditButtonClick passes the id of the selected one.
void TPlateParFrame::NewButtonClick() { AfterCatalogEdit(EditCatalogNumber(-1)); }

void TPlateParFrame::EditButtonClick() {
    if (MainDB().ConnectedToDB() && CatalogNumberBox->currentIndex() >= 0)
        AfterCatalogEdit(EditCatalogNumber(SelectedComboId(*CatalogNumberBox)));
}

void TPlateParFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateLists();
}

TPlateParameters::TPlateParameters(QWidget* parent) : QDialog(parent) {
    SetFormClass(*this, "TPlateParameters");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    PlateParFrame = new TPlateParFrame(this);
    ChangeAll = new QCheckBox(QStringLiteral("Change All Checked Rooms"), this);
    ChangeAll->setVisible(false);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    // Closing only hides the window, so the frame keeps its values for the next show, and
    // hideEvent gives the other windows their flag back.
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(PlateParFrame);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ChangeAll);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);
    // The first message window child is the window's handle.
    FWindow = new TMessageWindow(
        [this](unsigned msg, WPARAM, LPARAM) -> LRESULT {
            // WM_USER sent to Handle() starts the roll-down; any other message is answered with 0
            // and has no effect.
            if (msg == WM_USER) WMRollDown();
            return 0;
        },
        this);
}

HWND TPlateParameters::Handle() const { return FWindow->Handle(); }

void TPlateParameters::WMRollDown() {
    QImage picture;
    if (!CaptureWindow(Handle(), picture)) return;
    // Nothing sets the height the roll-down reaches, so nothing is drawn.
    for (int h = 1; h < Heightusedtobe; h += 5) update(0, 0, width(), h);
}

void TPlateParameters::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The window's background is the colour of its pixel (0, 0) under the frame.
    const uint32_t c = palette().color(backgroundRole()).rgb() & 0xFFFFFFu;
    QPainter painter(this);
    for (int i = 0; i < 5; ++i) {
        // The colour is scaled as one 24-bit number, not channel by channel. For 0xF0F0F0 the five
        // rings run from 0x303030 at the edge through 0x606060, 0x909090 and 0xC0C0C0 to the
        // background itself. If the channels do not divide evenly by 5, remainders carry into the
        // channel below.
        const uint32_t colour = (c / 5) * static_cast<uint32_t>(i + 1);
        painter.setPen(QColor::fromRgb(colour & 0xFFFFFFu));
        // drawRect strokes its right and bottom lines one pixel beyond the given size, hence the
        // extra -1 that keeps ring 0 inside the window.
        painter.drawRect(rect().adjusted(i, i, -i - 1, -i - 1));
    }
}

void TPlateParameters::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FNormalized.clear();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only visible stay-on-top windows are changed, and just these are noted in FNormalized,
        // so hideEvent does not raise a window that was never on top.
        if (window == this || !window->isVisible() || !(window->windowFlags() & Qt::WindowStaysOnTopHint)) continue;
        window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        // Changing a window flag hides the window in Qt, so it has to be shown again, here and in
        // hideEvent.
        window->show();
        FNormalized << window;
    }
}

void TPlateParameters::hideEvent(QHideEvent* event) {
    // The list holds plain pointers, so a window noted on show must still exist when this one
    // hides.
    for (QWidget* window : FNormalized) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->show();
    }
    FNormalized.clear();
    QDialog::hideEvent(event);
}

bool CaptureWindow(HWND Wnd, QImage& Bitmap) {
    // Handle 0 stands for no window and is refused before the search, so it cannot match a widget.
    if (Wnd == 0) return false;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (WindowHandle(widget) != Wnd) continue;
        // grab lets the widget paint itself into the image, so other windows lying over it on the
        // screen do not appear in the picture.
        Bitmap = widget->grab().toImage();
        return true;
    }
    return false;
}

}  // namespace zentrel
