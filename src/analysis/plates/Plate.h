#pragma once
// TPlate: one Petri-dish plate: its descriptive data, the plate image with
// its scale, the colony-detection parameters, the spots found on the image
// and the colony samples, which it owns.
//
// Three coordinate systems meet here: image pixels (column x to the right,
// row y downwards), screen pixels (PlateImageRect is where a window shows
// the image) and plate millimetres (origin at the image centre
// ((width - 1)/2, (height - 1)/2), X to the right, Y upwards, DPM pixels per
// millimetre). Every transform needs the plate image; without one the
// transforms answer 0, ColonyRect an empty rectangle and ColonyImage a null
// image.
//
// The plate stream (PlateStream.cpp) is the plate file, the plate-folder
// file "Plate.db" and part of the instrument's state file; the writer
// always writes version 13, the reader takes versions 3 to 13. The content
// hash keys the plate in databases and plate lists.
//
// Spot detection on the plate image (FindColonies, FakeSamples) lives in
// PlateSpots.cpp; OkSpotPoints comes with the colony cache's interface.
//
// Threads: a plate is used on the main thread; the colony thread changes it
// only in calls synchronised with the main thread, and reads SpotList and
// the image at the start of a scan, while nothing else changes them.

#include "analysis/plates/DBList.h"
#include "analysis/plates/Sample.h"
#include "analysis/plates/SortSampleList.h"
#include "core/graphics/ColorTypes.h"
#include "imaging/cache/TrackedPlate.h"
#include "imaging/spots/CommonClasses.h"
#include "imaging/spots/PlateParametersRecord.h"
#include "platform/DateTime.h"
#include "platform/PointTypes.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zentrel {

using TOnGetNameOfClass = std::function<QString(int32_t)>;

class TPlate : public TDBList<TSample>, public TSampleOwner, public TTrackedPlate {
public:
    static constexpr int32_t StreamVersion = 13;
    static constexpr int32_t OldestStreamVersion = 3;

    // Selected and Saved true, CheckedOnlyHash false, an empty SpotList.
    TPlate();
    ~TPlate() override;

    // Life and contents.
    // Frees the samples and the image; AgarCompensation 0, HashBefore empty,
    // Saved true. Descriptive fields, Parameters, DPM and SpotList stay.
    void Clear();
    void ClearSampleList();
    TSample* GetSample(int i) const { return Items(i); }
    // Puts Sample at i (0 to Count - 1); the caller gets the sample that was
    // there, or Sample itself back when i is out of range.
    std::unique_ptr<TSample> SetSample(int i, std::unique_ptr<TSample> Sample);
    void DeleteAllExceptClass(int32_t ClassNumber);
    // Deletes sample n and puts Sample in its place; an n outside the list
    // (after the deletion) appends it.
    void Replace(int n, std::unique_ptr<TSample> Sample);
    void MoveToBackup();
    void MoveBack();
    const TDBList<TSample>* GetBackup() const { return Backup.get(); }
    void AssignPlateInfo(const TPlate& Plate);
    std::unique_ptr<TPlate> ClonNoSamples() const;
    // A full copy through the plate stream.
    std::unique_ptr<TPlate> Clon() const;
    bool IsImageColor() const;

    // Trimmed; "\" read as "/"; a "/" appended when not empty. A sample
    // whose folder differs and whose file exists in the new folder is linked
    // to that file and takes its image; a sample without such a file (the
    // samples of a "Plate.db", named N001 ...) keeps its name and image.
    const QString& Path() const { return fPath; }
    void SetPath(const QString& Value);
    TColor Color() const { return fColor; }
    void SetColor(TColor Value);

    // Selections by check and class.
    void SetClass(int32_t n);
    int ClassCount(int32_t n) const;
    bool Classified() const;
    int SelCount() const;
    int GetSelCountofClass(int32_t ClassNum) const;
    int CheckedIndex(int i) const;
    TSample* GetSelSample(int i) const { return GetSample(CheckedIndex(i)); }
    TSample* GetSelSampleofClass(int i, int32_t ClassNum) const;
    int RenumberChecked();
    int GetMinSelSampleDimention() const;
    std::vector<TPointF> SamplesPoints() const;
    bool HasHDR() const;
    // Exchanges every sample's image, score, check and fingerprint with its
    // HDR ones; the centres stay, so two swaps restore the plate.
    void SwapHDR();
    // Keeps the checked images (an accepted HDR image of an unchecked sample
    // taking the sample's place), deletes the rest, renumbers and renames.
    void Purge();
    std::unique_ptr<TSortSampleList> CreateSortedList(TSortOrder SortOrder, bool Desc);

    // Name texts.
    QString PlateNameWithIncubation() const;
    QString Time_PlateName_Incubation() const;
    QString ID_PlateName() const;
    QString DBName_ID_PlateName() const;

    // Image and screen coordinates (0 without an image).
    int XImageToScreen(int X) const;
    double XImageToScreen(double X) const;
    int YImageToScreen(int Y) const;
    double YImageToScreen(double Y) const;
    int XScreenToImage(int X) const;
    int YScreenToImage(int Y) const;
    TPoint ScreenToImage(int X, int Y) const;
    // Image and plate coordinates (0 without an image).
    double XImagetoPlate(double x) const;
    double YImagetoPlate(double y) const;
    double XPlatetoImage(double x) const;
    double YPlatetoImage(double y) const;
    int XPlateToScreen(double x) const;
    int YPlateToScreen(double y) const;
    // One millimetre around the plate point (left, top, right, bottom).
    QRect ColonyRect(double x, double y) const;
    // ColonyRect of the sample stretched into 512 x 512, in the image's format.
    QImage ColonyImage(const TSample& Sample) const;

