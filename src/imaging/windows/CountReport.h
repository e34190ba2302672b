#pragma once
// The count report of the colony counter (modeless): plate name, date and
// count above the counter's marked picture, composed into one bitmap that
// goes to the clipboard when the report opens and after every edit the
// operator makes to one of the three texts. Main thread only.

#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;

namespace zentrel {

// The two text lines of the report.
QString CountReportLine1(const QString& PlateName);
QString CountReportLine2(const QString& Date, const QString& Count);

class TCountForm : public QDialog {
public:
    explicit TCountForm(QWidget* parent = nullptr);

    // Shows Im with the three texts, composes the report and shows the window.
    void Execute(const QImage& Im, const QString& PlateName, const QString& Date, const QString& Count);
    // The report bitmap of the current texts and picture, also put on the clipboard.
    QImage Compose();

    QLineEdit* PlateEdit;
    QLineEdit* DateEdit;
    QLineEdit* CountEdit;
    QLabel* Image;

private:
    QImage FPicture;
};

// The program-wide window, made after the hidden main window and freed after
// the message loop; CountForm() raises EAssertionFailed outside that time.
void CreateCountForm();
void FreeCountForm();
TCountForm& CountForm();

}  // namespace zentrel
