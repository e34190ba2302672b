// Parameters of a data set: adding and renaming them, merging data sets
// and files, scales over several parameters, spillover queries and the
// acquisition time.
#include <QComboBox>
#include <limits>

#include "core/text/TextHelpers.h"
#include "fcs/FcsDateTime.h"
#include "fcs/FcsStatistics.h"
#include "fcs/FcsStream.h"
#include "fcs/KeywordValues.h"
#include "platform/Dialogs.h"

namespace zentrel {

namespace {

// Starting value for the minimum searches and, negated, for the maximum searches;
// numeric_limits::min() would not do there, as it is the smallest positive float.
constexpr float kLargest = std::numeric_limits<float>::max();

TMinMax RangeOf(const TScale& scale, double decades, double negDecades) {
    TMinMax range;
    range.Minimum = scale.minval;
    range.Maximum = scale.maxval;
    range.NP = scale.NP;
    range.Width = scale.Width;
    range.PosD = static_cast<float>(decades);
    range.NegD = static_cast<float>(negDecades);
    return range;
}

}  // namespace

// Overwrites the parameter of that short name or appends a new one, and returns its index. The
// per-parameter lists (logpar, Scales, mins, maxs, ParData, means, sigmas) run parallel to the
// pars of Text, so a new parameter must be pushed to each of them. A new one starts linear with
// its limits and moments taken from the values as given; an existing one keeps its scale type and
// has them taken after Transform.
int TDataSet::AddPar(const QString& parname, const TSingleVector& s, bool IsLog) {
    const int found = Text->ParIndByShortName(parname);
    if (found < 0) {
        data.AddFeature(s);
        // An empty compensated matrix stays empty; giving it one column here would leave its
        // columns out of step with those of data.
        if (CompensatedData.FeatureCount() > 0) CompensatedData.AddFeature(s);
        Text->AddPar(parname, IsLog);
        Text->pars.back().name = parname;
        logpar.push_back(IsLog);
        TScale scale;
        scale.Init(s, static_cast<float>(NegDecades), static_cast<float>(Decades), TScaleType::stLin);
        Scales.push_back(scale);
        mins.push_back(scale.minval);
        maxs.push_back(scale.maxval);
        ParData.push_back(RangeOf(scale, Decades, NegDecades));
        float mean = 0, sigma = 0;
        MeanAndStdDev(s, mean, sigma);
        means.push_back(mean);
        sigmas.push_back(sigma);
        // The index is taken from Scales, so it fits the other lists only while they all have the
        // same length.
        return static_cast<int>(Scales.size()) - 1;
    }
    data.SetFeature(found, s);
    if (CompensatedData.FeatureCount() > found) CompensatedData.SetFeature(found, s);
    // The lists may be shorter than the parameter list. With found = 4 and three means, n is 5 and
    // means[3] and means[4] start at 0.
    const size_t n = static_cast<size_t>(found) + 1;
    if (Scales.size() < n) Scales.resize(n);
    if (ParData.size() < n) ParData.resize(n);
    for (TSingleVector* v : {&mins, &maxs, &means, &sigmas})
        if (v->size() < n) v->resize(n, 0.0f);
    // The reference is taken after the resizing above, which could move the elements.
    TScale& scale = Scales[found];
    scale.Init(s, static_cast<float>(NegDecades), static_cast<float>(Decades), scale.scaletype);
    mins[found] = scale.Transform(scale.minval);
    maxs[found] = scale.Transform(scale.maxval);
    ParData[found] = RangeOf(scale, Decades, NegDecades);
    MeanAndStdDev(scale.Transform(s), means[found], sigmas[found]);
    return found;
}

// The map is the identity: parameters are matched by position and only their number is compared,
// not their names. On failure Map is left empty.
bool TDataSet::ParMap(const TDataSet& adataset, std::vector<int>& Map) const {
    Map.clear();
    if (adataset.ParCountAfter() != ParCountAfter()) return false;
    for (int i = 0; i < ParCountAfter(); ++i) Map.push_back(i);
    return true;
}

// Appends the events of ds below the present ones; nothing is changed when the parameter counts
// differ.
bool TDataSet::Add(const TDataSet& ds) {
    std::vector<int> map;
    if (!ParMap(ds, map)) return false;
    SetEventCount(EventCount() + ds.EventCount());
    const int old = data.SampleCount();
    const int added = ds.data.SampleCount();
    data.SetSampleCount(old + added);
    // Row e of ds goes to row old + e, so with 100 rows present its first event lands in row 100.
    // Columns that ds does not have are filled with 0.
    for (int j = 0; j < data.FeatureCount(); ++j)
        for (int e = 0; e < added; ++e)
            data.SetCell(old + e, j, j < ds.data.FeatureCount() ? ds.data.GetCell(e, j) : 0.0f);
    for (int e = 0; e < added; ++e) data.IDs[old + e] = ds.data.IDs[e];
    return true;
}

// Reads the file into a temporary data set and adds its events with their times continued from the
// last event here. Both sides need the same number of parameters and a time parameter at the same
// position; otherwise the result is false.
bool TDataSet::Append(const QString& aname, const QStringList& ParList, TOnProgress2 Progress) {
    TFCStream reader(aname, ParList, 0, true, std::move(Progress), 0);
    if (reader.badfile || reader.Count() == 0) return false;
    const TDataSet& other = *reader.dataset.front();
    const int time = TimePar();
    if (other.ParCountAfter() != ParCountAfter() || time < 0 || other.TimePar() != time) return false;
    // Taken before Add, because afterwards it marks the first appended row, where the time shift
    // has to start.
    const int old = data.SampleCount();
    // The offset is the time of the last row, not the largest time. If that is 500, an appended
    // time of 3 becomes 503. Without earlier events the times stay as read.
    const float lastTime = old > 0 && time < data.FeatureCount() ? data.GetCell(old - 1, time) : 0.0f;
    if (!Add(other)) return false;
    if (time < data.FeatureCount())
        for (int e = old; e < data.SampleCount(); ++e) data.SetCell(e, time, data.GetCell(e, time) + lastTime);
    return true;
}

// The event count has 64 bits but the matrix counts its rows in an int, so n has to fit one.
void TDataSet::SetSize(int64_t n) {
    SetEventCount(n);
    data.SetSampleCount(static_cast<int>(n));
}

// True only if every index is valid and logarithmic. An empty list gives false, so a true result
// also means that Inds.front() exists.
bool TDataSet::LogPars(const std::vector<int>& Inds) const {
    if (Inds.empty()) return false;
    for (int i : Inds)
        if (i < 0 || i >= static_cast<int>(logpar.size()) || !logpar[i]) return false;
    return true;
}

// Builds one scale that covers all the given parameters. An empty list or a single invalid index
// gives the linear scale as constructed, without a range.
TScale TDataSet::ScaleForRibbon(const std::vector<int>& Inds) const {
    TScale result;
    result.scaletype = TScaleType::stLin;
    if (Inds.empty()) return result;
    for (int i : Inds)
        if (i < 0 || i >= static_cast<int>(ParData.size())) return result;
    // Each searched field starts at the far end so that the first parameter replaces it. Ranges of
    // 0 to 100 and -5 to 50 merge to -5 to 100. NegD is not merged from the parameters.
    TMinMax range{kLargest, -kLargest, kLargest, -kLargest, -kLargest, 0};
    for (int i : Inds) {
        const TMinMax& r = ParData[i];
        range.Minimum = std::min(range.Minimum, r.Minimum);
        range.Maximum = std::max(range.Maximum, r.Maximum);
        range.NP = std::min(range.NP, r.NP);
        range.Width = std::max(range.Width, r.Width);
        range.PosD = std::max(range.PosD, r.PosD);
    }
    // The first parameter lends its scale type only if all of them are logarithmic; a mixture is
    // shown linear.
    const bool log = LogPars(Inds) && Inds.front() < static_cast<int>(Scales.size());
    result.Init(range, log ? Scales[Inds.front()].scaletype : TScaleType::stLin);
    return result;
}

float TDataSet::MaxOfMaxOfLogPars() const {
    float result = -kLargest;
    bool any = false;
    // Stops at the shortest of the three lists, which may differ in length.
    for (size_t i = 0; i < logpar.size() && i < maxs.size() && i < Scales.size(); ++i) {
        if (!logpar[i]) continue;
        // Stored maxima belong to each parameter's own scale, so they are brought back through
        // InvTransform before they are compared.
        result = std::max(result, Scales[i].InvTransform(maxs[i]));
        any = true;
    }
    return any ? result : 0.0f;
}

// Only cells off the diagonal count, so the diagonal may hold any value, and an empty matrix gives
// true.
bool TDataSet::SpilloverIs1() const {
    for (size_t r = 0; r < spillover.size(); ++r)
        for (size_t c = 0; c < spillover[r].size(); ++c)
            if (r != c && spillover[r][c] != 0) return false;
    return true;
}

QString TDataSet::SpilloverAsStr() const {
    std::vector<int> all;
    for (int index : SpillInds) all.push_back(index);
    return SpilloverAsStr(all);
}

// Writes the number of parameters, their short names, then the matrix row by row: for A and B that
// is 2, A, B, AA, AB, BA, BB, joined by commas. The order follows ParList, and parameters outside
// the spillover matrix are dropped before the count is written.
QString TDataSet::SpilloverAsStr(const std::vector<int>& ParList) const {
    std::vector<int> kept;  // positions in the spillover matrix
    for (int par : ParList)
        for (int k = 0; k < SpillCount(); ++k)
            if (SpillInds[k] == par && k < static_cast<int>(spillover.size())) {
                kept.push_back(k);
                break;
            }
    if (kept.empty()) return QString();
    QStringList parts{QString::number(kept.size())};
    for (int k : kept) parts.append(Text->ParShortName(SpillInds[k]));
    // A row shorter than the matrix is padded with 0, so the number of values is always the square
    // of the count.
    for (int r : kept)
        for (int c : kept) parts.append(DoubleText(c < static_cast<int>(spillover[r].size()) ? spillover[r][c] : 0));
    return parts.join(u',');
}

void TDataSet::SetParShortName(int n, const QString& AValue) {
    Text->SetValue(TText::ParKeyName(n, u"N"), TrimText(AValue));
}

void TDataSet::SetParLongName(int n, const QString& AValue) {
    Text->SetValue(TText::ParKeyName(n, u"S"), TrimText(AValue));
}

// Any index outside the list, such as the -1 of TimePar, gives an empty name.
QString TDataSet::ParName(int par) const {
    return par >= 0 && par < static_cast<int>(Text->pars.size()) ? Text->pars[par].name : QString();
}

// One item per parameter in list order, unnamed ones included, so the index in the box is the
// parameter index.
void TDataSet::FillComboBox(QComboBox& box) const {
    box.clear();
    for (int i = 0; i < static_cast<int>(Text->pars.size()); ++i) box.addItem(ParName(i));
}

// The first name that contains "time" anywhere, in any case, wins; -1 if there is none.
int TDataSet::TimePar() const {
    for (int i = 0; i < static_cast<int>(Text->pars.size()); ++i)
        if (ParName(i).toUpper().contains(u"TIME")) return i;
    return -1;
}

QString TDataSet::FCSHeaderfilename() const {
    const QString fil = Text->GetValue(QStringLiteral("$FIL"));
    return TrimText(fil).isEmpty() ? Text->GetValue(QStringLiteral("FILE")) : fil;
}

// Only versions 3.1 and 3.2 give a date. For 3.2, "$BEGINDATETIME" comes first, and its 0 for a
// missing or unfit text leads back to "$DATE" and "$BTIM". A bad month or calendar date in "$DATE"
// raises through this method.
TDateTime TDataSet::DateTime() const {
    const QString date = Text->GetValue(QStringLiteral("$DATE"));
    const QString time = Text->GetValue(QStringLiteral("$BTIM"));
    if (Version.compare(u"3.2", Qt::CaseInsensitive) == 0) {
        const TDateTime begin = IsoToDateTime(Text->GetValue(QStringLiteral("$BEGINDATETIME")));
        return begin != 0 ? begin : FcsDateTimeToDateTime(date, time);
    }
    if (Version.compare(u"3.1", Qt::CaseInsensitive) == 0) return FcsDateTimeToDateTime(date, time);
    return 0;
}

bool TDataSet::Straighten(const std::vector<int>& ParInds) {
    if (Straightened) {
        ShowMessage(QStringLiteral("Already Straightened"));
        return false;
    }
    if (ParInds.empty()) {
        ShowMessage(QStringLiteral("Select Parameters"));
        return false;
    }
    Straightened = true;
    return true;
}

}  // namespace zentrel
