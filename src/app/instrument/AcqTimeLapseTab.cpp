/*
 * Builds the "Time Lapse" group box and leaves pointers to its controls in the tab's fields, which
 * stay null until BuildTimeLapseTab has run. DateAndTime makes the paired pickers, and the
 * builders from AcqWidgets make the rest under their object names. Qt parents own the controls, so
 * the fields must not be deleted by hand. No signal is connected here.
 */
#include "app/instrument/AcqTimeLapseTab.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTimeEdit>

#include "app/instrument/AcqWidgets.h"

namespace zentrel {

using namespace acq;

namespace {

// A date picker and a time picker side by side.
template <class TDate, class TTime>
QWidget* DateAndTime(QWidget* parent, TDate*& Date, const char* DateName, TTime*& Time, const char* TimeName) {
    auto* pair = new QWidget(parent);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    // Date and Time are references to the caller's pointers, so the tab's fields are filled here,
    // while the returned widget is only the holder that goes into the form row.
    Date = Named(new TDate(pair), DateName);
    Date->setCalendarPopup(true);
    Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Time = Named(new TTime(pair), TimeName);
    Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    row->addWidget(Date, 1);
    row->addWidget(Time, 1);
    return pair;
}

}  // namespace

void TAcqTimeLapseTab::BuildTimeLapseTab(QWidget* page) {
    auto* group = Named(new QGroupBox(QObject::tr("Time Lapse"), page), "TimeLapse");
    auto* f = FormOf(group);
    // "&&" shows as one ampersand.
    f->addRow(QObject::tr("First run Date&&Time"), DateAndTime(group, StartDate, "StartDate", StartTime, "StartTime"));
    f->addRow(QObject::tr("End Date&&Time"), DateAndTime(group, StopDate, "StopDate", StopTime, "StopTime"));
    lapsetime = Row(f, QObject::tr("Interval (MIN)"), Spin(group, "lapsetime", 1, 999999, 10));
    TestSave = Check(group, "TestSave", QObject::tr("Save Plate"));
    SaveColonies = Check(group, "SaveColonies", QObject::tr("Save Colonies"));
    f->addRow(TestSave);
    f->addRow(SaveColonies);
    TestStartBtn = Button(group, "TestStartBtn", QObject::tr("Start"));
    TestStopBtn = Button(group, "TestStopBtn", QObject::tr("Stop"));
    // Start and Stop share one row, and only Start is visible at first.
    TestStopBtn->hide();
    auto* run = new QHBoxLayout;
    run->addWidget(TestStartBtn);
    run->addWidget(TestStopBtn);
    f->addRow(run);
    TestCountText = Row(f, QObject::tr("Count"), Named(new QLabel(QStringLiteral("0"), group), "TestCountText"));
    ElapsedTime = Row(f, QObject::tr("Elapsed"), Named(new QLabel(QStringLiteral("0"), group), "ElapsedTime"));
    Panodir = Row(f, QObject::tr("Panorama Folder"), Named(new QLabel(group), "Panodir"));
    Panodir->setWordWrap(true);
    SetDefaultPlateInfoBtn = Button(group, "SetDefaultPlateInfoBtn", QObject::tr("Set Default Plate Info"));
    f->addRow(SetDefaultPlateInfoBtn);
    // The cast is unchecked: the page must already carry a QFormLayout, such as the one FormOf
    // installs, before this is called.
    static_cast<QFormLayout*>(page->layout())->addRow(group);
}

}  // namespace zentrel
