// Decoding the event-data description from the keywords of a read TEXT.
#include <algorithm>
#include <bit>
#include <limits>

#include "core/services/ErrorMessages.h"
#include "core/text/TextHelpers.h"
#include "fcs/Fcs.h"

namespace zentrel {

namespace {

Exception DatasetError() { return Exception(QStringLiteral("Error reading a dataset")); }

// Only ASCII letters change case. Empty text gives 0, which Decode takes as a missing $MODE.
char UpperFirst(const QString& text) {
    if (text.isEmpty()) return 0;
    char16_t c = text[0].unicode();
    if (c >= u'a' && c <= u'z') c = c - u'a' + u'A';
    return c < 256 ? static_cast<char>(c) : '?';
}

// 2^k - 1 for the smallest k with 2^k >= resolution (k = 24 below 1);
// at most 2^63 - 1.
int64_t RangeMask(int64_t resolution) {
    // Taking 1 off first keeps exact powers of two in their own width: 1024 gives k = 10 and mask
    // 1023, 1025 gives k = 11 and mask 2047.
    int k = resolution < 1 ? 24 : static_cast<int>(std::bit_width(static_cast<uint64_t>(resolution - 1)));
    return k >= 63 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << k) - 1;
}

}  // namespace

// The order of the steps matters: a selection renumbers the parameters before they are decoded,
// the byte order depends on DataType, the widths need pars, and decimation reduces the total found
// just before it.
void TText::Decode(const QStringList& parList, TTextSource& src) {
    par_count_before = par_Count_after = ParCount();
    // Every parameter needs keywords of its own: a larger count is damage,
    // refused before anything is sized by it.
    if (par_count_before > count()) throw DatasetError();
    UpdateNameToIndBefore();
    TimePar = TimeParNumber();
    if (!parList.isEmpty()) SelectParameters(parList);
    UpdateNameToIndAfter();
    // A TEXT without $DATATYPE is accepted with its keywords and name maps, but pars and tot are
    // not decoded.
    if (TrimText(DATATYPE()).isEmpty()) return;
    DataType = UpperFirst(DATATYPE());
    Mode = UpperFirst(MODE());
    if (Mode == 0) throw Exception(QStringLiteral("FCS Error: Cannot get mandatory pars"));
    timestep = DoubleOf(GetValue(QStringLiteral("$TIMESTEP")));
    DecodeByteOrder();
    DecodeParameters(src);
    if (par_Count_after < 1) {
        src.MarkNotImplemented();
        throw DatasetError();
    }
    DecodeWidthsAndTotal(src);
    ApplyDecimation();
    prizmpar = -1;
    for (int i = 0; i < static_cast<int>(pars.size()); ++i)
        if (pars[i].name == u"PRISM") prizmpar = i;
}

// The copy is taken before the parameters are deleted, as their keywords are then copied back from
// it under new numbers: kept indices 5 and 2 become 0 and 1. par_count_before stays the number of
// parameters in the file.
void TText::SelectParameters(const QStringList& parList) {
    std::vector<int> kept = NamesToIndsBefore(parList);
    std::unique_ptr<TText> original = Clone();
    DeleteAllPars();
    for (int k = 0; k < static_cast<int>(kept.size()); ++k) CopyParFrom(*original, kept[k], k);
    if (ContainsKey(QStringLiteral("$SPILLOVER")))
        SetSPILLOVER(SpilloverSubset(SPILLOVER(), parList));
    par_Count_after = static_cast<int>(kept.size());
    SetPAR(par_Count_after);
}

// Accepts "1,2,3,4" as well as "1234" and extends the order to eight bytes: "2,1" becomes
// 2,1,4,3,6,5,8,7 and "4,3,2,1" becomes 4,3,2,1,8,7,6,5. For doubles with other than two entries,
// just the direction of the first two counts. An empty keyword leaves ByteOrd untouched.
void TText::DecodeByteOrder() {
    QString text = BYTEORD();
    QStringList entries = text.contains(u',') ? text.split(u',') : QStringList();
    if (!text.contains(u','))
        for (QChar c : text) entries.append(QString(c));
    ByteCount = std::min<int>(static_cast<int>(entries.size()), 8);
    for (int k = 0; k < ByteCount; ++k) ByteOrd[k] = StrToInt(TrimText(entries[k]));
    if (ByteCount > 0) {
        if (ByteCount == 2) {
            for (int k = 2; k < 8; ++k) ByteOrd[k] = ByteOrd[k - 2] + 2;
        } else if (DataType == 'D') {
            bool descending = ByteOrd[0] > ByteOrd[1];
            for (int k = 0; k < 8; ++k) ByteOrd[k] = descending ? 8 - k : k + 1;
        } else if (ByteCount == 4) {
            for (int k = 4; k < 8; ++k) ByteOrd[k] = ByteOrd[k - 4] + 4;
        }
        ByteCount = 8;
    }
    LittleEndian = ByteOrd[0] < ByteOrd[1];
}

