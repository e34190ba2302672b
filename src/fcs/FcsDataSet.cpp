// Opening one data set: HEADER, TEXT, segment offsets, and what is derived
// from the events once they are read.
#include <QLocale>
#include <cmath>

#include "core/services/ErrorMessages.h"
#include "core/text/TextHelpers.h"
#include "fcs/FcsStream.h"
#include "fcs/KeywordValues.h"

namespace zentrel {

namespace {

// Magic, version and six offset fields.
constexpr int64_t kHeaderBytes = 58;

// Offset n of the HEADER (its start or stop) when above 0, else the keyword.
int64_t HeaderOr(const THeader& header, int n, bool start, const TText& text, const char* key) {
    if (n < header.Count()) {
        const int64_t value = start ? header.bounds[n].start : header.bounds[n].stop;
        // An offset above 99999999 does not fit an eight-character field, so a 0 there sends the
        // look-up to the keyword.
        if (value > 0) return value;
    }
    return Int64Of(text.GetValue(QString::fromLatin1(key)));
}

// The smallest power of two not below value, counted in 64 bits.
double PowerOfTwoAtLeast(double value) {
    // Starts at 1, so 1000 gives 1024 while 0 and negative values give 1. The cap ends the loop
    // for huge or infinite values.
    double power = 1;
    while (power < value && power < 0x1p62) power *= 2;
    return power;
}

}  // namespace

// Reads HEADER and TEXT, then the events if wanted, and derives the spillover and log flags last,
// since both need the decoded TEXT. A wrong magic is reported and marks the stream as bad without
// an exception, leaving an empty TEXT; the later checks throw.
TDataSet::TDataSet(TFCStream& src, const QStringList& ParList, int adecimate, bool LoadData,
                   TOnProgress2 Progress, int FirstCell)
    : Parent(&src), Text(std::make_unique<TText>()), OnProgress(std::move(Progress)) {
    // Segment offsets count from the start of this data set and not of the file, so Offset is
    // added before each seek.
    Offset = src.Position();
    ParentSize = StreamSize = src.Size();
    RealFileName = src.fname;
    char magic[3] = {};
    src.Read(magic, 3);
    const QByteArray kind(magic, 3);
    if (kind != "FCS" && kind != "ACS") {
        ShowError(QStringLiteral("File ") + src.fname + QStringLiteral(" does not look like FCS file!"));
        src.badfile = true;
        return;
    }
    ReadHeaderAndText(ParList, adecimate);
    if (LoadData) {
        CheckDataSegment();
        LoadEvents(FirstCell, ParList);
        // Has to run before FlagLogParameters: it moves the log mark from $PnE to $PnD, where the
        // flagging still finds it.
        Linearise();
    }
    Text->GetSpillover(spillover, SpillInds);
    FlagLogParameters();
}

void TDataSet::ReadHeaderAndText(const QStringList& ParList, int adecimate) {
    const QString& name = Parent->fname;
    if (ParentSize - Offset < kHeaderBytes)
        throw Exception(QStringLiteral("The HEADER of %1 is cut short: %2 of its %3 bytes are in the file")
                            .arg(name).arg(ParentSize - Offset).arg(kHeaderBytes));
    // The 3 magic bytes are already consumed; with these 7 and six fields of 8 the HEADER comes to
    // 58 bytes.
    Version = TrimText(Parent->ReadStr(7));
    for (int k = 0; k < 3; ++k) {
        const int start = Parent->ReadInt(8);
        const int stop = Parent->ReadInt(8);
        Header.Add(start, stop);
    }
    // The three pairs are stored in the order TEXT, DATA, ANALYSIS, which is why the look-ups
    // below use index 1 and 2.
    const TStartStop& text = Header.bounds[0];
    if (text.start < kHeaderBytes)
        throw Exception(QStringLiteral("The TEXT segment of %1 begins inside the HEADER, at byte %2").arg(name).arg(text.start));
    if (text.start >= ParentSize - Offset)
        throw Exception(QStringLiteral("The TEXT segment of %1 begins past the end of the file").arg(name));
    if (text.stop < text.start)
        throw Exception(QStringLiteral("The TEXT segment of %1 ends before it begins (bytes %2 to %3)")
                            .arg(name).arg(text.start).arg(text.stop));
    // Both offsets are inclusive, so bytes 58 to 1081 are 1024 bytes.
    const int64_t length = text.stop - text.start + 1;
    // When only some parameters are kept, a second TEXT with an empty list records all of them as
    // laid out in the file. Reading it moves the stream, hence the new seek before the real TEXT.
    if (!ParList.isEmpty()) {
        Parent->SetPosition(Offset + text.start);
        FLayout = std::make_unique<TText>(QStringList(), this, length, adecimate);
    }
    Parent->SetPosition(Offset + text.start);
    // Decoding may call back into DataLength through this, so the HEADER bounds have to be filled
    // before this point.
    Text = std::make_unique<TText>(ParList, this, length, adecimate);
}

void TDataSet::CheckDataSegment() const {
    const int64_t start = DataStart();
    // A stop below the start means there is no DATA segment and passes without an error.
    if (DataStop() >= start && (start < 0 || start >= ParentSize - Offset))
        throw Exception(QStringLiteral("The DATA segment of %1 begins past the end of the file").arg(Parent->fname));
}

TStream& TDataSet::FileStream() { return *Parent->fstream; }

// Uses the TEXT passed in because the member Text is not yet replaced while a new one is being
// decoded.
int64_t TDataSet::DataLength(const TText& text) const { return DataStop(text) - DataStart(text) + 1; }

int64_t TDataSet::DataStart(const TText& text) const { return HeaderOr(Header, 1, true, text, "$BEGINDATA"); }
int64_t TDataSet::DataStop(const TText& text) const { return HeaderOr(Header, 1, false, text, "$ENDDATA"); }
int64_t TDataSet::AnalysisStart() const { return HeaderOr(Header, 2, true, *Text, "$BEGINANALYSIS"); }
int64_t TDataSet::AnalysisStop() const { return HeaderOr(Header, 2, false, *Text, "$ENDANALYSIS"); }

void TDataSet::BeginData() {
    int64_t start = 0;
    try {
        start = DataStart();
    } catch (const std::exception&) {
        // Replaces whatever the offset look-up threw with a message that names the keyword.
        throw Exception(QStringLiteral("BEGINDATA parameter is invalid"));
    }
    Parent->SetPosition(Offset + start);
}

// Returns 0 when the keyword is missing or blank.
int64_t TDataSet::OffsetToNextDataSet() const {
    const QString next = TrimText(Text->GetValue(QStringLiteral("$NEXTDATA")));
    return next.isEmpty() ? 0 : Int64Of(next);
}

void TDataSet::SetEventCount(int64_t n) {
    Text->tot = n;
    Text->SetValue(QStringLiteral("$TOT"), QString::number(n));
}

// Only the first field of $PnE decides: "4.0,1.0" is logarithmic, "0,0" is not.
bool TDataSet::LogScale(int par) const {
    const QString amplification = Text->PnE(par).section(u',', 0, 0);
    return DoubleOf(TrimText(amplification)) > 0;
}

// Log-amplified parameters become linear: an integer channel v of range R
// with $PnE f1,f2 is f2 * 10^(f1 * v / R); a floating value v is 10^v.
void TDataSet::Linearise() {
    // Works feature by feature on a copy and stops at the shorter of the matrix and the parameter
    // list.
    for (int j = 0; j < data.FeatureCount() && j < static_cast<int>(Text->pars.size()); ++j) {
        TPar& par = Text->pars[j];
        const float f1 = static_cast<float>(par.decade);
        if (f1 == 0) continue;
        TSingleVector values = data.GetFeature(j);
        if (par.DataType == 'D' || par.DataType == 'F') {
            for (float& v : values) v = static_cast<float>(std::pow(10.0, v));
        } else {
            double range = static_cast<double>(par.resolution);
            // A zero f2 would turn the whole parameter into zeros, so it counts as 1. With f1 = 4
            // and range 1024, channel 512 becomes 10^2 = 100.
            const double f2 = par.intersect == 0 ? 1 : par.intersect;
            // Without a stated range the largest event stands in, rounded up: a maximum of 1000
            // gives a range of 1024.
            if (range <= 0) {
                float lo = 0, hi = 0;
                data.GetMinMax(j, lo, hi);
                range = PowerOfTwoAtLeast(std::ceil(hi));
            }
            if (range > 0)
                for (float& v : values) v = static_cast<float>(f2 * std::pow(10.0, f1 * v / range));
        }
        data.SetFeature(j, values);
        // Clearing the decade here and in $PnE marks the values as linear, so another pass would
        // skip them and not raise them to a power again.
        par.decade = 0;
        par.intersect = 0;
        Text->SetPnE(j, QStringLiteral("0.0,0.0"));
        // Keeps the log display: the text contains "LOG" once upper-cased, which is what
        // FlagLogParameters looks for.
        Text->SetPnD(j, QStringLiteral("Logarithmic,") + DoubleText(f1) + QStringLiteral(",0.1"));
    }
}

// Resets the per-parameter results to the number of kept parameters, dropping earlier statistics
// and scales, before it sets the log flags.
void TDataSet::FlagLogParameters() {
    const size_t n = static_cast<size_t>(std::max(ParCountAfter(), 0));
    logpar.assign(n, false);
    mins.assign(n, 0);
    maxs.assign(n, 0);
    means.assign(n, 0);
    sigmas.assign(n, 0);
    Scales.assign(n, TScale());
    ParData.assign(n, TMinMax());
    // Turns the 1-based number into an index; a number of 0 becomes -1 and matches no parameter.
    const int timePar = Text->TimeParNumber() - 1;
    for (int i = 0; i < static_cast<int>(n); ++i) {
        if (i == timePar) continue;
        // Any one of three signs is enough: $PnD containing "LOG", DISPLAY equal to "LOG", both in
        // any case, or a positive first field in $PnE. The last one matters when the events were
        // not loaded and so not linearised.
        logpar[i] = Text->ParOfParValue(i + 1, QStringLiteral("D")).toUpper().contains(u"LOG") ||
                    Text->ParOfParValue(i + 1, QStringLiteral("DISPLAY")).compare(u"LOG", Qt::CaseInsensitive) == 0 ||
                    LogScale(i);
    }
}

}  // namespace zentrel
