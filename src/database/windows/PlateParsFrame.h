#pragma once
// TPlateParFrame: the plate metadata of one plate-hotel bay (user, lab,
// media, source, catalog number, device id and the colony the plate was
// started from). It is stored in the hotel's settings, copied from bay to
// bay, and fills the plate taken out of its bay. Its lists are filled from
// MainDB each time it is shown. TPlateParameters is the borderless
// stay-on-top window that holds one frame next to its bay.
//
// CaptureWindow copies a window's picture into an image. Main thread only.

#include <QDialog>
#include <QWidget>
#include <optional>

#include "database/connection/MysqlCustom.h"
#include "platform/Messages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zentrel {

class TIniFile;
class TPlate;

// The lists a plate-parameter frame offers, as MainDB holds them.
struct TPlateParLists {
    TListItems Users, Labs, Media, Sources, CatalogNumbers, Organisms;
};
// Reads them from MainDB, which must be connected.
TPlateParLists ReadPlateParLists();

class TPlateParFrame : public QWidget {
public:
    explicit TPlateParFrame(QWidget* parent = nullptr);

    // Each reads its box trimmed; writing trims and puts it into the box
    // (CatalogNumber selects the entry of that name, ignoring case).
    QString Lab() const;
    QString UserName() const;
    QString DeviceID() const;
    QString CatalogNumber() const;
    QString Media() const;
    QString Source() const;
    void SetLab(const QString& value);
    void SetUserName(const QString& value);
    void SetDeviceID(const QString& value);
    void SetCatalogNumber(const QString& value);
    void SetMedia(const QString& value);
    void SetSource(const QString& value);

    void SaveToINI(TIniFile& f, const QString& section) const;
    void LoadFromINI(const TIniFile& f, const QString& section);
    void CopyFrom(const TPlateParFrame& PlateFrame);
    // 0 ok, 2 bad device id (0 stored), 3 no user name; the other fields
    // are copied whatever the result.
    int FormToPlate(TPlate& Plate) const;
    void PlateToForm(const TPlate& Plate);
    // Fills the user, lab, media, source and catalog-number lists, from
    // MainDB or from lists read once for many frames.
    void UpdateLists();
    void UpdateLists(const TPlateParLists& Lists);
    void UpdateCatalogNumbers();
    void CatalogNumberBoxChange();
    void NewButtonClick();
    void EditButtonClick();

    QComboBox* UserBox = nullptr;
    QComboBox* LabBox = nullptr;
    QComboBox* MediaBox = nullptr;
    QComboBox* SourceBox = nullptr;
    QComboBox* CatalogNumberBox = nullptr;
    QLineEdit* DeviceIDBox = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* EditButton = nullptr;
    QLabel* Helper = nullptr;
    QLabel* originated1 = nullptr;
    QLabel* originated2 = nullptr;
    int colonyid = 0;
    TListItems OrganismHelper;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AfterCatalogEdit(const std::optional<QString>& name);
};

class TPlateParameters : public QDialog {
public:
    explicit TPlateParameters(QWidget* parent = nullptr);

    HWND Handle() const;
    void WMRollDown();

    TPlateParFrame* PlateParFrame = nullptr;
    QCheckBox* ChangeAll = nullptr;
    QPushButton* CloseBtn = nullptr;
    int Heightusedtobe = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TMessageWindow* FWindow = nullptr;
    QList<QWidget*> FNormalized;
};

// The window's picture in Bitmap; False (Bitmap unchanged) for a handle
// that names no window.
bool CaptureWindow(HWND Wnd, QImage& Bitmap);

}  // namespace zentrel
