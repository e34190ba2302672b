#pragma once
// The files of the laser camera's test series: the per-user folder they go
// to, the exposure sweep's table "MagicNumbers.csv", the image stack's
// bitmaps (named by the frame's time in microseconds as 12 digits), its
// mean correlation per lag "CF.csv" and its FCS file "CF.fcs".
//
// Every failure raises a stream error whose text names the file (or the
// folder), so the operator sees which one could not be written.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace zentrel {

class TFileStream;
struct TStackCorrelation;

// AppDataPath() + "test-series/", made when missing. Each user has a folder
// of their own, so nobody else can plant files or links under its fixed
// names. Raises EFCreateError naming the folder when it cannot be made (its
// name taken by a file, no rights).
QString TestSeriesFolder();

// The microseconds as 12 decimal digits, left-padded with "0".
QString StackStamp(int64_t Micros);

// Creates (or replaces) the file and writes Bytes into it.
void WriteWholeFile(const QString& FileName, const QByteArray& Bytes);

// An 8-bit grey image as an 8-bit BMP file with a grey palette.
void SaveGreyBitmap(const QString& FileName, const QImage& Bitmap);

// A text file written line by line, each line ended with CR LF; the file is
// created (or replaced) by the constructor.
class TTextLines {
public:
    explicit TTextLines(const QString& FileName);
    ~TTextLines();
    TTextLines(const TTextLines&) = delete;
    TTextLines& operator=(const TTextLines&) = delete;
    void WriteLine(const QByteArray& Line);

private:
    QString FFileName;
    std::unique_ptr<TFileStream> FFile;
};

// The sweep table's header: "," + each measure's name.
QByteArray MagicNumbersHeader(const QStringList& Measures);
// One sweep line: the exposure, then "," + each measure's value, every
// number in the runtime's real form (RealText).
QByteArray MagicNumbersLine(double Exposure, const std::vector<int>& Values);
// The values in the runtime's real form, separated by ",".
QByteArray RealList(const std::vector<double>& Values);

// The FCS 3.2 file of the stack: one event of StackFcsLags single values
// (CF0 .. CF64) per kept pixel, in pixel order.
void WriteStackFcs(const QString& FileName, const TStackCorrelation& Stack);

}  // namespace zentrel
