// Imaging profiles: named sets of the window's imaging and colony-finding
// settings, one file each in the profiles folder (Profile.h). Applying a
// profile sets each control in turn and runs the control's own change
// handler when its value changed, as if the operator had changed it.
//
// Two controls come later than in the plain order of the profile's fields,
// so that every control ends showing what the profile holds: the
// compensation box after the lens distance, and the filter box after the
// filter width, as a new lens distance unchecks the compensation and a new
// width unchecks the filter (the filtered image no longer matches it).

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>

#include "app/instrument/AcqForm.h"
#include "core/services/ErrorMessages.h"
#include "database/constants/Constants1.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

// Each setter changes the control without its signals and answers whether
// the value changed, so that the caller runs the handler once.
template <class Control, class Read, class Write>
bool ChangeQuietly(Control* control, Read read, Write write) {
    const QSignalBlocker quiet(control);
    const auto before = read();
    write();
    return read() != before;
}

bool SetQuietly(QSpinBox* box, int value) {
    return ChangeQuietly(box, [box] { return box->value(); }, [&] { box->setValue(value); });
}

bool SetQuietly(QAbstractSlider* bar, int value) {
    return ChangeQuietly(bar, [bar] { return bar->value(); }, [&] { bar->setValue(value); });
}

bool SetQuietly(QCheckBox* box, bool value) {
    return ChangeQuietly(box, [box] { return box->isChecked(); }, [&] { box->setChecked(value); });
}

bool SetQuietly(QLineEdit* edit, const QString& value) {
    return ChangeQuietly(edit, [edit] { return edit->text(); }, [&] { edit->setText(value); });
}

// A combo box's item by its index; an index without an item selects none.
bool SetItemQuietly(QComboBox* combo, int index) {
    return ChangeQuietly(combo, [combo] { return combo->currentIndex(); },
                         [&] { combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1); });
}

}  // namespace

void TAcqForm::ListProfiles() {
    const QFileInfoList files =
        QDir(ProfilesFolder()).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                             QDir::Name);
    Profiles.clear();
    const QString current = ProfileName->currentText();
    {
        const QSignalBlocker quiet(ProfileName);
        ProfileName->clear();
        for (const QFileInfo& file : files) {
            ProfileName->addItem(ProfileNameOfFile(file.fileName()));
            TProfile profile;
            try {
                profile.LoadFromFile(file.filePath());
            } catch (const std::exception& error) {
                ShowError("Profile " + file.fileName() + ": " + QString::fromUtf8(error.what()));
            }
            Profiles.push_back(profile);
        }
    }
    SelectProfileName(Settings().Read("Main", "Profile", current).toString());
}

void TAcqForm::SelectProfileName(const QString& Name) {
    const QSignalBlocker quiet(ProfileName);
    ProfileName->setCurrentIndex(ProfileName->findText(Name));
}

bool TAcqForm::LoadNamedProfile() {
    const QString name = ProfileName->currentText().trimmed();
    const QString file = ProfileFileName(name);
    if (name.isEmpty() || !QFile::exists(file)) return false;
    TProfile profile;
    try {
        profile.LoadFromFile(file);
    } catch (const std::exception& error) {
        MessageDlg(QString::fromUtf8(error.what()), TMsgDlgType::mtError, mbOK);
        return false;
    }
    ApplyProfile(profile);
    return true;
}

void TAcqForm::ProfileNameChange() {
    if (LoadNamedProfile()) Settings().Write("Main", "Profile", ProfileName->currentText());
}

void TAcqForm::ReloadBtnClick() { LoadNamedProfile(); }

