/*
 * Turns the bytes of a TEXT segment into keyword pairs and back. The reading constructor takes the
 * delimiter from the first byte, splits the rest into pairs and lets Decode work out the event
 * layout from them. Size and WriteTo both encode the pairs afresh through SegmentBytes, so a
 * length asked for earlier holds only while no keyword changes.
 */
#include "fcs/Fcs.h"

#include "fcs/TextSegment.h"

namespace zentrel {

TText::TText(const QStringList& parList, TTextSource* src, int64_t len, int adecimate)
    : Decimate(adecimate) {
    // Without a source or a length the object stays empty and Decode does not run.
    if (!src || len <= 0) return;
    TStream& stream = src->FileStream();
    stream.ReadBuffer(&Delim, 1);
    QByteArray segment;
    if (len > 1) {
        // A length beyond the end of the file fails before any allocation.
        if (len - 1 > stream.BytesLeft()) throw EReadError(QStringLiteral("Stream read error"));
        segment.resize(static_cast<qsizetype>(len - 1));
        stream.ReadBuffer(segment.data(), segment.size());
    }
    ReadKeywords(segment);
    Decode(parList, *src);
}

void TText::ReadKeywords(const QByteArray& segment) {
    QStringList tokens = DecodeTokens(SplitText(segment, Delim), Utf8Text);
    Reserve(static_cast<int>(tokens.size() / 2));
    // Tokens alternate between key and value; an odd last token and a pair with a blank key are
    // dropped.
    for (qsizetype k = 0; k + 1 < tokens.size(); k += 2) {
        QString key = TrimText(tokens[k]);
        if (!key.isEmpty()) Add(key, TrimText(tokens[k + 1]));
    }
}

int64_t TText::IntValue(const QString& key) const {
    QString value = TrimText(GetValue(key));
    return value.isEmpty() ? 0 : StrToInt64(value);
}

QByteArray TText::SegmentBytes() const {
    std::vector<QByteArray> tokens;
    tokens.reserve(Pairs().size() * 2);
    for (const TPair& pair : Pairs()) {
        tokens.push_back(EncodeToken(pair.first, Utf8Text));
        tokens.push_back(EncodeToken(pair.second, Utf8Text));
    }
    // The delimiter written can differ from Delim, which stays as it was; 0 means that no byte is
    // free.
    const char delim = ChooseDelimiter(tokens, Delim);
    if (delim == 0)
        throw Exception(QStringLiteral("The TEXT segment cannot be written: every printable byte "
                                       "occurs in its keywords, so none is free as the delimiter"));
    return JoinTokens(tokens, delim);
}

void TText::WriteTo(TStream& f) const {
    const QByteArray bytes = SegmentBytes();
    f.WriteBuffer(bytes.constData(), bytes.size());
}

int64_t TText::Size() const { return SegmentBytes().size(); }

// Copies field by field, and Clone relies on it: a member added to TText has to be added here too.
// Without the self test, Clear would empty the very pairs to be copied.
void TText::Assign(const TText* txt) {
    if (!txt || txt == this) return;
    Clear();
    for (const TPair& pair : txt->Pairs()) Add(pair.first, pair.second);
    NameToIndBefore.insert(txt->NameToIndBefore);
    NameToIndAfter.insert(txt->NameToIndAfter);
    Decimate = txt->Decimate;
    DeletedPars = txt->DeletedPars;
    ByteOrd = txt->ByteOrd;
    LittleEndian = txt->LittleEndian;
    DataType = txt->DataType;
    MixedDataType = txt->MixedDataType;
    Mode = txt->Mode;
    Delim = txt->Delim;
    TimePar = txt->TimePar;
    par_count_before = txt->par_count_before;
    par_Count_after = txt->par_Count_after;
    pars = txt->pars;
    Mask = txt->Mask;
    BytesPerPar = txt->BytesPerPar;
    tot = txt->tot;
    OriginalTotal = txt->OriginalTotal;
    ByteCount = txt->ByteCount;
    prizmpar = txt->prizmpar;
    timestep = txt->timestep;
    Utf8Text = txt->Utf8Text;
}

std::unique_ptr<TText> TText::Clone() const {
    auto copy = std::make_unique<TText>();
    copy->Assign(this);
    return copy;
}

}  // namespace zentrel
