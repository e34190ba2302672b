/*
 * Opens an FCS file or takes a caller's stream, builds the chain of data sets found in it and
 * offers reads of bytes, text, numbers and single bits. Both constructors set fstream and FSize
 * before ReadDataSets, which creates one TDataSet after another as long as the offsets lead on.
 * The reads share the position of fstream, while bitnum tells how many bits of the current byte
 * are used up. Questions about parameters are answered by the first data set.
 */
#include "fcs/FcsStream.h"

#include <QFileInfo>

#include "core/services/ErrorMessages.h"
#include "core/streams/BufferedFileStream.h"
#include "core/text/TextHelpers.h"
#include "fcs/KeywordValues.h"

namespace zentrel {

TFCStream::TFCStream(const QString& Filename, const QStringList& ParList, int aDecimate,
                     bool LoadData, TOnProgress2 Progress, int FirstCell)
    : fname(Filename) {
    // A path that is no file sets badfile without a message and leaves dataset empty.
    if (!QFileInfo(Filename).isFile()) {
        badfile = true;
        return;
    }
    try {
        fstream = new TBufferedFileStream(Filename, TFileMode::fmOpenRead);
        OwnStream = true;
        FSize = fstream->Size();
        ReadDataSets(ParList, aDecimate, LoadData, Progress, FirstCell);
    } catch (const std::exception& e) {
        // The reason goes where that of a file of another kind goes: to the
        // log and the caller's pending errors.
        badfile = true;
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Errors in the first data set reach the caller here instead of setting badfile. Reading starts at
// position 0, wherever the stream stood.
TFCStream::TFCStream(TStream& stream, const QString& Filename, const QStringList& ParList,
                     int aDecimate, bool LoadData, TOnProgress2 Progress, int FirstCell)
    : fstream(&stream), fname(Filename) {
    // A file stream's own name replaces the Filename passed in.
    if (auto* file = dynamic_cast<TFileStream*>(&stream)) fname = file->FileName();
    if (auto* file = dynamic_cast<TBufferedFileStream*>(&stream)) fname = file->FileName();
    FSize = stream.Size();
    ReadDataSets(ParList, aDecimate, LoadData, Progress, FirstCell);
}

TFCStream::~TFCStream() {
    for (TDataSet* set : dataset)
        if (!set->DoNotDeleteWithParent) delete set;
    if (OwnStream) delete fstream;
}

// Each "$NEXTDATA" points forward from its own data set, so the chain ends
// at the latest at the end of the file.
void TFCStream::ReadDataSets(const QStringList& ParList, int aDecimate, bool LoadData,
                             const TOnProgress2& Progress, int FirstCell) {
    SetPosition(0);
    dataset.push_back(new TDataSet(*this, ParList, aDecimate, LoadData, Progress, FirstCell));
    while (!badfile) {
        const TDataSet& last = *dataset.back();
        const int64_t next = last.OffsetToNextDataSet();
        // The offset counts from the last data set: with FSize 5000 and Offset 2000, a next of
        // 3000 already points past the end. A next of at least 1 makes every step go forward, so
        // the loop ends.
        if (next < 1 || next >= FSize - last.Offset) break;
        SetPosition(last.Offset + next);
        try {
            dataset.push_back(new TDataSet(*this, ParList, aDecimate, LoadData, Progress, FirstCell));
        } catch (const std::exception&) {
            // A later data set that cannot be read ends the chain, and those before it stay
            // usable.
            break;
        }
    }
}

QString TFCStream::Version(int n) const {
    return n >= 0 && n < Count() ? dataset[n]->Version : QString();
}

// front() needs at least one data set, so Count() must be above 0 for this and the name queries
// below.
int TFCStream::ParCount() const { return dataset.front()->ParCountAfter(); }
QString TFCStream::ParName(int n) const { return dataset.front()->Text->ParShortName(n); }
QString TFCStream::ParStain(int n) const { return dataset.front()->Text->ParLongName(n); }
QString TFCStream::ParName_Stain(int n) const {
    return TrimText(ParName(n) + QStringLiteral(" ") + ParStain(n));
}

void TFCStream::SetPosition(int64_t p) {
    fstream->SetPosition(p);
    bitnum = 0;
}

int64_t TFCStream::Read(void* buffer, int64_t count) {
    // While bits of a byte are left, ReadBit keeps the position on that byte, so a block read
    // after it starts with the same byte again.
    bitnum = 0;
    return fstream->Read(buffer, count);
}

int64_t TFCStream::Read(std::vector<double>& values) {
    return Read(values.data(), static_cast<int64_t>(values.size() * sizeof(double)));
}

int64_t TFCStream::Read(std::vector<float>& values) {
    return Read(values.data(), static_cast<int64_t>(values.size() * sizeof(float)));
}

QString TFCStream::ReadStr(int len) {
    QByteArray bytes(std::max(len, 0), '\0');
    bytes.resize(static_cast<qsizetype>(Read(bytes.data(), bytes.size())));
    return QString::fromLatin1(bytes);
}

// A blank field counts as 0; any other text must be a number for StrToInt.
int TFCStream::ReadInt(int len) {
    QString text = TrimText(ReadStr(len));
    return text.isEmpty() ? 0 : StrToInt(text);
}

double TFCStream::ReadFloat(int len) { return ValFloat(TrimText(ReadStr(len))); }

// Bits come highest first. The position steps back after each of the first seven, so the same byte
// is read again until its eighth bit is taken.
int TFCStream::ReadBit() {
    uint8_t byte = 0;
    if (fstream->Read(&byte, 1) != 1)
        throw EFCSBadFile(QStringLiteral("File size is smaller then it is supposed to be"));
    const int bit = (byte >> (7 - bitnum)) & 1;
    if (bitnum < 7) {
        fstream->SetPosition(fstream->Position() - 1);
        ++bitnum;
    } else {
        bitnum = 0;
    }
    return bit;
}

// The first bit read becomes the highest, and a value may cross bytes: 10 bits from FF C0 (hex)
// give 1023 and leave six bits of the second byte.
uint64_t TFCStream::ReadUB(int bits) {
    uint64_t value = 0;
    for (int k = 0; k < bits; ++k) value = (value << 1) | static_cast<uint64_t>(ReadBit());
    return value;
}

}  // namespace zentrel
