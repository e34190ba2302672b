/*
 * Writes the output of a test series: whole files, BMP images, CR LF text tables and an FCS file,
 * with the formatters for their names and lines. File access runs inside NamingFile, so a stream
 * error leaves with the file's name in its text, while the formatters only build text. Images pass
 * through memory to WriteWholeFile, TTextLines keeps its file open between lines, and
 * WriteStackFcs hands the correlation rows to TFCSWrite.
 */
#include "app/testseries/TestSeriesFiles.h"

#include <QDir>
#include <QFileInfo>

#include "analysis/plates/BmpStreams.h"
#include "app/testseries/StackCorrelation.h"
#include "chart/windows/ChartCsv.h"
#include "core/services/DefaultIniFile.h"
#include "core/streams/Streams.h"
#include "fcs/FcsWrite.h"
#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

// Runs Body; a stream error that does not name the file yet is raised again
// with the file's name in front of its cause.
template <class F>
void NamingFile(const QString& FileName, F&& Body) {
    try {
        Body();
    } catch (const EStreamError& e) {
        const QString name = QDir::toNativeSeparators(FileName);
        // Rethrowing keeps the original exception type; an error that gets the name added becomes
        // an EWriteError. The name is compared in its native form, the same form the new message
        // uses.
        if (e.Message().contains(name)) throw;
        throw EWriteError(QStringLiteral("Cannot write \"%1\". %2").arg(name, e.Message()));
    }
}

}  // namespace

QString TestSeriesFolder() {
    const QString folder = AppDataPath() + QStringLiteral("test-series/");
    // mkpath also succeeds for a folder that already exists, so this can be called before every
    // file.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw EFCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(QDir::toNativeSeparators(folder)));
    return folder;
}

// 1500000 becomes "000001500000". The equal width makes names sort by time; 12 is a minimum, so
// longer numbers are not cut.
QString StackStamp(int64_t Micros) { return QStringLiteral("%1").arg(qlonglong(Micros), 12, 10, QLatin1Char('0')); }

void WriteWholeFile(const QString& FileName, const QByteArray& Bytes) {
    NamingFile(FileName, [&] {
        TFileStream file(FileName, TFileMode::fmCreate);
        file.WriteBuffer(Bytes.constData(), Bytes.size());
    });
}

void SaveGreyBitmap(const QString& FileName, const QImage& Bitmap) {
    // Encoded in memory first, so a failure while encoding leaves an existing file untouched.
    TMemoryStream bytes;
    WriteBmpImage(bytes, Bitmap);
    WriteWholeFile(FileName, bytes.Bytes());
}

TTextLines::TTextLines(const QString& FileName) : FFileName(FileName) {
    NamingFile(FileName, [&] { FFile = std::make_unique<TFileStream>(FileName, TFileMode::fmCreate); });
}

// Defined here because the header only declares TFileStream, and unique_ptr needs the full type to
// delete it.
TTextLines::~TTextLines() = default;

void TTextLines::WriteLine(const QByteArray& Line) {
    NamingFile(FFileName, [&] {
        const QByteArray bytes = Line + "\r\n";
        FFile->WriteBuffer(bytes.constData(), bytes.size());
    });
}

QByteArray MagicNumbersHeader(const QStringList& Measures) {
    QByteArray header;
    // The leading comma leaves the exposure column untitled: measures A and B give ",A,B", in line
    // with "exposure,a,b" from MagicNumbersLine.
    for (const QString& name : Measures) header += ',' + ToAnsi(name);
    return header;
}

QByteArray MagicNumbersLine(double Exposure, const std::vector<int>& Values) {
    QByteArray line = RealText(Exposure);
    for (int value : Values) line += ',' + RealText(value);
    return line;
}

QByteArray RealList(const std::vector<double>& Values) {
    QByteArrayList texts;
    for (double value : Values) texts.append(RealText(value));
    return texts.join(',');
}

void WriteStackFcs(const QString& FileName, const TStackCorrelation& Stack) {
    NamingFile(FileName, [&] {
        TFCSWrite writer(FileName, QStringLiteral("3.2"));
        TText& text = *writer.Text;
        const QString lags = QString::number(StackFcsLags);
        text.SetValue(QStringLiteral("$DATATYPE"), QStringLiteral("F"));
        text.SetValue(QStringLiteral("$PAR"), lags);
        text.SetValue(QStringLiteral("$MODE"), QStringLiteral("L"));
        text.SetValue(QStringLiteral("$BYTEORD"), QStringLiteral("1,2,3,4"));
        text.SetValue(QStringLiteral("$TOT"), QStringLiteral("0"));
        text.SetValue(QStringLiteral("$NEXTDATA"), QStringLiteral("0"));
        // Parameters count from 1 but lags from 0, so $P1N is CF0 and $P65N is CF64.
        for (int n = 1; n <= StackFcsLags; ++n) {
            const QString p = QStringLiteral("$P%1").arg(n);
            text.SetValue(p + 'B', QStringLiteral("32"));
            text.SetValue(p + 'R', QStringLiteral("255"));
            text.SetValue(p + 'E', QStringLiteral("0,0"));
            text.SetValue(p + 'N', QStringLiteral("CF%1").arg(n - 1));
        }
        writer.BeginData();
        // One buffer serves all events; each pass overwrites all of its values.
        TSingleVector event(StackFcsLags);
        for (int64_t i = 0; i < Stack.KeptCount(); ++i) {
            // Rows lie end to end: the kept pixel at index 2 has its values at 130 to 194.
            const auto first = Stack.KeptLags.begin() + ptrdiff_t(i * StackFcsLags);
            std::copy(first, first + StackFcsLags, event.begin());
            writer.WriteData(event);
        }
        writer.EndData(0);
    });
}

}  // namespace zentrel
