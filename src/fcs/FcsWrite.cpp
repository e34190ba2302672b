/*
 * Writes one FCS data set into a stream that must allow seeking back. Keywords are set first;
 * BeginData then places the events behind the TEXT with room to spare, WriteData appends them, and
 * EndData enters the total and the offsets and writes HEADER and TEXT in front, because these are
 * known only at the end. If the TEXT has outgrown its room, the events are moved first, which also
 * needs a readable stream. The matrix form of WriteData runs this whole sequence itself.
 */
#include "fcs/FcsWrite.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <bit>
#include <cmath>

#include "core/services/ErrorMessages.h"
#include "core/streams/BufferedFileStream.h"
#include "core/text/TextHelpers.h"
#include "fcs/FcsDateTime.h"

namespace zentrel {

namespace {

constexpr int64_t kTextStart = 256;

// Fills up to but not including end, and does nothing when the stream is already there or beyond.
void WriteSpacesTo(TStream& stream, int64_t end) {
    const int64_t count = end - stream.Position();
    if (count <= 0) return;
    QByteArray spaces(static_cast<qsizetype>(count), ' ');
    stream.WriteBuffer(spaces.constData(), spaces.size());
}

// The nearest whole number; ranges beyond 64-bit integers are written in
// full decimal digits instead of overflowing the conversion.
QString RoundedText(double value) {
    // Halves go to the even neighbour in the default rounding mode: 2.5 becomes "2".
    const double rounded = std::nearbyint(value);
    if (std::abs(rounded) < 0x1p62) return QString::number(static_cast<int64_t>(rounded));
    return QString::number(rounded, 'f', 0);
}

char FirstUpper(const QString& text) {
    QString trimmed = TrimText(text);
    return trimmed.isEmpty() ? 0 : static_cast<char>(trimmed[0].toUpper().toLatin1());
}

// Keywords that InheritText must not take over, because they describe the layout, the parameters
// or figures of the source's events. The numbered parameter keywords are among them; CopyPar
// brings back the chosen ones under new numbers.
bool IsWriterKeyword(const QString& key) {
    static const QStringList kOwn{
        "$BEGINDATA", "$ENDDATA",  "$BEGINANALYSIS", "$ENDANALYSIS", "$BEGINSTEXT", "$ENDSTEXT",
        "$NEXTDATA",  "$TOT",      "$PAR",           "$MODE",        "$BYTEORD",    "$DATATYPE",
        "$CSMODE",    "$CSVBITS",  "$SPILLOVER",     "SPILL",        "SPILLOVER",   "SPILOVER",
        "$COMP"};
    static const QRegularExpression kNumbered(QStringLiteral("^\\$(CSV\\d+FLAG|PKN?\\d+|DFC\\d+TO\\d+)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString prefix, suffix;
    return kOwn.contains(key, Qt::CaseInsensitive) || TText::ParKey(key, prefix, suffix) > 0 ||
           kNumbered.match(key).hasMatch();
}

// Keeps the largest value of each column, starting from 1024, so a column that peaks at 300 still
// gets 1024 and one that peaks at 5000 gets 5000. A row of another width starts the maxima afresh.
template <typename T>
void GrowRanges(std::vector<T>& maxima, const std::vector<T>& row) {
    if (maxima.size() != row.size()) maxima.assign(row.size(), T(1024));
    for (size_t i = 0; i < row.size(); ++i) maxima[i] = std::max(maxima[i], row[i]);
}

}  // namespace

// Pads to eight characters but does not cut a longer number, which would shift the fields behind
// it.
QByteArray OffsetField(int64_t value) {
    return QByteArray::number(static_cast<qlonglong>(value)).rightJustified(8, ' ');
}

void WriteFCSHeader(TStream& stream, const QString& version, int64_t textStart, int64_t textEnd,
                    int64_t dataStart, int64_t dataEnd, int64_t analysisStart, int64_t analysisEnd) {
    // An end that does not fit its field clears both offsets; TDataSet then goes by the TEXT
    // keywords.
    if (dataEnd > FcsLargestOffset) dataStart = dataEnd = 0;
    if (analysisEnd > FcsLargestOffset) analysisStart = analysisEnd = 0;
    // Cut or padded to exactly 10 characters; with six fields of 8 the header takes 58 bytes.
    QByteArray header = ("FCS" + version).toLatin1().leftJustified(10, ' ', true);
    for (int64_t field : {textStart, textEnd, dataStart, dataEnd, analysisStart, analysisEnd})
        header += OffsetField(field);
    stream.WriteBuffer(header.constData(), header.size());
}

TFCSWrite::TFCSWrite(const QString& filename, const QString&, TDateTime created)
    : Stream(new TBufferedFileStream(filename, TFileMode::fmCreate)), OwnStream(true),
      FileName(filename) {
    // Init creates Text, so it has to run before $FIL is set.
    Init(created);
    Text->SetFIL(QFileInfo(filename).fileName());
}

// The stream stays the caller's: OwnStream is not set here, so the destructor does not delete it.
// No $FIL is set either.
TFCSWrite::TFCSWrite(TStream& stream, const QString&, TDateTime created) : Stream(&stream) {
    Init(created);
}

TFCSWrite::~TFCSWrite() {
    if (OwnStream) delete Stream;
}

void TFCSWrite::Init(TDateTime created) {
    FCreated = created;
    Text = std::make_unique<TText>();
    Text->Delim = '/';
    Text->Utf8Text = true;  // FCS 3.1 and later: UTF-8 TEXT
    ResetText();
    Text->SetBEGINDATETIME(DateTimeToIso(created, 2));
}

// The offsets and $TOT are only placeholders, present so that they already belong to the TEXT when
// BeginData asks for its end; EndData enters the real data offsets and total.
void TFCSWrite::ResetText() {
    for (const char* key : {"$BEGINDATA", "$ENDDATA", "$BEGINANALYSIS", "$ENDANALYSIS",
                            "$BEGINSTEXT", "$ENDSTEXT", "$NEXTDATA"})
        Text->SetValue(QString::fromLatin1(key), QStringLiteral("0"));
    Text->SetMODE(QStringLiteral("L"));
    Text->SetBYTEORD(QStringLiteral("1,2,3,4"));
    Text->SetDATATYPE(QStringLiteral("F"));
    Text->SetValue(QStringLiteral("$PAR"), QStringLiteral("0"));
    Text->SetValue(QStringLiteral("$TOT"), QStringLiteral("0"));
}

void TFCSWrite::BeginData() {
    textstart = kTextStart;
    Count = 0;
    textstop = TextEnd();
    // Leaves 256 to 511 free bytes behind the TEXT for the digits that EndData adds. With textstop
    // 1000 the data starts at (3 + 2) * 256 = 1280, which leaves 279.
    datastart = (textstop / 256 + 2) * 256;
    Stream->SetPosition(datastart);
}

// Values go out in memory order, which on a little-endian machine is the "1,2,3,4" that ResetText
// declares. Count is not touched.
void TFCSWrite::WriteRaw(const void* data, int64_t size) { Stream->WriteBuffer(data, size); }

void TFCSWrite::WriteData(const TSingleVector& values) {
    WriteRaw(values.data(), static_cast<int64_t>(values.size() * sizeof(float)));
    ++Count;
}

void TFCSWrite::WriteData(const std::vector<uint32_t>& values) {
    WriteRaw(values.data(), static_cast<int64_t>(values.size() * sizeof(uint32_t)));
    ++Count;
}

void TFCSWrite::WriteData(const TDoubleVector& values) {
    WriteRaw(values.data(), static_cast<int64_t>(values.size() * sizeof(double)));
    ++Count;
}

// Counts a single value as an event, so a caller that writes events of several parameters this way
// has to pass their number to EndData.
void TFCSWrite::WriteData(float value) {
    WriteRaw(&value, sizeof value);
    ++Count;
}

void TFCSWrite::WriteData(const TSingleMatrix& data) {
    // Ranges and time scale are settled in a first pass, before BeginData measures the TEXT; set
    // later, they could use up the room left for it.
    for (const TSingleVector& row : data) GetRanges(row);
    SetRanges();
    LinearTime();
    BeginData();
    for (const TSingleVector& row : data) WriteData(row);
    EndData(0);
}

void TFCSWrite::EndData(int EventCount) {
    // Relies on the stream standing right behind the last event. The stop is inclusive, so without
    // events it is datastart - 1 and the length below comes to 0.
    datastop = Stream->Position() - 1;
    Text->SetValue(QStringLiteral("$TOT"), QString::number(EventCount != 0 ? EventCount : Count));
    Text->SetBEGINDATA(datastart);
    Text->SetENDDATA(datastop);
    // Measured again only now, since the digits of the total and the offsets are themselves part
    // of the TEXT.
    textstop = TextEnd();
    if (textstop >= datastart) MoveDataBehindText();
    WriteHeaderAndText();
}

// The TEXT grew into the events: the events move to the first 256-byte
// boundary behind the TEXT, whose offsets may grow the TEXT again.
void TFCSWrite::MoveDataBehindText() {
    const int64_t oldStart = datastart;
    const int64_t length = datastop - datastart + 1;
    // With textstop 1300 and datastart 1280 the data goes to 1536. The loop ends because each pass
    // gains far more room than the few digits the new offsets can add.
    while (textstop >= datastart) {
        datastart = (textstop / 256 + 1) * 256;
        datastop = datastart + length - 1;
        Text->SetBEGINDATA(datastart);
        Text->SetENDDATA(datastop);
        textstop = TextEnd();
    }
    std::vector<char> chunk(65536);
    // Works from the last chunk back to the first: the target lies higher and may overlap the
    // source, so copying forwards would overwrite events not yet read. For 100000 bytes the last
    // 65536 move first, then the first 34464.
    for (int64_t done = 0; done < length;) {
        const int64_t n = std::min<int64_t>(static_cast<int64_t>(chunk.size()), length - done);
        const int64_t from = oldStart + length - done - n;
        Stream->SetPosition(from);
        Stream->ReadBuffer(chunk.data(), n);
        Stream->SetPosition(from + (datastart - oldStart));
        Stream->WriteBuffer(chunk.data(), n);
        done += n;
    }
    ShowWarning(FileName + QStringLiteral(" Text overlaps Data: the data moved to byte %1").arg(datastart));
}

void TFCSWrite::WriteHeaderAndText() {
    const int64_t end = datastop + 1;
    Stream->SetPosition(0);
    WriteFCSHeader(*Stream, FCSVersion, textstart, textstop, datastart, datastop, 0, 0);
    WriteSpacesTo(*Stream, textstart);
    Text->WriteTo(*Stream);
    // Blanks the gap up to the first event, including event bytes that a move left behind.
    WriteSpacesTo(*Stream, datastart);
    // Leaves the stream behind the last event instead of behind the TEXT.
    Stream->SetPosition(std::max(end, Stream->Position()));
    if (auto* buffered = dynamic_cast<TBufferedFileStream*>(Stream)) buffered->Flush();
}

// Run this before CopyPar, since it removes every numbered parameter keyword. Assign replaces all
// keywords and fields, so $FIL is saved beforehand and the delimiter and encoding are set again
// afterwards; a writer without a $FIL of its own keeps the one from Source.
void TFCSWrite::InheritText(const TText& Source) {
    const QString fil = Text->FIL();
    Text->Assign(&Source);
    Text->Delim = '/';
    Text->Utf8Text = true;
    QStringList doomed;
    // The keys are collected first because removing them during the walk would change the list
    // being walked.
    for (const auto& pair : Text->Pairs())
        if (IsWriterKeyword(pair.first)) doomed.append(pair.first);
    for (const QString& key : doomed) Text->Remove(key);
    ResetText();
    if (!fil.isEmpty()) Text->SetFIL(fil);
    if (!Text->ORIGINALITY().isEmpty()) Text->SetORIGINALITY(QStringLiteral("DataModified"));
    // The $BEGINDATETIME from Init is gone after Assign, so the creation time serves again where
    // the source gives no date or time.
    Text->CompleteDateTime(FCreated);
}

// Keywords with "$" go by the current number in Source, the others by the number the parameter had
// before a selection. If the file's fifth parameter is now index 0 and To_n is 2, "$P1N" becomes
// "$P3N" and "P5DISPLAY" becomes "P3DISPLAY".
void TFCSWrite::CopyPar(const TText& Source, int From_n, int To_n) {
    const int m = Source.NameToIndBefore.value(Source.ParShortName(From_n), From_n);
    QString prefix, suffix;
    for (const auto& pair : Source.Pairs()) {
        const int k = TText::ParKey(pair.first, prefix, suffix);
        if (k <= 0) continue;
        if (prefix.startsWith(u'$') && k == From_n + 1)
            Text->SetValue(QStringLiteral("$P%1%2").arg(To_n + 1).arg(suffix.toUpper()), pair.second);
        else if (!prefix.startsWith(u'$') && k == m + 1)
            Text->SetValue(prefix + QString::number(To_n + 1) + suffix, pair.second);
    }
    FloatPar(To_n);
}

// Makes the copied keywords agree with the 32-bit floats that ResetText declares: linear
// amplification and no type of its own.
void TFCSWrite::FloatPar(int n) {
    Text->SetPnB(n, 32);
    Text->SetPnE(n, QStringLiteral("0,0"));
    Text->Remove(TText::ParKeyName(n, u"DATATYPE"));
}

// Takes the upper limit from $PnR, so it belongs after SetRanges: a range of 5000 gives
// "Linear,0,5000". $PnD is always set, the two display keywords only where they exist.
void TFCSWrite::LinearTime() {
    const int t = Text->TimeParNumber();
    if (t == 0) return;
    QString range = TrimText(Text->PnR(t - 1));
    if (range.isEmpty()) range = QStringLiteral("0");
    Text->SetPnD(t - 1, QStringLiteral("Linear,0,") + range);
    const QString display = TText::ParKeyName(t - 1, u"DISPLAY");
    if (Text->ContainsKey(display)) Text->SetValue(display, QStringLiteral("LIN,0,") + range);
    const QString vendorDisplay = QStringLiteral("P%1DISPLAY").arg(t);
    if (Text->ContainsKey(vendorDisplay)) Text->SetValue(vendorDisplay, QStringLiteral("LIN"));
}

// TimeParNumber counts from 1 and gives 0 for none, so the result is -1 without a time parameter
// as well as without a time step.
int TFCSWrite::TimeInTicks(double& Step) const {
    Step = Text->TIMESTEP();
    return Step != 0 ? Text->TimeParNumber() - 1 : -1;
}

void TFCSWrite::GetRanges(const TSingleVector& row) { GrowRanges(MaxValueSingle, row); }
void TFCSWrite::GetRanges(const TDoubleVector& row) { GrowRanges(MaxValueDouble, row); }

// Uses the maxima of the type in $DATATYPE; for types other than F and D the ranges stay as they
// are. Column i must be parameter i.
void TFCSWrite::SetRanges() {
    const char type = FirstUpper(Text->DATATYPE());
    if (type == 'F')
        for (size_t i = 0; i < MaxValueSingle.size(); ++i)
            Text->SetPnR(static_cast<int>(i), RoundedText(MaxValueSingle[i]));
    else if (type == 'D')
        for (size_t i = 0; i < MaxValueDouble.size(); ++i)
            Text->SetPnR(static_cast<int>(i), RoundedText(MaxValueDouble[i]));
}

void TFCSWrite::WritePar(int Num, const TPar32& Par) {
    const char type = Par.DataType ? static_cast<char>(std::toupper(Par.DataType)) : FirstUpper(Text->DATATYPE());
    bool ok = false;
    const int bits = TrimText(Par.par31.NumberOfBits).toInt(&ok);
    int width = 0;
    switch (type) {
        case 'I': {
            const int wanted = ok && bits > 0 ? bits : 32;
            // Rounds up to a power of two and keeps it within 8 to 32: 3 gives 8, 10 gives 16, 24
            // and 64 give 32. The cap at 64 keeps the result of bit_ceil representable.
            width = std::clamp(static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::min(wanted, 64)))), 8, 32);
            break;
        }
        case 'F': width = 32; break;
        case 'D': width = 64; break;
        default: width = ok && bits > 0 ? bits : 32;
    }
    Text->SetPnB(Num, width);
}

void TFCSWrite::Write16(uint16_t value) { WriteRaw(&value, 2); }
void TFCSWrite::Write32(const void* value) { WriteRaw(value, 4); }
void TFCSWrite::Write64(const void* value) { WriteRaw(value, 8); }

}  // namespace zentrel
