// Export of a data set as a new FCS 3.2 file, and the copy of data sets
// with their current TEXT into another file.
#include <QFile>
#include <QFileInfo>
#include <filesystem>

#include "core/streams/BufferedFileStream.h"
#include "fcs/FcsStream.h"
#include "fcs/FcsWrite.h"
#include "fcs/KeywordValues.h"

namespace zentrel {

namespace {

constexpr int64_t kHeaderFieldsEnd = 58;

// The keywords that hold a spillover matrix besides "$SPILLOVER".
const QStringList kOtherSpillover{"SPILL", "SPILLOVER", "SPILOVER", "$COMP"};

// Writes a file under a name beside target and puts it in place when the
// writing succeeded; a failure leaves target as it was.
template <typename TWrite>
void WriteBeside(const QString& target, TWrite write) {
    // The partial file lies in the directory of target, so the rename stays within one file
    // system.
    const QString partial = target + QStringLiteral(".part");
    try {
        if (write(partial)) {
            // An existing target is replaced. A failing rename throws into the handler below, so
            // the partial file goes away as well.
            std::filesystem::rename(partial.toStdString(), target.toStdString());
            return;
        }
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    QFile::remove(partial);
}

// Segment bounds as the copy writes them into its HEADER: 0, 0 when the
// source HEADER left them to the TEXT or when they do not fit.
struct THeaderPair {
    int64_t start = 0, stop = 0;
};

// With move 58 a segment 1000 to 4999 becomes 1058 to 5057. A bound of 0 stays 0 instead of
// turning into move, and the stop is cut to the last byte the source has. A stop too large for the
// HEADER clears both bounds, not just one.
THeaderPair MovedPair(const TStartStop& bound, int64_t move, int64_t lastByte) {
    THeaderPair pair;
    if (bound.start > 0) pair.start = move + bound.start;
    if (bound.stop > 0) pair.stop = move + std::min(bound.stop, lastByte);
    if (pair.stop > FcsLargestOffset) pair = THeaderPair();
    return pair;
}

}  // namespace

void TDataSet::SaveAsFCS(const QString& Filename, int64_t offset, int64_t count, const TEventFilter& EventFilter,
                         const std::vector<int>& ParList, const std::optional<QStringList>& NewNames,
                         const std::optional<QStringList>& NewStains, const TText* Source) {
    WriteBeside(Filename, [&](const QString& partial) {
        TFCSWrite writer(partial, QStringLiteral("3.2"));
        // The name comes from Filename because the writer is open on the partial name, which must
        // not end up in the TEXT.
        writer.Text->SetFIL(QFileInfo(Filename).fileName());
        if (Source) writer.InheritText(*Source);
        ExportTo(writer, offset, count, EventFilter, ParList, NewNames, NewStains, Source);
        // A Count of 0 makes WriteBeside drop the partial file, so an earlier file under Filename
        // stays in place.
        return writer.Count > 0;
    });
}

// Writes straight into the caller's stream without a partial file, so bytes already written stay
// there when an exception leaves. The null Source makes ExportTo take the parameter keywords from
// this data set's own TEXT.
void TDataSet::SaveAsFCStoStream(TStream& stream, const QString& Filename, int64_t offset, int64_t count,
                                 const TEventFilter& EventFilter, const std::vector<int>& ParList,
                                 const std::optional<QStringList>& NewNames,
                                 const std::optional<QStringList>& NewStains) {
    TFCSWrite writer(stream, QStringLiteral("3.2"));
    writer.Text->Assign(Text.get());
    writer.Text->Utf8Text = true;
    writer.ResetText();
    writer.Text->SetFIL(QFileInfo(Filename).fileName());
    ExportTo(writer, offset, count, EventFilter, ParList, NewNames, NewStains, nullptr);
}

void TDataSet::ExportTo(TFCSWrite& writer, int64_t offset, int64_t count, const TEventFilter& EventFilter,
                        const std::vector<int>& ParList, const std::optional<QStringList>& NewNames,
                        const std::optional<QStringList>& NewStains, const TText* Source) {
    // A count of 0 asks for all events and overrides offset: offset 500 with count 0 starts at
    // event 0.
    if (count == 0) {
        offset = 0;
        count = EventCount();
    }
    // map[i] is the source parameter of output parameter i, so {3, 0} exports the fourth one
    // first. A negative entry gets no copied keywords and a column of zeros.
    std::vector<int> map = ParList;
    if (map.empty())
        for (int k = 0; k < ParCountAfter(); ++k) map.push_back(k);
    const int m = static_cast<int>(map.size());

    TText& text = *writer.Text;
    text.SetDATATYPE(QStringLiteral("F"));
    text.SetMODE(QStringLiteral("L"));
    text.SetBYTEORD(QStringLiteral("1,2,3,4"));
    // Has to run before "$PAR" is set, because DeleteAllPars removes numbers only up to ParCount,
    // which reads "$PAR". Going from 12 parameters to 3 in the other order would leave the
    // keywords of 4 to 12 behind.
    text.DeleteAllPars();
    text.SetValue(QStringLiteral("$PAR"), QString::number(m));
    for (int i = 0; i < m; ++i) {
        const int j = map[i];
        if (Source && j >= 0 && j < Source->ParCount())
            writer.CopyPar(*Source, j, i);
        else if (j >= 0)
            text.CopyParFrom(*Text, j, i);
        writer.FloatPar(i);
        // Both lists go by output position and may be shorter than m. An empty name keeps the
        // copied one, whereas an empty stain removes the keyword.
        if (NewNames && i < NewNames->size() && !(*NewNames)[i].isEmpty()) text.SetPnN(i, (*NewNames)[i]);
        if (NewStains && i < NewStains->size()) {
            if ((*NewStains)[i].isEmpty())
                text.Remove(TText::ParKeyName(i, u"S"));
            else
                text.SetValue(TText::ParKeyName(i, u"S"), (*NewStains)[i]);
        }
    }

    std::vector<std::pair<int, int>> kept;  // (spillover position, output parameter)
    // Picks the spillover rows whose parameter is exported. A parameter exported twice counts
    // once, at its first output position.
    for (int k = 0; k < SpillCount() && k < static_cast<int>(spillover.size()); ++k)
        for (int i = 0; i < m; ++i)
            if (map[i] == SpillInds[k]) {
                kept.emplace_back(k, i);
                break;
            }
    for (const QString& key : kOtherSpillover) text.Remove(key);
    if (kept.size() < 2) {
        text.Remove(QStringLiteral("$SPILLOVER"));
    } else {
        // The names are those of the output, after any renaming. Keeping the first and third of
        // the parameters A, B, C gives "2,A,C,v11,v13,v31,v33".
        QStringList parts{QString::number(kept.size())};
        for (const auto& [k, i] : kept) parts.append(text.PnN(i));
        for (const auto& row : kept)
            for (const auto& column : kept) {
                const auto& values = spillover[row.first];
                parts.append(DoubleText(column.first < static_cast<int>(values.size()) ? values[column.first] : 0));
            }
        text.SetValue(QStringLiteral("$SPILLOVER"), parts.join(u','));
    }

    double step = 0;
    const int t = writer.TimeInTicks(step);
    // Offset 900 with count 200 on 1000 events gives events 900 to 999. A negative offset uses up
    // part of count: -5 with count 10 gives events 0 to 4.
    const int64_t last = std::min(offset + count, std::max<int64_t>(EventCount(), data.SampleCount()));
    TSingleMatrix rows;
    for (int64_t e = std::max<int64_t>(offset, 0); e < last; ++e) {
        if (EventFilter && !EventFilter(e)) continue;
        // Cells stay 0 where the data matrix has no such event or column.
        TSingleVector row(m, 0.0f);
        for (int i = 0; i < m; ++i)
            if (map[i] >= 0 && map[i] < data.FeatureCount() && e < data.SampleCount())
                row[i] = data.GetCell(static_cast<int>(e), map[i]);
        if (t >= 0 && t < m) row[t] = static_cast<float>(row[t] / step);
        rows.push_back(std::move(row));
    }
    writer.WriteData(rows);
}

// The argument from counts from the start of this data set, to from the start of f. The length is
// cut to what the source holds, and 0 or less copies nothing. The position of the parent's stream
// is moved and not restored.
void TDataSet::CopySegment(TStream& f, int64_t from, int64_t length, int64_t to) const {
    TStream& src = *Parent->fstream;
    length = std::min(length, ParentSize - Offset - from);
    std::vector<char> chunk(65536);
    src.SetPosition(Offset + from);
    f.SetPosition(to);
    for (int64_t done = 0; done < length;) {
        const int64_t n = src.Read(chunk.data(), std::min<int64_t>(static_cast<int64_t>(chunk.size()), length - done));
        if (n <= 0) break;
        f.WriteBuffer(chunk.data(), n);
        done += n;
    }
}

// The segments behind a TEXT that grew move by m; moved offsets past
// 99,999,999 go into the TEXT only. "$BEGINDATA" and friends in the TEXT
// always follow the move, so TEXT and HEADER agree. The layout is computed
// again until the offsets written into the TEXT no longer change its size.
int64_t TDataSet::WriteTo(TStream& f, bool HasNext) {
    if (Header.Count() < 3) throw Exception(QStringLiteral("The data set has no HEADER to copy"));
    const int64_t base = f.Position();
    const int64_t textStart = Header.bounds[0].start;
    const int64_t dataStart = DataStart(), dataStop = DataStop();
    const int64_t anaStart = AnalysisStart(), anaStop = AnalysisStop();
    const bool hasData = dataStart > 0 && dataStop >= dataStart;
    const bool hasAnalysis = anaStart > 0 && anaStop >= anaStart;
    const int64_t lastByte = ParentSize - Offset - 1;
    // The offsets are changed in a clone, so the data set keeps the TEXT that fits its own source.
    std::unique_ptr<TText> text = Text->Clone();
    text->Utf8Text = Version == u"3.1" || Version == u"3.2";

    int64_t move = 0, next = 0, g = 0;
    // Take TEXT at 58 with 1000 bytes and data at 1000: g is 1057, so move becomes 58 and the data
    // goes to 1058. The next pass writes the new offsets, which may lengthen the TEXT and raise
    // move again. Both move and next can only grow, so the passes cannot swing between two
    // layouts.
    for (;;) {
        text->SetValue(QStringLiteral("$NEXTDATA"), QString::number(HasNext ? next : 0));
        if (move > 0 && hasData && (text->ContainsKey(QStringLiteral("$BEGINDATA")) || move + dataStop > FcsLargestOffset)) {
            text->SetBEGINDATA(move + dataStart);
            text->SetENDDATA(move + dataStop);
        }
        if (move > 0 && hasAnalysis && (text->ContainsKey(QStringLiteral("$BEGINANALYSIS")) || move + anaStop > FcsLargestOffset)) {
            text->SetValue(QStringLiteral("$BEGINANALYSIS"), QString::number(move + anaStart));
            text->SetValue(QStringLiteral("$ENDANALYSIS"), QString::number(move + anaStop));
        }
        g = textStart + text->Size() - 1;
        const int64_t firstSegment = hasData ? dataStart : hasAnalysis ? anaStart : g + 1;
        // The segments move just far enough to clear the TEXT. While it ends before the first of
        // them, move stays 0 and their offsets remain as they were.
        const int64_t newMove = std::max(move, g >= firstSegment ? g - firstSegment + 1 : 0);
        int64_t end = g;
        if (hasData) end = std::max(end, newMove + std::min(dataStop, lastByte));
        if (hasAnalysis) end = std::max(end, newMove + std::min(anaStop, lastByte));
        const int64_t newNext = std::max(next, end + 1);
        // Nothing changed, so the TEXT holds the very offsets that its present size leads to.
        if (newMove == move && newNext == next) break;
        move = newMove;
        next = newNext;
    }

    // The end of the TEXT can be given only in the HEADER, so it must fit there. The check comes
    // before the first byte is written to f.
    if (g > FcsLargestOffset)
        throw Exception(QStringLiteral("The TEXT of %1 would end past byte %2").arg(RealFileName).arg(FcsLargestOffset));
    // These 18 bytes are the version, the blanks and the start of the TEXT, which therefore keeps
    // its place. Five offset fields follow and complete the 58 bytes.
    QByteArray head(18, ' ');
    Parent->SetPosition(Offset);
    Parent->Read(head.data(), head.size());
    f.SetPosition(base);
    f.WriteBuffer(head.constData(), head.size());
    QByteArray fields = OffsetField(g);
    const THeaderPair dataPair = hasData ? MovedPair(Header.bounds[1], move, lastByte) : THeaderPair();
    const THeaderPair analysisPair = hasAnalysis ? MovedPair(Header.bounds[2], move, lastByte) : THeaderPair();
    for (int64_t value : {dataPair.start, dataPair.stop, analysisPair.start, analysisPair.stop})
        fields += OffsetField(value);
    f.WriteBuffer(fields.constData(), fields.size());
    if (textStart > kHeaderFieldsEnd) {
        const QByteArray spaces(static_cast<qsizetype>(textStart - kHeaderFieldsEnd), ' ');
        f.WriteBuffer(spaces.constData(), spaces.size());
    }
    f.SetPosition(base + textStart);
    text->WriteTo(f);
    if (hasData) CopySegment(f, dataStart, DataLen(), base + move + dataStart);
    if (hasAnalysis) CopySegment(f, anaStart, AnalysisLen(), base + move + anaStart);
    // The next data set takes its base from the position of f, so f must stand exactly where
    // "$NEXTDATA" points.
    if (HasNext) f.SetPosition(base + next);
    return next;
}

bool TFCStream::SaveAs(const QString& fname) {
    if (badfile) return false;
    WriteBeside(fname, [&](const QString& partial) {
        TBufferedFileStream f(partial, TFileMode::fmCreate);
        for (int i = 0; i < Count(); ++i) dataset[i]->WriteTo(f, i + 1 < Count());
        // Flushed inside the lambda, so that an error raised here still reaches WriteBeside before
        // the rename.
        f.Flush();
        return true;
    });
    return true;
}

}  // namespace zentrel
