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
        if (big) std::reverse(b, b + sizeof(T));
        out.append(b, sizeof(T));
    }
    return out;
}

QByteArray Field(qint64 v) { return QByteArray::number(v).rightJustified(8, ' '); }

}  // namespace

QByteArray HeaderBytes(const QByteArray& version, qint64 textStart, qint64 textEnd, qint64 dataStart,
                       qint64 dataEnd) {
    return version.leftJustified(10, ' ') + Field(textStart) + Field(textEnd) + Field(dataStart) +
           Field(dataEnd) + Field(0) + Field(0);
}

QByteArray FcsFile(const QByteArray& version, const QByteArray& text, const QByteArray& data) {
    const qint64 textEnd = 256 + text.size() - 1;
    const qint64 dataStart = textEnd + 1;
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

}  // namespace zentrel::test
