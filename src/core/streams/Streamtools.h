#pragma once
// Binary stream primitives: single values, strings, arrays and lists written to
// and read from any TStream at its position. Every stored format of the program
// is built from them. All values are little-endian and unaligned; counts are
// Int32 and stand directly before what they count. Write puts a value, Read
// returns it, Load stores it into the caller's variable.
//
// Readers raise EReadError with the text "Stream Read Error" (or "Stream Read
// Error (integer)" for LoadInt32). A count read from a stream is never trusted:
// a negative count, or one whose items cannot all lie in the bytes left, raises
// the error before anything is allocated, and a block that comes back short is
// an error too. Strings are the exception that keeps the stored behaviour: a
// string count larger than the bytes left is cut to them. Errors raised by the
// stream itself pass through unchanged, except where a reader says otherwise.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/numerics/MatrixTypes.h"
#include "platform/PointTypes.h"
#include "core/streams/Streams.h"
#include "platform/DateTime.h"

namespace zentrel {

using TPointArray = std::vector<TPoint>;
using TPointArrays = std::vector<TPointArray>;

// Scalars. A Boolean is a byte: written as 0 or 1, read as true when non-zero.
void WriteInt32(TStream& stream, int32_t value);
// "Stream Read Error" when no byte can be read; a short value has zero high bytes.
int32_t ReadInt32(TStream& stream);
// Reads straight into value: bytes not read keep their old content; any stream
// error becomes "Stream Read Error (integer)".
void LoadInt32(TStream& stream, int32_t& value);
void WriteInt64(TStream& stream, int64_t value);
void WritePoint(TStream& stream, const TPoint& value);
TPoint ReadPoint(TStream& stream);
void WriteDouble(TStream& stream, double value);
double ReadDouble(TStream& stream);
void LoadDouble(TStream& stream, double& value);
void WriteSingle(TStream& stream, float value);
// No byte left gives 0; any stream error becomes "Stream Read Error".
float ReadSingle(TStream& stream);
void LoadSingle(TStream& stream, float& value);
void WriteByte(TStream& stream, uint8_t value);
uint8_t ReadByte(TStream& stream);
void LoadByte(TStream& stream, uint8_t& value);
void WriteDateTime(TStream& stream, TDateTime value);
// Reads straight into value; nothing is checked.
void LoadDateTime(TStream& stream, TDateTime& value);

// Strings. ANSI strings are Windows-1252 bytes; Unicode strings UTF-16LE.
void WriteAnsiString(TStream& stream, const QByteArray& value);
void WriteStringAsAnsi(TStream& stream, const QString& value);
QString ReadAnsiString(TStream& stream);
void WriteUnicodeString(TStream& stream, const QString& value);
// The end of the stream gives an empty text; any error becomes "Stream Read Error".
QString ReadUnicodeString(TStream& stream);
void LoadUnicodeString(TStream& stream, QString& value);

// Arrays: Int32 count, then the items as one block. Readers empty the
// destination first and leave it empty when they fail.
void WritePointArray(TStream& stream, const TPointArray& values);
void LoadPointArray(TStream& stream, TPointArray& values);
void WriteSingleArray(TStream& stream, const TSingleVector& values);
TSingleVector ReadSingleArray(TStream& stream);
void LoadSingleArray(TStream& stream, TSingleVector& values);
void WriteDoubleArray(TStream& stream, const TDoubleVector& values);
// Fewer than 4 bytes left gives an empty array and no error.
TDoubleVector ReadDoubleArray(TStream& stream);
void LoadDoubleArray(TStream& stream, TDoubleVector& values);
void WriteInt32Array(TStream& stream, const TIntVector& values);
TIntVector ReadInt32Array(TStream& stream);
TBoolVector ReadBoolArray(TStream& stream);
void LoadBoolArray(TStream& stream, TBoolVector& values);
// The count is read with LoadInt32 (nothing read gives 0); 0 or less gives an
// empty array.
void LoadDoubleArrayUnchecked(TStream& stream, TDoubleVector& values);

// Nested arrays: Int32 row count, then each row as an array.
void WritePointArrays(TStream& stream, const TPointArrays& values);
void LoadPointArrays(TStream& stream, TPointArrays& values);
void WriteInt32Matrix(TStream& stream, const TIntMatrix& values);
void LoadInt32Matrix(TStream& stream, TIntMatrix& values);
void WriteDoubleMatrix(TStream& stream, const TDoubleMatrix& values);
// Rows lying past the end of the stream come back empty.
TDoubleMatrix ReadDoubleMatrix(TStream& stream);
void LoadDoubleMatrix(TStream& stream, TDoubleMatrix& values);

// Lists.
void WriteAnsiStringList(TStream& stream, const QStringList& list);
void LoadAnsiStringList(TStream& stream, QStringList& list);
// A presence byte (0 = no list), then Int32 count and Unicode strings.
void WriteStringListOrNil(TStream& stream, const std::optional<QStringList>& list);
std::optional<QStringList> ReadStringListOrNil(TStream& stream);
// Integers held in pointer-sized slots; the low 32 bits are stored.
void WriteIntList(TStream& stream, const std::vector<intptr_t>& list);
void LoadIntList(TStream& stream, std::vector<intptr_t>& list);

// Any text as upper-case hex digits of its UTF-16 code units, low byte first
// ("A" gives "4100"), and back. HexToString stops at the first group of four
// that is not all hexadecimal digits.
QString StringToHex(const QString& text);
QString HexToString(const QString& hex);

}  // namespace zentrel