    // Sample look-ups.
    TSample* FindSample(double x, double y) const;
    int FindClosest(double x, double y, double Eps) const;
    TSample* FindSampleByDBID(int32_t ID) const;
    TSample* FindSampleByID(int64_t ID, bool HDR) const;
    bool GetRadialDistribution(std::vector<double>& Radius, std::vector<double>& Intensity) const;

    // Hash and storage.
    QByteArray Hash() const override;
    void SaveToStream(TStream& Stream, bool CheckedOnly);
    // Versions 3 to 13; older, newer or damaged streams raise EReadError.
    void LoadFromStream(TStream& Stream);
    // Writes a temporary file beside the file and renames it when complete.
    void SaveToFile(const QString& FileName, bool CheckedOnly);
    void LoadFromFile(const QString& FileName);
    // "Plate.db" in the plate folder, when the folder exists.
    void SaveDB();

    // Export folders (PlateExport.cpp, PlateImport.cpp).
    // Writes the colony images, their tables, the colony lists, the plate's
    // data and image into the folder path (OneDir false) or only the colony
    // images, named after DBName_ID_PlateName, into the shared folder path.
    // Declining a question writes nothing; a file that cannot be written
    // raises its file error. Changes the plate: corners cut with CutCorners,
    // the checked samples renumbered with CheckedOnly, DPM 0 becoming 10.
    void ExportToDir(const QString& path, bool ApplyFilters, bool CheckedOnly, bool Colorify, int32_t Halfs,
                     bool binary, bool OneDir, bool CutCorners);
    // A plate from "Plate.db" in the folder (unless ignoreDB) or from the
    // colony PNGs written by ExportToDir; null for a missing folder or a
    // refused PNG ("Wrong File Format !" shown).
    static std::unique_ptr<TPlate> ImportFromDir(const QString& path, bool ignoreDB);
    // Appends a checked sample named after the file, with its image and
    // centre when the file exists; -1, appending nothing, for a PNG without
    // the "bDCM" text when Checkpng and for a file that holds no readable
    // picture.
    int Add(const QString& fname, bool Checkpng);
    using TDBList<TSample>::Add;

    // Spot detection on the plate image.
    void FindColonies(TSpotList& Spots) const;
    void FakeSamples(TSpotList& Spots);

    // TSampleOwner.
    int32_t SampleCount() const override { return Count(); }
    TSample& AppendSample(std::unique_ptr<TSample> sample) override { return Add(std::move(sample)); }
    // TTrackedPlate.
    const TSpotList& GetSpotList() const override { return *SpotList; }
    int32_t GetColonyLimit() const override { return ColonyLimit; }
    double GetDPM() const override { return DPM; }
    TDateTime GetDateTime() const override { return DateTime; }
    QString GetPlateName() const override { return PlateName; }
    std::optional<int32_t> GetBayNumber() const override { return Bay; }

    TSortOrder LastSortOrder = TSortOrder::soNone;
    bool LastSortDesc = false;
    int32_t ColonyLimit = 0;
    bool Selected = true;
    QString Barcode;
    QString PlateName;
    int32_t DeviceID = 0;
    int32_t RobotID = 0;
    int32_t CSR = 0;
    uint32_t CameraSerial = 0;
    QString UserName;
    TDateTime UpdateTime = 0.0;
    TDateTime DateTime = 0.0;
    TDateTime PlatingDateTime = 0.0;
    uint32_t IncubationTime = 0;  // minutes
    float Temperature = 0.0f;
    QString Media;
    QString Source;
    QString Host;
    QByteArray dbname;
    QString Lab;
    QString CatalogNumber;
    QString Experiment;
    double DPM = 0.0;  // plate-image pixels per millimetre; 0 when unknown
    double AgarCompensation = 0.0;
    QByteArray HashBefore;
    QImage Thumb;  // picture of the plate; only ClonNoSamples copies it
    int32_t Colonyid = 0;
    TOnGetNameOfClass OnGetNameOfClass;
    QImage Image;  // 8-bit grey or 24-bit colour; null when there is none
    QRect PlateImageRect;
    double PlateImageScale = 0.0;
    double Exposure = 0.0;
    TPlateParametersRecord Parameters;
    bool Saved = true;
    bool CheckedOnlyHash = false;
    std::unique_ptr<TSpotList> SpotList;
    // Number of the plate-hotel bay the plate was taken from.
    std::optional<int32_t> Bay;

private:
    void WriteTo(TStream& Stream, bool CheckedOnly) const;
    void ReadHead(TStream& Stream, int32_t Version);
    void ReadParameters(TStream& Stream, int32_t Version);
    void ReadSamples(TStream& Stream);
    void TakePlateNameFromPath();
    QByteArray StreamBytes(bool CheckedOnly);
    bool HasImage() const { return !Image.isNull() && Image.width() > 0 && Image.height() > 0; }

    TColor fColor = 0;
    QString fPath;
    std::unique_ptr<TDBList<TSample>> Backup;
};

}  // namespace zentrel
