// Agar thickness compensation: the plate camera's scale is calibrated on a
// paper target on the stage, while a plate's agar surface lies nearer to the
// lens by the agar's thickness. The working scale Dot_Per_MM is the
// calibrated one x (L + A) / L, L the distance from agar to lens and A the
// thickness; named thicknesses are kept in [Thickness] as Name<i>, Value<i>.
// An edit of L or A switches the compensation off (red box) until the
// operator checks the box again.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <cmath>

#include "analysis/plates/Plate.h"
#include "app/instrument/AcqForm.h"
#include "app/instrument/AcqNumbers.h"
#include "devices/instrument/Device.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

namespace zentrel {

namespace {

const QString ThicknessSection = QStringLiteral("Thickness");

// Changes only the colour; the callers set the check mark themselves.
void MarkCompensation(QCheckBox* box, bool inForce) {
    box->setStyleSheet(inForce ? QString() : QStringLiteral("QCheckBox { background: red }"));
}

// The values of [Thickness] in file order.
QStringList ThicknessValues(const TIniFile& file) {
    // Callers read the result as pairs, names at even places and values at odd ones, so each
    // Name<i> must stand directly before its Value<i> in the file.
    QStringList values;
    for (const QString& key : file.ReadSection(ThicknessSection))
        values << file.ReadString(ThicknessSection, key, QString());
    return values;
}

double Length(const TPointDouble& p) { return std::hypot(p.X, p.Y); }

}  // namespace

// Starts from the calibrated scale each time, so repeated calls do not pile up the correction.
// With L = 200, A = 5 and 10 calibrated dots per mm, f is 200 / 205 and the scale becomes 10.25. A
// text that is not a number unchecks the box and leaves the calibrated scale.
void TAcqForm::DPMChanged() {
    TDevice& d = *Instrument;
    d.Dot_Per_MM = d.DotPerMMCal;
    if (ThiknessCompensation->isChecked()) {
        try {
            MarkCompensation(ThiknessCompensation, true);
            const double L = acq::TextToDouble(lensdistance->text());
            const double f = L / (L + acq::TextToDouble(agarthickness->text()));
            // L = 0 makes f 0, or NaN when A is 0 too; in both cases the calibrated scale stays.
            if (f != 0 && !std::isnan(f)) d.Dot_Per_MM = d.DotPerMMCal / f;
        } catch (const EConvertError&) {
            const QSignalBlocker quiet(ThiknessCompensation);
            ThiknessCompensation->setChecked(false);
            MarkCompensation(ThiknessCompensation, false);
        }
    }
    // The plate keeps its own copy of the scale, so it is updated before the redraw.
    if (d.Plate) {
        d.Plate->DPM = d.Dot_Per_MM;
        DrawPlate();
    }
}

void TAcqForm::ThiknessCompensationClick() { Instrument->SetDPM(); }

void TAcqForm::agarthicknessChange() {
    // With the signals blocked, unchecking the box here runs no handler connected to it.
    const QSignalBlocker quiet(ThiknessCompensation);
    ThiknessCompensation->setChecked(false);
    MarkCompensation(ThiknessCompensation, false);
}

void TAcqForm::lensdistanceChange() {
    agarthicknessChange();
    Settings().Store("Main", "LensAgarDistance");
}

// Works the thickness out from how much farther from the centre the spots appear in the image than
// the stage says. S1 / S2 is the least-squares factor k in rImage = k x rStage, and as k is (L +
// A) / L, A is L x (k - 1). One spot with rImage 410 and rStage 400 gives k = 1.025, and with L =
// 200 a thickness of 5.
void TAcqForm::CalcAgarThiknessClick() {
    TDevice& d = *Instrument;
    TGizmo* stage = d.Gear();
    if (!stage || !d.Plate || !d.Plate->SpotList) return;
    const TSpotList& spots = *d.Plate->SpotList;
    double S1 = 0, S2 = 0;
    for (int i = 0; i < spots.Count(); ++i) {
        const TPointList& spot = spots[i];
        if (!spot.Ok || spot.SampleIndex < 0) continue;
        const double rImage = Length(spots.Centered(spot.MassCenter()));
        // The calibrated scale is used and not Dot_Per_MM, which may already hold a compensation
        // and would hide part of the factor sought. Comparing distances from the centre makes any
        // rotation between the two axes irrelevant.
        const double rStage = Length(stage->StageToLaser({spot.StageX, spot.StageY})) * d.DotPerMMCal;
        S1 += rImage * rStage;
        S2 += rStage * rStage;
    }
    // No usable spot, or all of them at the stage's centre: there is no factor, and the thickness
    // text stays.
    if (S2 == 0) return;
    try {
        const double L = acq::TextToDouble(lensdistance->text());
        agarthickness->setText(FloatToText(L * (S1 / S2 - 1)));
    } catch (const EConvertError& error) {
        ShowMessage(QStringLiteral("Agar Thikness: ") + error.Message());
    }
}

void TAcqForm::LoadThicknessList() {
    const QStringList values = ConfigFile ? ThicknessValues(*ConfigFile) : QStringList();
    // Clearing and refilling the box would otherwise emit its change signals.
    const QSignalBlocker quiet(ThicknessName);
    ThicknessName->clear();
    for (int i = 0; i < values.size(); i += 2) ThicknessName->addItem(values[i]);
    ThicknessName->setCurrentIndex(Settings().Read("Main", "ThicknessItem").toInt());
}

void TAcqForm::ThicknessNameChange() {
    // The place in the list is also the number i of Value<i>, so the file's numbering must run
    // from 0 without gaps, in list order. A typed name not in the list gives -1 and changes
    // nothing.
    const int a = ThicknessName->findText(ThicknessName->currentText());
    if (a < 0 || !ConfigFile) return;
    agarthickness->setText(ConfigFile->ReadString(ThicknessSection, QStringLiteral("Value%1").arg(a),
                                                  agarthickness->text()));
    // Comes after the new text is set, as the scale is worked out from that text.
    ThiknessCompensationClick();
    Settings().Write("Main", "ThicknessItem", ThicknessName->currentIndex());
}

void TAcqForm::SaveThicknessClick() {
    const QString name = ThicknessName->currentText().trimmed();
    if (name.isEmpty()) {
        ShowMessage(QStringLiteral("You Name It!"));
        return;
    }
    if (!ConfigFile) return;
    // A known name has its value overwritten; a new one goes to the end, so with three entries it
    // becomes Name3 and Value3.
    int a = ThicknessName->findText(name);
    if (a < 0) {
        ThicknessName->addItem(name);
        a = ThicknessName->count() - 1;
    }
    ConfigFile->Batch([&] {
        ConfigFile->WriteString(ThicknessSection, QStringLiteral("Name%1").arg(a), name);
        ConfigFile->WriteString(ThicknessSection, QStringLiteral("Value%1").arg(a), agarthickness->text());
    });
}

void TAcqForm::DeleteThicknessClick() {
    const QString name = ThicknessName->currentText().trimmed();
    if (name.isEmpty()) {
        ShowMessage(QStringLiteral("Select one!"));
        return;
    }
    const int a = ThicknessName->findText(name);
    if (a < 0 || !ConfigFile) return;
    ThicknessName->setEditText(QString());
    ConfigFile->Batch([&] {
        ConfigFile->DeleteKey(ThicknessSection, QStringLiteral("Name%1").arg(a));
        ConfigFile->DeleteKey(ThicknessSection, QStringLiteral("Value%1").arg(a));
        // The remaining pairs are read before the section is erased, then written back numbered
        // from 0. After Name1 is deleted, the former Name2 becomes Name1, which keeps list places
        // and key numbers equal.
        const QStringList values = ThicknessValues(*ConfigFile);
        ConfigFile->EraseSection(ThicknessSection);
        for (int i = 0; i + 1 < values.size(); i += 2) {
            ConfigFile->WriteString(ThicknessSection, QStringLiteral("Name%1").arg(i / 2), values[i]);
            ConfigFile->WriteString(ThicknessSection, QStringLiteral("Value%1").arg(i / 2), values[i + 1]);
        }
    });
    LoadThicknessList();
}

}  // namespace zentrel
