/*
 * Stores and restores values as raw little-endian bytes at the position of a TStream. Scalars pass
 * through WriteScalar and ReadScalar; arrays are an Int32 count and one memory block, nested
 * arrays and lists a count and one call per row or item. The bytes carry no type marks, so reads
 * must follow the order of the writes. Array and list counts go through CheckCount before memory
 * is taken for them, while strings clamp their count to the bytes left.
 */
#include "core/streams/Streamtools.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>

#include "platform/AnsiCodec.h"

namespace zentrel {

// Scalars and blocks are copied without swapping bytes. On a big-endian machine a stored count of
// 1 (bytes 01 00 00 00) would be read as 16777216.
static_assert(std::endian::native == std::endian::little,
              "the stream formats are little-endian and stored as they lie in memory");

namespace {

[[noreturn]] void RaiseReadError() {
    throw EReadError(QStringLiteral("Stream Read Error"));
}

// Reads a scalar; "Stream Read Error" when no byte comes back. Bytes that a
// short read leaves out stay 0.
template <typename T>
T ReadScalar(TStream& stream) {
    // With only the bytes 05 01 left, an Int32 becomes 261.
    uint8_t bytes[sizeof(T)] = {};
    if (stream.Read(bytes, sizeof(T)) == 0) RaiseReadError();
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// The bytes of T in memory are the stored format, so changing the members of TPoint changes what
// is stored and read.
template <typename T>
void WriteScalar(TStream& stream, T value) {
    stream.WriteBuffer(&value, sizeof(T));
}

// Reads exactly count bytes; a short read is an error.
void ReadExact(TStream& stream, void* buffer, int64_t count) {
    if (count > 0 && stream.Read(buffer, count) != count) RaiseReadError();
}

// Raises unless count items of at least itemSize bytes each fit in the bytes left.
void CheckCount(const TStream& stream, int32_t count, int64_t itemSize) {
    // The product is 64-bit because itemSize is, so a large count cannot wrap: 1000 doubles need
    // 8000 bytes and fail with 80 left. A count of 0 passes exactly at the end of the stream, but
    // raises when the position lies past it, where BytesLeft is negative.
    if (count < 0 || count * itemSize > stream.BytesLeft()) RaiseReadError();
}

// A count that must be present: no byte of it is an error.
int32_t ReadCheckedCount(TStream& stream, int64_t itemSize) {
    int32_t count = ReadInt32(stream);
    CheckCount(stream, count, itemSize);
    return count;
}

// A count read with LoadInt32: nothing read counts as 0.
int32_t LoadCheckedCount(TStream& stream, int64_t itemSize) {
    // Must start at 0, since LoadInt32 leaves the bytes it could not read as they were.
    int32_t count = 0;
    LoadInt32(stream, count);
    CheckCount(stream, count, itemSize);
    return count;
}

template <typename T>
void WriteBlockArray(TStream& stream, const std::vector<T>& values) {
    WriteInt32(stream, static_cast<int32_t>(values.size()));
    stream.WriteBuffer(values.data(), static_cast<int64_t>(values.size() * sizeof(T)));
}

// Reads count items of T as one block after a checked count.
template <typename T>
std::vector<T> ReadBlockItems(TStream& stream, int32_t count) {
    // Relies on count having passed CheckCount: a negative one would turn into a huge size_t here.
    std::vector<T> values(static_cast<size_t>(count));
    ReadExact(stream, values.data(), static_cast<int64_t>(count) * sizeof(T));
    return values;
}

// The count must be present here, unlike with LoadCheckedCount, so an array read at the very end
// of the stream raises instead of coming back empty.
template <typename T>
std::vector<T> ReadCheckedArray(TStream& stream) {
    return ReadBlockItems<T>(stream, ReadCheckedCount(stream, sizeof(T)));
}

template <typename T>
void LoadCheckedArray(TStream& stream, std::vector<T>& values) {
    values.clear();
    values = ReadCheckedArray<T>(stream);
}

// Reads a row count and then each row with readRow; rows cannot outnumber the
// bytes left, so a damaged count cannot make the reader allocate without bound.
template <typename Row, typename ReadRow>
std::vector<Row> ReadRows(TStream& stream, ReadRow readRow) {
    // The minimum is 1 byte per row, not the 4 of a row's own count, which lets a truncated matrix
    // through to ReadDoubleArray: 5 rows with 8 bytes left pass, where 5 * 4 = 20 would raise.
    int32_t rows = ReadCheckedCount(stream, 1);
    std::vector<Row> values;
    values.reserve(static_cast<size_t>(rows));
    for (int32_t i = 0; i < rows; ++i) values.push_back(readRow(stream));
    return values;
}

// Gives 0 to 15 for a digit in either case and -1 for anything else; HexToString relies on the
// negative value to stop.
int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

template <typename Row, typename WriteRow>
void WriteRows(TStream& stream, const std::vector<Row>& rows, WriteRow writeRow) {
    WriteInt32(stream, static_cast<int32_t>(rows.size()));
    for (const Row& row : rows) writeRow(stream, row);
}

TPointArray ReadPointArray(TStream& stream) {
    return ReadCheckedArray<TPoint>(stream);
}

}  // namespace

void WriteInt32(TStream& stream, int32_t value) { WriteScalar(stream, value); }

int32_t ReadInt32(TStream& stream) { return ReadScalar<int32_t>(stream); }

void LoadInt32(TStream& stream, int32_t& value) {
    try {
        stream.Read(&value, sizeof(value));
    } catch (const std::exception&) {
        throw EReadError(QStringLiteral("Stream Read Error (integer)"));
    }
}

void WriteInt64(TStream& stream, int64_t value) { WriteScalar(stream, value); }

void WritePoint(TStream& stream, const TPoint& value) { WriteScalar(stream, value); }

TPoint ReadPoint(TStream& stream) { return ReadScalar<TPoint>(stream); }

void WriteDouble(TStream& stream, double value) { WriteScalar(stream, value); }

double ReadDouble(TStream& stream) { return ReadScalar<double>(stream); }

void LoadDouble(TStream& stream, double& value) { value = ReadDouble(stream); }

void WriteSingle(TStream& stream, float value) { WriteScalar(stream, value); }

// Differs from ReadScalar in ignoring how many bytes were read; the zeroed buffer then yields 0 at
// the end of the stream.
float ReadSingle(TStream& stream) {
    uint8_t bytes[sizeof(float)] = {};
    try {
        stream.Read(bytes, sizeof(bytes));
    } catch (const std::exception&) {
        RaiseReadError();
    }
    float value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

void LoadSingle(TStream& stream, float& value) { value = ReadSingle(stream); }

void WriteByte(TStream& stream, uint8_t value) { WriteScalar(stream, value); }

uint8_t ReadByte(TStream& stream) { return ReadScalar<uint8_t>(stream); }

void LoadByte(TStream& stream, uint8_t& value) { value = ReadByte(stream); }

void WriteDateTime(TStream& stream, TDateTime value) { WriteDouble(stream, value); }

// At the end of the stream value stays as it was, because the result of Read is dropped;
// LoadDouble would raise there.
void LoadDateTime(TStream& stream, TDateTime& value) { stream.Read(&value, sizeof(value)); }

void WriteAnsiString(TStream& stream, const QByteArray& value) {
    WriteInt32(stream, static_cast<int32_t>(value.size()));
    stream.WriteBuffer(value.constData(), value.size());
}

void WriteStringAsAnsi(TStream& stream, const QString& value) {
    WriteAnsiString(stream, ToAnsi(value));
}

QString ReadAnsiString(TStream& stream) {
    int32_t count = ReadInt32(stream);
    // A negative count must go before the clamp, which needs its lower bound 0 not to exceed
    // count. A count of 10 with 6 bytes left then reads 6 bytes without an error.
    if (count < 0) RaiseReadError();
    int64_t length = std::clamp<int64_t>(stream.BytesLeft(), 0, count);
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    ReadExact(stream, bytes.data(), length);
    return FromAnsi(bytes);
}

// The count is in UTF-16 units, not bytes: "AB" is stored as 2 and then 4 bytes, and a surrogate
// pair counts as 2.
void WriteUnicodeString(TStream& stream, const QString& value) {
    WriteInt32(stream, static_cast<int32_t>(value.size()));
    stream.WriteBuffer(value.utf16(), value.size() * 2);
}

QString ReadUnicodeString(TStream& stream) {
    try {
        int32_t count = 0;
        // The result is not checked, so the end of the stream leaves count at 0; ReadAnsiString
        // raises there.
        stream.Read(&count, sizeof(count));
        if (count < 0) RaiseReadError();
        // Only whole units are taken: a count of 10 with 7 bytes left gives 7 / 2 = 3 units, so 6
        // bytes are read and the odd one stays.
        int64_t length = std::clamp<int64_t>(stream.BytesLeft() / 2, 0, count);
        QString text(static_cast<qsizetype>(length), QChar());
        ReadExact(stream, text.data(), length * 2);
        return text;
    } catch (const std::exception&) {
        RaiseReadError();
    }
}

void LoadUnicodeString(TStream& stream, QString& value) {
    value.clear();
    value = ReadUnicodeString(stream);
}

void WritePointArray(TStream& stream, const TPointArray& values) { WriteBlockArray(stream, values); }

void LoadPointArray(TStream& stream, TPointArray& values) { LoadCheckedArray(stream, values); }

void WriteSingleArray(TStream& stream, const TSingleVector& values) {
    WriteBlockArray(stream, values);
}

TSingleVector ReadSingleArray(TStream& stream) { return ReadCheckedArray<float>(stream); }

void LoadSingleArray(TStream& stream, TSingleVector& values) { LoadCheckedArray(stream, values); }

void WriteDoubleArray(TStream& stream, const TDoubleVector& values) {
    WriteBlockArray(stream, values);
}

TDoubleVector ReadDoubleArray(TStream& stream) {
    // Tested before the count is read, so 1 to 3 leftover bytes are not consumed. ReadDoubleMatrix
    // gets its empty rows past the end from this return.
    if (stream.BytesLeft() < 4) return {};
    return ReadCheckedArray<double>(stream);
}

// Goes through LoadCheckedArray, not ReadDoubleArray, so a missing count raises here instead of
// giving an empty array.
void LoadDoubleArray(TStream& stream, TDoubleVector& values) { LoadCheckedArray(stream, values); }

void WriteInt32Array(TStream& stream, const TIntVector& values) { WriteBlockArray(stream, values); }

TIntVector ReadInt32Array(TStream& stream) { return ReadCheckedArray<int32_t>(stream); }

TBoolVector ReadBoolArray(TStream& stream) {
    std::vector<uint8_t> bytes = ReadCheckedArray<uint8_t>(stream);
    TBoolVector values(bytes.size());
    // Stored bytes such as 2 or 255 become plain true.
    std::transform(bytes.begin(), bytes.end(), values.begin(), [](uint8_t b) { return b != 0; });
    return values;
}

void LoadBoolArray(TStream& stream, TBoolVector& values) {
    values.clear();
    values = ReadBoolArray(stream);
}

void LoadDoubleArrayUnchecked(TStream& stream, TDoubleVector& values) {
    values.clear();
    int32_t count = 0;
    LoadInt32(stream, count);
    // Returning before CheckCount turns a negative count into an empty array, where
    // LoadDoubleArray raises; a positive count gets the same check in both.
    if (count <= 0) return;
    CheckCount(stream, count, sizeof(double));
    values = ReadBlockItems<double>(stream, count);
}

void WritePointArrays(TStream& stream, const TPointArrays& values) {
    WriteRows(stream, values, WritePointArray);
}

void LoadPointArrays(TStream& stream, TPointArrays& values) {
    values.clear();
    values = ReadRows<TPointArray>(stream, ReadPointArray);
}

void WriteInt32Matrix(TStream& stream, const TIntMatrix& values) {
    WriteRows(stream, values, WriteInt32Array);
}

void LoadInt32Matrix(TStream& stream, TIntMatrix& values) {
    values.clear();
    values = ReadRows<TIntVector>(stream, ReadInt32Array);
}

void WriteDoubleMatrix(TStream& stream, const TDoubleMatrix& values) {
    WriteRows(stream, values, WriteDoubleArray);
}

TDoubleMatrix ReadDoubleMatrix(TStream& stream) {
    return ReadRows<TDoubleVector>(stream, ReadDoubleArray);
}

void LoadDoubleMatrix(TStream& stream, TDoubleMatrix& values) {
    values.clear();
    values = ReadDoubleMatrix(stream);
}

void WriteAnsiStringList(TStream& stream, const QStringList& list) {
    WriteInt32(stream, static_cast<int32_t>(list.size()));
    for (const QString& line : list) WriteStringAsAnsi(stream, line);
}

void LoadAnsiStringList(TStream& stream, QStringList& list) {
    list.clear();
    // Each string takes at least its 4-byte count, so 3 strings need 12 bytes left. The strings go
    // straight into list: if a later one raises, the earlier ones stay in it.
    int32_t count = LoadCheckedCount(stream, 4);
    for (int32_t i = 0; i < count; ++i) list.append(ReadAnsiString(stream));
}

void WriteStringListOrNil(TStream& stream, const std::optional<QStringList>& list) {
    // The byte separates no list (0) from an empty one (1, then a count of 0).
    WriteByte(stream, list ? 1 : 0);
    if (!list) return;
    WriteInt32(stream, static_cast<int32_t>(list->size()));
    for (const QString& line : *list) WriteUnicodeString(stream, line);
}

std::optional<QStringList> ReadStringListOrNil(TStream& stream) {
    uint8_t present = 0;
    LoadByte(stream, present);
    if (present == 0) return std::nullopt;
    int32_t count = LoadCheckedCount(stream, 4);
    QStringList list;
    list.reserve(count);
    for (int32_t i = 0; i < count; ++i) list.append(ReadUnicodeString(stream));
    return list;
}

void WriteIntList(TStream& stream, const std::vector<intptr_t>& list) {
    WriteInt32(stream, static_cast<int32_t>(list.size()));
    for (intptr_t item : list) WriteInt32(stream, static_cast<int32_t>(item));
}

void LoadIntList(TStream& stream, std::vector<intptr_t>& list) {
    list.clear();
    int32_t count = LoadCheckedCount(stream, 4);
    list.reserve(static_cast<size_t>(count));
    // The Int32 is sign-extended into the slot: -1 comes back as -1, while 4294967301 in a 64-bit
    // slot was stored as 5 and comes back as 5.
    for (int32_t i = 0; i < count; ++i) list.push_back(ReadInt32(stream));
}

QString StringToHex(const QString& text) {
    QString hex;
    hex.reserve(text.size() * 4);
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        // U+20AC becomes "AC20". Width 2 with '0' as fill keeps four digits per unit, which
        // HexToString needs to find the borders between units.
        hex += QStringLiteral("%1%2")
                   .arg(unit & 0xFF, 2, 16, QLatin1Char('0'))
                   .arg(unit >> 8, 2, 16, QLatin1Char('0'))
                   .toUpper();
    }
    return hex;
}

QString HexToString(const QString& hex) {
    QString text;
    text.reserve(hex.size() / 4);
    // One to three digits left over at the end are ignored.
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
        int digits[4];
        for (int k = 0; k < 4; ++k) digits[k] = HexDigitValue(hex[i + k]);
        if (std::any_of(digits, digits + 4, [](int d) { return d < 0; })) break;
        // For "AC20" low is 10 * 16 + 12 = 172 and high is 2 * 16 + 0 = 32, which join to 32 * 256
        // + 172 = 8364, U+20AC.
        const int low = digits[0] * 16 + digits[1];
        const int high = digits[2] * 16 + digits[3];
        text.append(QChar(static_cast<char16_t>(low | (high << 8))));
    }
    return text;
}

}  // namespace zentrel
