/*
 * Adds stage and device controls to tab pages that already exist, and keeps the pointers in the
 * struct's fields for the code that connects and reads them. BuildDeviceControls looks each page
 * up by its translated caption, so the frame must have built the pages, with their layouts, before
 * it runs. It hands the color camera and staff pages to two private builders and fills the others
 * itself. The layout casts are unchecked, so each page has to keep the kind of layout, box or
 * form, that is assumed here. No signal is connected in this code.
 */
#include "app/instrument/AcqDeviceControls.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QGridLayout>

#include "app/instrument/AcqFrame.h"
#include "app/instrument/AcqWidgets.h"

namespace zentrel {

using namespace acq;

namespace {

// The jukebox's tunes, in the order of JukeboxTune.
const QStringList TuneNames = {"Jingle Bells", "Auld Lang Syne",     "Let It Snow", "The Blue Danube", "Pink Panther",
                               "Bach",         "Thus Spoke Zoroastr", "Gaudeamus",  "Hail Halvern"};

// The position is the gain times 100: 100 is a gain of 1.00, the text the number labels start
// with, and a page step of 10 changes the gain by 0.10.
QSlider* GainTrack(QWidget* parent, const char* name) {
    auto* track = Track(parent, name, 0, 400, 100);
    track->setPageStep(10);
    return track;
}

// Adds a widget to a page's box layout before its closing stretch, if any.
void AddToColumn(QWidget* page, QWidget* control) {
    auto* column = static_cast<QBoxLayout*>(page->layout());
    const int last = column->count() - 1;
    // With three items of which the last is a stretch, the control goes in at index 2 and the
    // stretch moves to 3; without a stretch it is appended at 3. In an empty layout last is -1, so
    // itemAt is not called and the control goes in at 0.
    const bool stretch = last >= 0 && column->itemAt(last)->spacerItem();
    column->insertWidget(stretch ? last : column->count(), control, 0, Qt::AlignLeft);
}

// The cast is not checked at run time: call it only for a page or group whose layout is a
// QFormLayout.
QFormLayout* FormLayoutOf(QWidget* page) { return static_cast<QFormLayout*>(page->layout()); }

}  // namespace

void TAcqDeviceControls::BuildDeviceControls(const TAcqFrame& frame) {
    QWidget* control = frame.Page(QObject::tr("Control"));
    auto* motion = new QWidget(control);
    auto* row = new QHBoxLayout(motion);
    row->setContentsMargins(0, 0, 0, 0);
    SpeedBtn = Button(motion, "SpeedBtn", QObject::tr("Speed"));
    ResetStageBtn = Button(motion, "ResetStageBtn", QObject::tr("Reset Stage"));
    row->addWidget(SpeedBtn);
    row->addWidget(ResetStageBtn);
    row->addStretch(1);
    // Index 0 puts the row above everything the page already holds.
    static_cast<QBoxLayout*>(control->layout())->insertWidget(0, motion);

    // The group and its two edits are found by object name, so renaming them where they are built
    // breaks this lookup.
    auto* plateGroup = frame.Page(QObject::tr("Find Colonies"))->findChild<QGroupBox*>(QStringLiteral("PlateGroup"));
    auto* agar = FormLayoutOf(plateGroup);
    for (auto [field, caption] : {std::pair{"agarthickness", "Agar Thickness"},
                                  std::pair{"lensdistance", "Distance from Agar to Lens(mm)"}}) {
        QWidget* edit = plateGroup->findChild<QWidget*>(QLatin1String(field));
        // labelForField returns null for a field whose row has no label; the caption is then left
        // alone.
        if (auto* label = static_cast<QLabel*>(agar->labelForField(edit))) label->setText(QObject::tr(caption));
    }
    CalcAgarThikness = Button(plateGroup, "CalcAgarThikness", QObject::tr("Calculate From Current Plate"));
    SaveThickness = Button(plateGroup, "SaveThickness", QObject::tr("Save"));
    DeleteThickness = Button(plateGroup, "DeleteThickness", QObject::tr("Delete"));
    auto* thickness = new QHBoxLayout;
    thickness->addWidget(SaveThickness);
    thickness->addWidget(DeleteThickness);
    // The form layout takes ownership of the nested row, while the buttons stay children of the
    // group.
    agar->addRow(thickness);
    agar->addRow(CalcAgarThikness);

    QWidget* big = frame.Page(QObject::tr("Big Velmar"));
    GripButton = Button(big, "GripButton", QObject::tr("Grip"));
    DropButton = Button(big, "DropButton", QObject::tr("Drop"));
    auto* grip = new QHBoxLayout;
    grip->addWidget(GripButton);
    grip->addWidget(DropButton);
    FormLayoutOf(big)->addRow(grip);
    QWidget* mini = frame.Page(QObject::tr("Mini Velmar"));
    RawModeCheck = Check(mini, "RawModeCheck", QObject::tr("Raw Coordinate Mode"));
    AddToColumn(mini, RawModeCheck);

    BuildWhiteBalance(frame.Page(QObject::tr("Color Camera")));
    BuildStaffControls(frame.Page(QObject::tr("Staff Only")));
    QWidget* testDrive = frame.Page(QObject::tr("Test Drive"));
    Label6 = Named(new QLabel(QObject::tr("(DRUV devices only)"), testDrive), "Label6");
    FormLayoutOf(testDrive)->addRow(Label6);

    QWidget* jukebox = frame.Page(QObject::tr("Jukebox"));
    // The entry's index is the tune's number: SetupDeviceControls later selects JukeboxTune here,
    // clamped to the list.
    Song = Row(FormLayoutOf(jukebox), QObject::tr("Tune"), Combo(jukebox, "Song", TuneNames, 0));
    SongButton = Button(jukebox, "SongButton", QObject::tr("Play"));
    FormLayoutOf(jukebox)->addRow(SongButton);
}

void TAcqDeviceControls::BuildWhiteBalance(QWidget* page) {
    auto* group = Named(new QGroupBox(QObject::tr("White Balance"), page), "WhiteBalance");
    auto* grid = new QGridLayout(group);
    // Each entry holds the addresses of the two fields to fill, so one loop builds all three rows
    // and still sets the named members.
    const std::tuple<const char*, const char*, const char*, QSlider**, QLabel**> tracks[] = {
        {"Red", "RedTrack", "Redn", &RedTrack, &Redn},
        {"Green", "GreenTrack", "Greenn", &GreenTrack, &Greenn},
        {"Blue", "BlueTrack", "Bluen", &BlueTrack, &Bluen}};
    int line = 0;
    for (const auto& [caption, track, number, trackField, numberField] : tracks) {
        *trackField = GainTrack(group, track);
        *numberField = Named(new QLabel(QStringLiteral("1.00"), group), number);
        (*numberField)->setMinimumWidth((*numberField)->fontMetrics().horizontalAdvance(QStringLiteral("0.000")));
        grid->addWidget(new QLabel(QObject::tr(caption), group), line, 0);
        grid->addWidget(*trackField, line, 1);
        grid->addWidget(*numberField, line, 2);
        ++line;
    }
    grid->setColumnStretch(1, 1);
    auto* column = static_cast<QBoxLayout*>(page->layout());
    column->insertWidget(0, group);
    // The closing stretch takes the spare height and keeps the group and the page's earlier
    // controls at the top.
    column->addStretch(1);
}

void TAcqDeviceControls::BuildStaffControls(QWidget* page) {
    auto* staff = FormLayoutOf(page);
    ParkBtn = Button(page, "ParkBtn", QObject::tr("Park"));
    EclipseBtn = Button(page, "EclipseBtn", QObject::tr("Block the external laser if it is."));
    ChangeGizmoBtn = Button(page, "ChangeGizmoBtn", QObject::tr("Change Device"));
    SwapCameras = Button(page, "SwapCameras", QObject::tr("Swap Cameras"));
    CameraSettings = Button(page, "CameraSettings", QObject::tr("Camera Settings"));
    auto* stage = new QHBoxLayout;
    stage->addWidget(ParkBtn);
    // The stretch factor gives the row's spare width to this button, which has the long caption.
    stage->addWidget(EclipseBtn, 1);
    staff->addRow(stage);
    auto* setup = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ChangeGizmoBtn, SwapCameras, CameraSettings}) setup->addWidget(w);
    staff->addRow(setup);
}

}  // namespace zentrel