TProfile TAcqForm::CaptureProfile() const {
    TProfile p;
    p.Profile = ProfileName->currentText();
    p.PlateWidth = PlateWidth->value();
    p.PlateHeight = PlateHeight->value();
    p.Radius = Radius->value();
    p.RoundPlate = RoundPlate->isChecked();
    p.AutoExposure = AutoExposureBox->isChecked();
    p.MagicNumber = MagicNumberEdit->value();
    p.MaxColonyNumber = ColonyLimit->value();
    p.DynamicRange = DynamicRange->currentIndex();
    p.HDRExposure = HDRExposure->text();
    p.HDRDecades = HDRDecades->text();
    p.Goodness = Goodness->value();
    p.ThicknessName = ThicknessName->currentIndex();
    p.AgarThickness = agarthickness->text();
    p.ThiknessCompensation = ThiknessCompensation->isChecked();
    p.LensDistance = lensdistance->text();
    p.MaxDiameter = Maxdiameter->text();
    p.MinDiameter = MinDiameter->text();
    p.Roundness = Roundness->text();
    p.Threshold = Threshold->value();
    p.Filter = Filter->isChecked();
    p.FilterHalfWidth = FilterWidth->value();
    p.Rank = Rank->value();
    p.RankAveraging = RankAveraging->isChecked();
    p.FindingCenterTresholdLow = CenterThresholdLowscroll->value();
    p.FindingCenterTresholdHigh = CenterThresholdHighScroll->value();
    p.MaxSteps = MaxSteps->value();
    return p;
}

void TAcqForm::ApplyProfile(const TProfile& P) {
    SelectProfileName(P.Profile);
    if (SetQuietly(PlateWidth, P.PlateWidth)) PlateWidthChange();
    if (SetQuietly(PlateHeight, P.PlateHeight)) PlateHeightChange();
    if (SetQuietly(Radius, P.Radius)) RadiusChange();
    if (SetQuietly(RoundPlate, P.RoundPlate)) RoundPlateClick();
    if (SetQuietly(AutoExposureBox, P.AutoExposure)) AutoExposureBoxClick();
    if (SetQuietly(MagicNumberEdit, P.MagicNumber)) MagicNumberEditChange();
    if (SetQuietly(ColonyLimit, P.MaxColonyNumber)) ColonyLimitChange();
    if (SetItemQuietly(DynamicRange, P.DynamicRange)) DynamicRangeClick();
    if (SetQuietly(HDRExposure, P.HDRExposure)) HDRExposureChange();
    if (SetQuietly(HDRDecades, P.HDRDecades)) HDRDecadesChange();
    if (SetQuietly(Goodness, P.Goodness)) GoodnessChange();
    if (SetItemQuietly(ThicknessName, P.ThicknessName)) ThicknessNameChange();
    if (SetQuietly(agarthickness, P.AgarThickness)) agarthicknessChange();
    if (SetQuietly(lensdistance, P.LensDistance)) lensdistanceChange();
    if (SetQuietly(ThiknessCompensation, P.ThiknessCompensation)) ThiknessCompensationClick();
    if (SetQuietly(Maxdiameter, P.MaxDiameter)) MaxdiameterChange();
    if (SetQuietly(MinDiameter, P.MinDiameter)) MinDiameterChange();
    if (SetQuietly(Roundness, P.Roundness)) RoundnessChange();
    if (SetQuietly(Threshold, P.Threshold)) ThresholdChange();
    if (SetQuietly(FilterWidth, P.FilterHalfWidth)) FilterWidthChange();
    if (SetQuietly(Filter, P.Filter)) FilterMouseUp();
    SetQuietly(Rank, P.Rank);
    if (SetQuietly(RankAveraging, P.RankAveraging)) RankAveragingClick();
    if (SetQuietly(CenterThresholdLowscroll, P.FindingCenterTresholdLow)) CenterThresholdLowscrollChange();
    if (SetQuietly(CenterThresholdHighScroll, P.FindingCenterTresholdHigh)) CenterThresholdHighScrollChange();
    if (SetQuietly(MaxSteps, P.MaxSteps)) MaxStepsChange();
}

void TAcqForm::SaveProfileBtnClick() {
    const QString name = ProfileName->currentText().trimmed();
    CaptureProfile().SaveToFile(ProfileFileName(name));
    Settings().Write("Main", "Profile", name);
    ListProfiles();
}

void TAcqForm::DelProfileBtnClick() {
    const QString name = ProfileName->currentText().trimmed();
    if (name.isEmpty()) return;
    QFile::remove(ProfileFileName(name));
    ListProfiles();
}

}  // namespace zentrel
