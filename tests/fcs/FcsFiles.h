#pragma once
// Small FCS files assembled in tests from their parts, offsets computed here
// from the file layout: a 58-byte HEADER, the TEXT from byte 256 and the
// DATA right behind it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/services/ErrorMessages.h"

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

// Starts the pending-error list for the test's lifetime.
class TErrorCapture {
public:
    TErrorCapture() { StartErrorMessages(); }
    ~TErrorCapture() { StopErrorMessages(); }
    QString Text() const { return PendingErrors()->GetText(); }
};

}  // namespace zentrel::test
