#pragma once
// Small FCS files assembled in tests from their parts, offsets computed here
// from the file layout: a 58-byte HEADER, the TEXT from byte 256 and the
// DATA right behind it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

#include "core/services/ErrorMessages.h"
#include "platform/Dialogs.h"
#include "fcs/FcsStream.h"

namespace zentrel::test {

// magic + version (e.g. "FCS3.0") padded to 10, six right-aligned offsets.
QByteArray HeaderBytes(const QByteArray& version, qint64 textStart, qint64 textEnd, qint64 dataStart,
                       qint64 dataEnd);
// The HEADER, spaces to byte 255, the TEXT, then the DATA. When the TEXT
// has "$NEXTDATA" it is left as written.
QByteArray FcsFile(const QByteArray& version, const QByteArray& text, const QByteArray& data);

// Little- and big-endian bytes of numbers.
QByteArray Le16(std::initializer_list<unsigned> values);
QByteArray Be16(std::initializer_list<unsigned> values);
QByteArray Le32(std::initializer_list<quint32> values);
QByteArray Be32(std::initializer_list<quint32> values);
QByteArray LeF(std::initializer_list<float> values);
QByteArray BeF(std::initializer_list<float> values);
QByteArray LeD(std::initializer_list<double> values);
QByteArray BeD(std::initializer_list<double> values);

using TEvents = std::vector<std::vector<float>>;
using TExtraKeywords = std::vector<std::pair<QByteArray, QByteArray>>;

// A list-mode float file ("$BYTEORD" 1,2,3,4): one parameter per name, one
// row per event, and the extra keywords (no '/' inside them).
QByteArray FloatFile(const QByteArray& version, const QStringList& names, const TEvents& events,
                     const TExtraKeywords& extra = {});

// A file read from memory with its events.
struct TOpenedFile {
    explicit TOpenedFile(const QByteArray& bytes);
    TMemoryStream stream;
    std::unique_ptr<TFCStream> reader;
    TDataSet& Set(int n = 0) { return *reader->dataset[n]; }
};

// The events of a matrix, one row per sample.
TEvents EventsOf(const TNSingleMatrix& m);

// Replaces the message-box hook for the test's lifetime and records the
// texts shown.
class TMessageCapture {
public:
    TMessageCapture();
    ~TMessageCapture();
    QStringList Texts;

private:
    TDialogHook FOld;
};

// Starts the pending-error list for the test's lifetime.
class TErrorCapture {
public:
    TErrorCapture() { StartErrorMessages(); }
    ~TErrorCapture() { StopErrorMessages(); }
    QString Text() const { return PendingErrors()->GetText(); }
};

}  // namespace zentrel::test