TPar TText::DecodeParameter(int i, TTextSource& src) {
    const int n = i + 1;
    TPar par;
    par.bits = IntOf(GetValue(ParKeyName(i, QStringLiteral("B"))));
    if (IsVariableLength(i)) {
        ShowError(QStringLiteral("Variable length ASCII data are not implemented yet. "
                                 "And I am not going to do that."));
        src.MarkNotImplemented();
    }
    QString ownType = TrimText(PnDATATYPE(i));
    // A parameter's own type wins over $DATATYPE; one that differs marks the whole data set as
    // mixed.
    par.DataType = ownType.isEmpty() ? DataType : UpperFirst(ownType);
    if (par.DataType != DataType) MixedDataType = true;
    par.name = ParShortName(i);
    if (par.name.isEmpty()) par.name = QStringLiteral("nn%1").arg(i);
    par.resolution = Int64Of(PnR(i));
    par.mask = RangeMask(par.resolution);
    par.DisplayLog = ParOfParValue(n, QStringLiteral("DISPLAY")).compare(u"LOG", Qt::CaseInsensitive) == 0;
    QString gain = TrimText(GetValue(ParKeyName(i, QStringLiteral("G"))));
    par.gain = 1;
    if (!gain.isEmpty()) {
        // A gain that is not a number counts as 1, like a missing one, and does not stop the
        // reading.
        try {
            par.gain = ValFloat(gain);
        } catch (const EConvertError&) {
        }
    }
    QString label = ParLabel(i);
    QString longName = ParLongName(i);
    // The label fills $PnS only where the long name is empty or just repeats the short name; "NA"
    // counts as no label.
    if ((longName == ParShortName(i) || longName.isEmpty()) && !label.isEmpty() &&
        label.toUpper() != u"NA")
        SetPnS(i, label);
    // Blanks around the two numbers are allowed ("4 , 1").
    QStringList amplification = PnE(i).split(u',');
    // Splitting an empty text still yields one entry, so index 0 exists. "4,1" gives decade 4 and
    // intersect 1; a lone "4" gives intersect 1 too.
    par.decade = ValFloat(TrimText(amplification[0]));
    par.intersect = amplification.size() > 1 ? ValFloat(TrimText(amplification[1])) : 1;
    return par;
}

bool TText::IsVariableLength(int i) const {
    return DataType == 'A' && TrimText(GetValue(ParKeyName(i, QStringLiteral("B")))) == u"*";
}

bool TText::VariableLengthAscii() const {
    for (int i = 0; i < par_Count_after; ++i)
        if (IsVariableLength(i)) return true;
    return false;
}

void TText::DecodeParameters(TTextSource& src) {
    pars.clear();
    pars.reserve(par_Count_after);
    for (int i = 0; i < par_Count_after; ++i) pars.push_back(DecodeParameter(i, src));
}

void TText::DecodeWidthsAndTotal(TTextSource& src) {
    int widest = 0;
    for (const TPar& par : pars) {
        if (par.bits < 0) throw DatasetError();
        widest = std::max(widest, par.bits);
    }
    bool packed = false;
    int64_t eventSize = 0;
    for (TPar& par : pars) {
        // A parameter without a width takes the widest one: 16, 0, 32 becomes 16, 32, 32. If all
        // are 0 the event size stays 0 and is refused below.
        if (par.bits == 0) par.bits = widest;
        par.bytes = par.bits / 8 + (par.bits % 8 ? 1 : 0);
        packed = packed || par.bits % 8 != 0;
        eventSize += par.bytes;
    }
    // Without a width no event can be read, and the count below divides by
    // it; variable-length ASCII has no widths and is only described.
    if (eventSize <= 0 && !VariableLengthAscii()) throw DatasetError();
    // OriginalTotal keeps the number from $TOT, even when tot is then derived from the data length
    // or cut by decimation.
    tot = OriginalTotal = IntValue(QStringLiteral("$TOT"));
    if (Mode == 'L' && eventSize > 0) {
        const int64_t dataLength = src.DataLength(*this);
        if (tot < 1) tot = dataLength / eventSize;
        // Odd widths mean packed bits only if the segment is too short for whole bytes. Four
        // 10-bit parameters take 8 bytes an event, so 1000 events need 8000 bytes: a segment of
        // 5000 is packed, one of 8000 is not.
        if (tot >= 0 && dataLength / eventSize >= tot) packed = false;
    } else {
        packed = false;
    }
    src.SetBitPacked(packed);
}

// A positive Decimate keeps one event in d + 1, so 1000 events with 3 leave 250; a negative one is
// a cap, so -200 leaves at most 200. $TOT is rewritten to match tot.
void TText::ApplyDecimation() {
    const int64_t d = Decimate;
    if (d > 0) {
        tot /= d + 1;
        SetValue(QStringLiteral("$TOT"), QString::number(tot));
    } else if (d < 0 && -d < tot) {
        tot = -d;
        SetValue(QStringLiteral("$TOT"), QString::number(tot));
    }
}

}  // namespace zentrel
