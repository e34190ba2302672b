/*
 * Assembles small FCS files in memory and turns what the reader makes of them back into plain
 * rows. FloatFile writes the keywords and event bytes and passes them to FcsFile, which works out
 * the offsets and puts the block from HeaderBytes in front. TOpenedFile runs such bytes through a
 * TFCStream, and EventsOf returns its matrix as the same TEvents type that FloatFile takes, so a
 * round trip can be compared directly. The message capture is separate: it swaps the shared dialog
 * hook and puts the old one back on destruction.
 */
#include "FcsFiles.h"

#include <QtEndian>
#include <cstring>

namespace zentrel::test {

namespace {

template <typename T>
QByteArray Bytes(std::initializer_list<T> values, bool big) {
    QByteArray out;
    for (T v : values) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        // The copied bytes are in host order, and big reverses them. The little-endian helpers
        // therefore rely on a little-endian host.
        if (big) std::reverse(b, b + sizeof(T));
        out.append(b, sizeof(T));
    }
    return out;
}

// Padding never shortens, so a value above 99,999,999 would widen the field and shift the ones
// after it.
QByteArray Field(qint64 v) { return QByteArray::number(v).rightJustified(8, ' '); }

}  // namespace

QByteArray HeaderBytes(const QByteArray& version, qint64 textStart, qint64 textEnd, qint64 dataStart,
                       qint64 dataEnd) {
    return version.leftJustified(10, ' ') + Field(textStart) + Field(textEnd) + Field(dataStart) +
           Field(dataEnd) + Field(0) + Field(0);
}

QByteArray FcsFile(const QByteArray& version, const QByteArray& text, const QByteArray& data) {
    // End offsets are inclusive: a TEXT of 100 bytes spans 256 to 355 and the DATA begins at 356.
    const qint64 textEnd = 256 + text.size() - 1;
    const qint64 dataStart = textEnd + 1;
    // Empty DATA gets 0 for both offsets, since the formula would put its end before its start.
    QByteArray file = HeaderBytes(version, 256, textEnd, data.isEmpty() ? 0 : dataStart,
                                  data.isEmpty() ? 0 : dataStart + data.size() - 1);
    return file.leftJustified(256, ' ') + text + data;
}

QByteArray Le16(std::initializer_list<unsigned> values) {
    QByteArray out;
    for (unsigned v : values) out += Bytes<quint16>({quint16(v)}, false);
    return out;
}
QByteArray Be16(std::initializer_list<unsigned> values) {
    QByteArray out;
    for (unsigned v : values) out += Bytes<quint16>({quint16(v)}, true);
    return out;
}
QByteArray Le32(std::initializer_list<quint32> values) { return Bytes(values, false); }
QByteArray Be32(std::initializer_list<quint32> values) { return Bytes(values, true); }
QByteArray LeF(std::initializer_list<float> values) { return Bytes(values, false); }
QByteArray BeF(std::initializer_list<float> values) { return Bytes(values, true); }
QByteArray LeD(std::initializer_list<double> values) { return Bytes(values, false); }
QByteArray BeD(std::initializer_list<double> values) { return Bytes(values, true); }

QByteArray FloatFile(const QByteArray& version, const QStringList& names, const TEvents& events,
                     const TExtraKeywords& extra) {
    QByteArray text = "/$DATATYPE/F/$MODE/L/$BYTEORD/1,2,3,4/$PAR/" + QByteArray::number(names.size()) +
                      "/$TOT/" + QByteArray::number(qsizetype(events.size())) + "/";
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray p = "$P" + QByteArray::number(i + 1);
        text += p + "N/" + names[i].toUtf8() + "/" + p + "B/32/" + p + "R/1024/" + p + "E/0,0/";
    }
    for (const auto& [key, value] : extra) text += key + "/" + value + "/";
    QByteArray data;
    for (const auto& row : events)
        for (float v : row) data.append(reinterpret_cast<const char*>(&v), sizeof v);
    return FcsFile(version, text, data);
}

// The stream is declared before the reader, so it is built first and destroyed last, as the reader
// works on it by reference.
TOpenedFile::TOpenedFile(const QByteArray& bytes)
    : stream(bytes), reader(std::make_unique<TFCStream>(stream, QStringLiteral("test.fcs"))) {}

TEvents EventsOf(const TNSingleMatrix& m) {
    TEvents rows(m.SampleCount(), std::vector<float>(m.FeatureCount()));
    for (int i = 0; i < m.SampleCount(); ++i)
        for (int j = 0; j < m.FeatureCount(); ++j) rows[i][j] = m.GetCell(i, j);
    return rows;
}

TMessageCapture::TMessageCapture() {
    TDialogHook hook = DefaultDialogHook();
    // The lambda keeps a pointer to this object, so the hook must not outlive it.
    hook.MessageBox = [this](const TMessageBoxRequest& request) {
        Texts.append(request.Text);
        return mrOk;
    };
    FOld = SetDialogHook(hook);
}

TMessageCapture::~TMessageCapture() { SetDialogHook(FOld); }

}  // namespace zentrel::test
