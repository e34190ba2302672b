/*
 * Maps named settings to keys of the INI files and, where a row names one, to a control of the
 * window. One table gives each section and key its type, default, control and file; reads and
 * writes look up their row there first and convert the value to the row's type. Load carries a
 * value from the file to the control and Store carries it back, while Read and Write exchange
 * values with the caller. When the file fails, a read gives the fallback and a write is reported
 * instead of thrown. Batch wraps many such calls in one batch of the instrument file.
 */
#include "app/instrument/AcqSettings.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>

#include "core/services/DefaultIniFile.h"
#include "core/services/Syslogger.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

namespace zentrel {

namespace {

using T = TAcqKeyType;
using W = TAcqWritten;
// Left invalid on purpose, which is what Read tests for. Defaults such as 0, false or an empty
// QString are valid variants and are not mistaken for it.
const QVariant Present;  // the default is the target's present value

// A row holds the section, key, type, default, object name of the control or nullptr, when it is
// written, and the file if it is not the instrument's. The control name has to match the object
// name exactly, case included; otherwise findChild finds nothing and Load skips the setting
// without a word. The default has to suit the type, because it is converted: a text that is no
// number becomes 0.
std::vector<TAcqSetting> MakeTable() {
    return {
        // [Main] of the instrument file.
        {"Main", "LaserEclipseX", T::Float, 0.0, nullptr, W::Elsewhere},
        {"Main", "LaserEclipseY", T::Float, 0.0, nullptr, W::Elsewhere},
        {"Main", "RoundPlate", T::Bool, true, "RoundPlate", W::Elsewhere},
        {"Main", "Radius", T::Int, Present, "Radius", W::Elsewhere},
        {"Main", "PlateWidth", T::Int, Present, "PlateWidth", W::Elsewhere},
        {"Main", "PlateHeight", T::Int, Present, "PlateHeight", W::Elsewhere},
        {"Main", "PlateExposure", T::Int, Present, "PlateExposure", W::Elsewhere},
        {"Main", "DefaultPlateExposurePosition", T::Int, Present, nullptr, W::Elsewhere},
        {"Main", "LaserExposure", T::Int, Present, "LaserExposure", W::Elsewhere},
        {"Main", "DefaultLaserExposurePosition", T::Int, Present, nullptr, W::Elsewhere},
        {"Main", "MicroscopExposure", T::Int, Present, "MicroscopExposure", W::Elsewhere},
        {"Main", "Colorify", T::Bool, Present, "Colorify", W::Elsewhere},
        {"Main", "AgarThikness", T::String, QStringLiteral("0"), "agarthickness", W::Close},
        {"Main", "LensAgarDistance", T::String, QStringLiteral("100"), "lensdistance", W::Close},
        {"Main", "ThiknessCompensation", T::Bool, true, "ThiknessCompensation", W::Close},
        {"Main", "ThicknessItem", T::Int, -1, "ThicknessName", W::Elsewhere},
        {"Main", "Analyst", T::String, Present, "Analyst", W::Close},
        {"Main", "LaserCameraZoom", T::Int, 1, nullptr, W::Elsewhere},
        {"Main", "AutoExposure", T::Bool, Present, "AutoExposureBox", W::Elsewhere},
        {"Main", "AutoExposureAlg", T::Int, Present, "AutoExposureAlg", W::Elsewhere},
        {"Main", "AutoExpFraction", T::String, Present, "AutoexpFraction", W::Elsewhere},
        {"Main", "MagicNumber", T::Int, Present, "MagicNumberEdit", W::Destroy},
        {"Main", "LaserBeamDiameter", T::String, Present, "LaserBeamDiameter", W::Elsewhere},
        {"Main", "MotorPort", T::String, QString(), "MotorPortPicker", W::Elsewhere},
        {"Main", "RelayPort", T::String, QString(), "RelayPortPicker", W::Elsewhere},
        {"Main", "HeaterPort", T::String, QString(), "HeaterPortPicker", W::Elsewhere},
        {"Main", "MotorBaud", T::Int, 10, nullptr, W::Elsewhere},
        {"Main", "RelayBaud", T::Int, 13, nullptr, W::Elsewhere},
        {"Main", "BiomekPort", T::String, QString(), "BiomekPortPicker", W::Elsewhere},
        {"Main", "Biomek", T::Bool, false, "Biomek", W::Elsewhere},
        {"Main", "ColonyLimit", T::Int, Present, "ColonyLimit", W::Elsewhere},
        {"Main", "ExternalLaser", T::Bool, Present, "ExternalLaser", W::Elsewhere},
        {"Main", "DynamicRange", T::Int, 0, "DynamicRange", W::Close},
        {"Main", "HDRExposure", T::Float, 0.1, "HDRExposure", W::Close},
        {"Main", "HDRDecades", T::Float, 4.0, "HDRDecades", W::Close},
        {"Main", "ShortCalibration", T::Bool, Present, "ShortCalibrationChk", W::Destroy},
        {"Main", "UseLaserOffset", T::Bool, Present, "UseLaserOffset", W::Elsewhere},
        {"Main", "ShowPlot", T::Int, Present, "ShowPlot", W::Elsewhere},
        {"Main", "MapTo255Type", T::Int, 1, "Mapto255box", W::Elsewhere},
        {"Main", "ClearCytomatCache", T::Bool, Present, "ClearCytomatCache", W::Elsewhere},
        {"Main", "UseCache", T::Bool, Present, "UseCache", W::Elsewhere},
        {"Main", "Profile", T::String, Present, "ProfileName", W::Elsewhere},
        {"Main", "CameraApp", T::String, Present, "CameraApp", W::Elsewhere},
        {"Main", "CameraOutputDir", T::String, Present, "CameraOutputDir", W::Elsewhere},
        {"Main", "ExportTableDir", T::String, QString(), nullptr, W::Elsewhere},
        // [MainForm]: the window and its finding parameters.
        {"MainForm", "Left", T::Int, Present, nullptr, W::Close},
        {"MainForm", "Top", T::Int, Present, nullptr, W::Close},
        {"MainForm", "WindowState", T::Int, 0, nullptr, W::Close},
        {"MainForm", "Width", T::Int, Present, nullptr, W::Close},
        {"MainForm", "Height", T::Int, Present, nullptr, W::Close},
        {"MainForm", "TopPanelHeight", T::Int, Present, nullptr, W::Close},
        {"MainForm", "LivePlateWidth", T::Int, Present, nullptr, W::Close},
        {"MainForm", "pageindex", T::Int, 0, "PageControl1", W::Close},
        {"MainForm", "Threshold", T::Int, 75, "Threshold", W::Close},
        {"MainForm", "minDiameter", T::String, QStringLiteral("0.5"), "MinDiameter", W::Close},
        {"MainForm", "maxDiameter", T::String, QStringLiteral("5.0"), "Maxdiameter", W::Close},
        {"MainForm", "Roundness", T::String, QStringLiteral("0.5"), "Roundness", W::Close},
        {"MainForm", "CenterThresholdLow", T::Int, 64, "CenterThresholdLowscroll", W::Close},
        {"MainForm", "CenterThresholdHigh", T::Int, 255, "CenterThresholdHighScroll", W::Close},
        {"MainForm", "CenterThresholdCheck", T::Bool, true, "CenterThresholdCheck", W::Close},
        {"MainForm", "CenterThresholdMode", T::Int, Present, "CenteringMode", W::Close},
        {"MainForm", "MaxSteps", T::Int, 25, "MaxSteps", W::Close},
        // The stage, the filter, the positions and the microscope.
        {"Gizmo", "Speed", T::Float, Present, nullptr, W::Close},
        {"Gizmo", "YSpeed", T::Float, Present, nullptr, W::Close},
        {"Filter", "Width", T::Int, 20, "FilterWidth", W::Close},
        {"Filter", "Rank", T::Int, 0, "Rank", W::Close},
        {"Filter", "RankAveraging", T::Bool, true, "RankAveraging", W::Close},
        {"Filter", "FilterOn", T::Bool, true, "Filter", W::Close},
        {"Plate", "DPM", T::Float, Present, nullptr, W::Elsewhere},
        {"Plate", "PlatePositionX", T::Float, Present, nullptr, W::Elsewhere},
        {"Plate", "PlatePositionY", T::Float, Present, nullptr, W::Elsewhere},
        {"Plate", "WhiteShadingRed", T::Float, Present, nullptr, W::Elsewhere},
        {"Plate", "WhiteShadingGreen", T::Float, Present, nullptr, W::Elsewhere},
        {"Plate", "WhiteShadingBlue", T::Float, Present, nullptr, W::Elsewhere},
        {"Mini", "BB_PlatePositionX", T::Float, Present, nullptr, W::Elsewhere},
        {"Mini", "BB_PlatePositionY", T::Float, Present, nullptr, W::Elsewhere},
        {"Mini", "RotationCenterX", T::Float, 0.0, nullptr, W::Elsewhere},
        {"Mini", "RotationCenterY", T::Float, 0.0, nullptr, W::Elsewhere},
        {"Mini", "BB_LaserPositionX", T::Float, Present, nullptr, W::Elsewhere},
        {"Mini", "BB_LaserPositionY", T::Float, Present, nullptr, W::Elsewhere},
        {"Mini", "BB_Deviation", T::Float, 0.0, nullptr, W::Elsewhere},
        {"Mini", "RawMode", T::Bool, Present, nullptr, W::Elsewhere},
        {"Laser", "LaserPositionX", T::Float, Present, nullptr, W::Elsewhere},
        {"Laser", "LaserPositionY", T::Float, Present, nullptr, W::Elsewhere},
        {"Laser", "CenterOffsetInMMX", T::Float, 0.0, nullptr, W::Elsewhere},
        {"Laser", "CenterOffsetInMMY", T::Float, 0.0, nullptr, W::Elsewhere},
        {"Microscop", "MicroscopPositionX", T::Float, 0.0, nullptr, W::Elsewhere},
        {"Microscop", "MicroscopPositionY", T::Float, 0.0, nullptr, W::Elsewhere},
        {"Microscop", "MicroscopBox", T::Bool, Present, "MicroscopBox", W::Elsewhere},
        {"Microscop", "Panorama", T::Bool, Present, "Panorama", W::Elsewhere},
        {"VXM", "SpeedPrefix", T::String, Present, nullptr, W::Elsewhere},
        {"emails", "emails", T::String, Present, "emails", W::Elsewhere},
        // The main settings file.
        {"Main", "NoGizmoMode", T::Bool, false, "NoGizmo", W::Elsewhere, TAcqFile::Main},
        {"Cytomat", "Cytomat", T::Bool, false, "CytomatOn", W::Elsewhere, TAcqFile::Main},
        {"Gizmo", "PlateCameraID", T::String, QStringLiteral("0"), nullptr, W::Elsewhere, TAcqFile::Main},
        {"Gizmo", "LaserCameraID", T::String, QStringLiteral("0"), nullptr, W::Elsewhere, TAcqFile::Main},
    };
}

// The fallback is converted to the row's type as well; an invalid one becomes false, 0, 0.0 or an
// empty string.
QVariant ReadTyped(const TIniFile& file, const TAcqSetting& row, const QVariant& fallback) {
    switch (row.Type) {
    case T::Bool: return file.ReadBool(row.Section, row.Key, fallback.toBool());
    case T::Int: return file.ReadInteger(row.Section, row.Key, fallback.toInt());
    case T::Float: return file.ReadFloat(row.Section, row.Key, fallback.toDouble());
    case T::String: return file.ReadString(row.Section, row.Key, fallback.toString());
    }
    return fallback;
}

// The row decides the type, not the value: the text "12" given for an Int row is written as the
// number 12, and a text that is no number as 0.
void WriteTyped(TIniFile& file, const TAcqSetting& row, const QVariant& value) {
    switch (row.Type) {
    case T::Bool: file.WriteBool(row.Section, row.Key, value.toBool()); break;
    case T::Int: file.WriteInteger(row.Section, row.Key, value.toInt()); break;
    case T::Float: file.WriteFloat(row.Section, row.Key, value.toDouble()); break;
    case T::String: file.WriteString(row.Section, row.Key, value.toString()); break;
    }
}

}  // namespace

// Built on the first call and constant from then on, so references to its rows stay valid while
// the program runs.
const std::vector<TAcqSetting>& AcqSettingsTable() {
    static const std::vector<TAcqSetting> table = MakeTable();
    return table;
}

// Section and key are compared without regard to case and the first match wins, so a pair should
// stand in the table only once. An unlisted pair throws, so a misspelt name shows at the first
// call instead of quietly reading a default.
const TAcqSetting& AcqSetting(const QString& Section, const QString& Key) {
    for (const TAcqSetting& row : AcqSettingsTable())
        if (Section.compare(QLatin1String(row.Section), Qt::CaseInsensitive) == 0 &&
            Key.compare(QLatin1String(row.Key), Qt::CaseInsensitive) == 0)
            return row;
    throw EAssertionFailed(QString("No setting [%1] %2").arg(Section, Key));
}

// The class of the control decides the type of the result. A null pointer stays null through each
// cast and, like a control of another class, ends in an invalid variant.
QVariant ControlValue(const QWidget* control) {
    if (auto* c = qobject_cast<const QCheckBox*>(control)) return c->isChecked();
    if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
    if (auto* s = qobject_cast<const QSpinBox*>(control)) return s->value();
    if (auto* t = qobject_cast<const QAbstractSlider*>(control)) return t->value();
    // An editable box can hold a text that is not in its list, so its text is the value. Otherwise
    // it is the index, with -1 for no selection.
    if (auto* b = qobject_cast<const QComboBox*>(control)) return b->isEditable() ? QVariant(b->currentText())
                                                                                   : QVariant(b->currentIndex());
    if (auto* p = qobject_cast<const QTabWidget*>(control)) return p->currentIndex();
    return {};
}

// The counterpart of ControlValue; null or a control of another class is left alone. A value that
// differs from the present one makes the control emit its change signal, so handlers already
// connected run during loading too.
void SetControlValue(QWidget* control, const QVariant& value) {
    if (auto* c = qobject_cast<QCheckBox*>(control)) c->setChecked(value.toBool());
    else if (auto* e = qobject_cast<QLineEdit*>(control)) e->setText(value.toString());
    else if (auto* s = qobject_cast<QSpinBox*>(control)) s->setValue(value.toInt());
    else if (auto* t = qobject_cast<QAbstractSlider*>(control)) t->setValue(value.toInt());
    else if (auto* b = qobject_cast<QComboBox*>(control)) {
        // An index past the end selects nothing: with three items a saved 2 is kept and a saved 3
        // becomes -1.
        if (b->isEditable()) b->setCurrentText(value.toString());
        else b->setCurrentIndex(value.toInt() < b->count() ? value.toInt() : -1);
    } else if (auto* p = qobject_cast<QTabWidget*>(control)) {
        // Here a number out of range leaves the present page open, so a page is still shown.
        if (value.toInt() >= 0 && value.toInt() < p->count()) p->setCurrentIndex(value.toInt());
    }
}

TAcqSettings::TAcqSettings(QWidget* form, TIniFile* instrumentFile)
    : FForm(form), FInstrumentFile(instrumentFile) {}

// The whole tree below the form is searched at each call, so a control can be found as soon as it
// exists under the form. Until then the result is null, as for a row without a control.
QWidget* TAcqSettings::Control(const TAcqSetting& row) const {
    if (!row.Control) return nullptr;
    return FForm->findChild<QWidget*>(QLatin1String(row.Control));
}

TIniFile* TAcqSettings::File(const TAcqSetting& row) const {
    return row.File == TAcqFile::Main ? &MainIniFile() : FInstrumentFile;
}

// The fallback is chosen in this order: the table's default, the caller's Present, the control's
// present value. LaserCameraZoom falls back on 1 whatever the caller passes, while Analyst without
// a Present falls back on the text now in its field. The parameter hides the constant of the same
// name above.
QVariant TAcqSettings::Read(const QString& Section, const QString& Key, const QVariant& Present) const {
    const TAcqSetting& row = AcqSetting(Section, Key);
    QVariant fallback = row.Default;
    // With neither a Present nor a control the fallback stays invalid, so callers have to pass a
    // Present for rows such as the window's Left and Top.
    if (!fallback.isValid()) fallback = Present.isValid() ? Present : ControlValue(Control(row));
    const TIniFile* file = File(row);
    if (!file) return fallback;
    try {
        return ReadTyped(*file, row, fallback);
    } catch (const std::exception& error) {
        // One unreadable value is logged and replaced, so the settings after it can still be
        // loaded.
        LogIfStarted(QString("Settings [%1] %2: %3").arg(Section, Key, QString::fromUtf8(error.what())));
        return fallback;
    }
}

void TAcqSettings::Load(const QString& Section, const QString& Key) const {
    const TAcqSetting& row = AcqSetting(Section, Key);
    // For a row without a default of its own, a missing key sets the control to the value it
    // already has.
    if (QWidget* control = Control(row)) SetControlValue(control, Read(Section, Key));
}

// Does nothing without a file. The row's W column is not looked at here, so writing a setting at
// the right time is up to the caller.
void TAcqSettings::Write(const QString& Section, const QString& Key, const QVariant& Value) {
    const TAcqSetting& row = AcqSetting(Section, Key);
    TIniFile* file = File(row);
    if (!file) return;
    try {
        WriteTyped(*file, row, Value);
    } catch (const std::exception& error) {
        ReportWriteError(QString::fromUtf8(error.what()));
    }
}

// Only for rows with a control: without one the value is invalid, and false, 0 or an empty text
// would go into the file.
void TAcqSettings::Store(const QString& Section, const QString& Key) {
    Write(Section, Key, ControlValue(Control(AcqSetting(Section, Key))));
}

// The work is run directly when there is no instrument file, otherwise inside the file's batch, or
// after it when the batch failed before starting. Writes decides whether a failure of the file is
// shown to the user or only logged.
void TAcqSettings::Batch(const std::function<void()>& work, bool Writes) {
    if (!FInstrumentFile) {
        work();
        return;
    }
    // The work's own errors pass through; only the file's are handled here.
    bool ran = false;
    std::exception_ptr workError;
    try {
        FInstrumentFile->Batch([&] {
            // Tells a failure before the work from one after it; in the second case a repeat would
            // do everything twice.
            ran = true;
            try {
                work();
            } catch (...) {
                // Held back so that the file's batch sees a normal return and the catch below
                // cannot take this error for one of the file.
                workError = std::current_exception();
            }
        });
    } catch (const std::exception& error) {
        const QString cause = QString::fromUtf8(error.what());
        if (Writes) ReportWriteError(cause);
        else LogIfStarted(cause);
        // Without the batch each Read and Write still handles its own file errors, so the settings
        // fall back one by one.
        if (!ran) work();
    }
    // Thrown on only when the file's batch is over, with its original type.
    if (workError) std::rethrow_exception(workError);
}

void TAcqSettings::ReportWriteError(const QString& cause) {
    LogIfStarted(cause);
    if (FWriteErrorShown) return;
    // From now on this object only logs its write errors. The flag is set before the dialog opens,
    // so a write that fails while the dialog is open does not bring up a second one.
    FWriteErrorShown = true;
    MessageDlg(cause, TMsgDlgType::mtError, mbOK);
}

}  // namespace zentrel
