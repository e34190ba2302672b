/*
 * Formats a minimiser's progress as text lines and writes them to a stream as single-byte
 * Cyrillic. Header, Iteration and Closing build each line from the number and text helpers and
 * pass it to Line, the one place that encodes text and touches the stream. Nothing but the stream
 * pointer is kept between calls, so the order of the parts is up to the caller.
 */
#include "cameras/minimisers/NelmReport.h"

#include <charconv>

#include "core/streams/Streams.h"

namespace zentrel {

namespace {

constexpr char16_t NoBreakSpace = 0x00A0;

// Width 9 with 5 decimals, "." whatever the locale.
QString Real(double value) {
    // The longest finite double has 309 digits before the point; with sign, point and 5 decimals
    // that is 316 characters, so the conversion cannot run out of room.
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5).ptr;
    // Pads but does not cut: 1.5 becomes "1.50000" with two blanks before it, while -12345.678
    // takes 12 characters and pushes its line out of column.
    return QString::fromLatin1(text, end - text).rightJustified(9, ' ');
}

// Each value followed by a blank, from entry 1 on.
QString Values(const TDoubleVector& v) {
    QString text;
    for (size_t i = 1; i < v.size(); ++i) text += Real(v[i]) + ' ';
    return text;
}

// The texts carry non-breaking spaces between most Russian words; written
// here with '~' in their place for legibility.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8).replace('~', QChar(NoBreakSpace));
}

}  // namespace

QByteArray ToCodePage1251(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        // Both alphabets run in the same order, so one offset maps them: 0x0410 gives 0xC0 and
        // 0x044F gives 0xFF. The letters 0x0401 and 0x0451 lie outside that run and need their own
        // cases.
        if (c < 0x80) out.append(static_cast<char>(c));
        else if (c >= 0x0410 && c <= 0x044F) out.append(static_cast<char>(0xC0 + (c - 0x0410)));
        else if (c == 0x0401) out.append(static_cast<char>(0xA8));
        else if (c == 0x0451) out.append(static_cast<char>(0xB8));
        else if (c == NoBreakSpace) out.append(static_cast<char>(0xA0));
        else out.append('?');
    }
    return out;
}

void TNelmReport::Line(const QString& text) {
    if (!FStream) return;
    const QByteArray bytes = ToCodePage1251(text) + "\r\n";
    FStream->WriteBuffer(bytes.constData(), bytes.size());
}

void TNelmReport::Header(int freeCount, double step, double tolerance, int callLimit,
                         const TDoubleVector& start) {
    Line(Text(" поиск~минимума~по~деформируемому~многограннику~") +
         Text("число~свободных~переменных = ") + QString::number(freeCount));
    Line(Text(" начальный шаг = ") + Real(step) + Text("требуемая~точность = ") +
         Real(tolerance) + Text(" макс.~число~итераций~= ") + QString::number(callLimit));
    Line(Text(" функция~~~~~~~~аргумент"));
    // Header receives no function value, so the value column shows a fixed 0.00000.
    Line(" " + Real(0.0) + " " + Values(start));
}

void TNelmReport::Iteration(int iteration, int calls, const TDoubleMatrix& vertices,
                            const TDoubleVector& values, const std::vector<int>& freeIndexes) {
    Line("Iter = " + QString::number(iteration) + " NFCN = " + QString::number(calls));
    // Rows count from 0 but variables within a row from 1, so freeIndexes apply unshifted.
    for (size_t k = 0; k < vertices.size(); ++k) {
        QString text = " " + Real(values[k]) + " ";
        for (int i : freeIndexes) text += " " + Real(vertices[k][static_cast<size_t>(i)]) + " ";
        Line(text);
    }
}

void TNelmReport::Closing(int iteration, double measure, int calls, double bestValue,
                          const TDoubleVector& result) {
    Line(QString());
    Line(Text(" после~ ") + QString::number(iteration) +
         Text(" итераций~достигнута~точн.=") + Real(measure) +
         Text(" число~вызовов~функции ") + QString::number(calls));
    Line(Text(" функция~~~~~~~~аргумент"));
    Line(" " + Real(bestValue) + " " + Values(result));
}

}  // namespace zentrel
