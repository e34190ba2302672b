/*
 * Turns the bytes of an ini file into lines and back without disturbing the lines nobody changes.
 * Parse sets the byte-order marks aside, cuts the rest into raw lines while they are still bytes,
 * then decodes each line and puts it in the preamble or the latest section. Lookups work on the
 * decoded text while Serialize writes the stored bytes, so an edit has to replace both together,
 * which NewLine does.
 */
#include "platform/IniDocument.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Each break character becomes its own blank, so a CR LF gives two.
QString SingleLine(QString text) {
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Names are looked up as they are written.
QString NameOf(const QString& name) { return SingleLine(name).trimmed(); }

// The code unit of the given width at byte i, in the byte order of the file.
char16_t UnitAt(const QByteArray& bytes, qsizetype i, int width, bool bigEndian) {
    // Without the uchar step a byte such as 0xE9 would sign-extend to 0xFFE9 where char is signed.
    const auto byte = [&](qsizetype k) { return static_cast<char16_t>(uchar(bytes[k])); };
    if (width == 1) return byte(i);
    return bigEndian ? char16_t(byte(i) << 8 | byte(i + 1)) : char16_t(byte(i + 1) << 8 | byte(i));
}

// A line ends at CR LF, LF or a lone CR.
struct TRawLine {
    QByteArray Bytes;
    QByteArray End;
};

// Splits before decoding, so that each line keeps its exact bytes. The index moves by whole code
// units: in UTF-16 the 0x0A byte inside U+010A is not taken for a line end.
std::vector<TRawLine> SplitLines(const QByteArray& bytes, int width, bool bigEndian) {
    std::vector<TRawLine> lines;
    qsizetype start = 0, i = 0;
    // Negative when the input is shorter than one unit, and the loop is then skipped.
    const qsizetype last = bytes.size() - width;  // the last whole code unit starts here
    while (i <= last) {
        const char16_t unit = UnitAt(bytes, i, width, bigEndian);
        if (unit != u'\r' && unit != u'\n') {
            i += width;
            continue;
        }
        qsizetype next = i + width;
        if (unit == u'\r' && next <= last && UnitAt(bytes, next, width, bigEndian) == u'\n')
            next += width;
        lines.push_back({bytes.mid(start, i - start), bytes.mid(i, next - i)});
        start = i = next;
    }
    // The rest has no line end; it may include the odd last byte of a UTF-16 file. Input that ends
    // with a line end adds no empty line here.
    if (start < bytes.size()) lines.push_back({bytes.mid(start), QByteArray()});
    return lines;
}

// Each line is decoded on its own: a byte-order mark inside the file is text
// (those before the first line are kept apart).
constexpr auto LineFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// A byte 0xE9 followed by an ASCII letter is not valid UTF-8, so such a line goes whole to
// FromAnsi, even between lines that are UTF-8.
QString DecodeUtf8OrAnsi(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, LineFlags);
    // Storing the result in a QString is what runs the decoder; hasError has nothing to report
    // before that.
    QString text = utf8(bytes);
    return utf8.hasError() ? FromAnsi(bytes) : text;
}

}  // namespace

// Fills text, bytes and line end to match the file's encoding. IsEntry, Key and Value stay unset:
// a caller that writes an entry must set them, or FindEntry passes over the line.
TIniDocument::TLine TIniDocument::NewLine(const QString& text) const {
    TLine line;
    line.Text = text;
    line.Bytes = text.toUtf8();
    line.End = "\r\n";
    if (FEncoding != TEncoding::Utf8) {
        // Without the WriteBom flag the encoder adds no mark, which in the middle of the file
        // would count as text.
        QStringEncoder encoder(FEncoding == TEncoding::Utf16LE ? QStringConverter::Utf16LE
                                                               : QStringConverter::Utf16BE);
        line.Bytes = encoder(text);
        line.End = encoder(QStringLiteral("\r\n"));
    }
    return line;
}

TIniDocument TIniDocument::Parse(const QByteArray& bytes) {
    TIniDocument doc;
    QByteArray mark;
    if (bytes.startsWith("\xFF\xFE")) {
        doc.FEncoding = TEncoding::Utf16LE;
        mark = "\xFF\xFE";
    } else if (bytes.startsWith("\xFE\xFF")) {
        doc.FEncoding = TEncoding::Utf16BE;
        mark = "\xFE\xFF";
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        mark = "\xEF\xBB\xBF";
    }
    // Repeated marks are all moved to FMarks. One left on the first line would stand before its
    // "[" and hide that section header.
    qsizetype body = 0;
    while (!mark.isEmpty() && bytes.mid(body).startsWith(mark)) body += mark.size();
    doc.FMarks = bytes.left(body);
    const bool utf16 = doc.FEncoding != TEncoding::Utf8;
    QStringDecoder utf16Decoder(doc.FEncoding == TEncoding::Utf16BE ? QStringConverter::Utf16BE
                                                                    : QStringConverter::Utf16LE,
                                LineFlags);
    for (const TRawLine& raw : SplitLines(bytes.mid(body), utf16 ? 2 : 1,
                                    doc.FEncoding == TEncoding::Utf16BE)) {
        TLine line;
        line.Bytes = raw.Bytes;
        line.End = raw.End;
        line.Text = utf16 ? utf16Decoder(raw.Bytes) : DecodeUtf8OrAnsi(raw.Bytes);
        const QString trimmed = line.Text.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            // For "[Plate] x" close is 6, so five characters from index 1 give "Plate"; without a
            // "]" the length -1 takes the rest of the line.
            const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            doc.FSections.push_back({name, line, {}});
            continue;
        }
        // Only the first "=" splits, so "Path = a=b" has the key "Path" and the value "a=b". A
        // commented-out ";Path=a" stays plain text.
        const qsizetype eq = line.Text.indexOf(u'=');
        if (eq >= 0 && !trimmed.startsWith(u';')) {
            line.IsEntry = true;
            line.Key = line.Text.left(eq).trimmed();
            line.Value = line.Text.mid(eq + 1).trimmed();
        }
        // Entries ahead of the first header are kept for Serialize, but lookups search sections
        // only.
        if (doc.FSections.empty())
            doc.FPreamble.push_back(line);
        else
            doc.FSections.back().Lines.push_back(line);
    }
    return doc;
}

QByteArray TIniDocument::Serialize() const {
    std::vector<const TLine*> lines;
    for (const TLine& line : FPreamble) lines.push_back(&line);
    for (const TSection& s : FSections) {
        lines.push_back(&s.Header);
        for (const TLine& line : s.Lines) lines.push_back(&line);
    }
    const qsizetype unit = FEncoding == TEncoding::Utf8 ? 1 : 2;
    QByteArray bytes = FMarks;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The file's last line may have had no line end; one follows it now,
        // after the line's whole code units (half a UTF-16 unit is no text).
        if (lines[i]->End.isEmpty() && i + 1 < lines.size()) {
            // A UTF-16 line of 7 bytes keeps 6 here; the odd byte would shift every unit after it.
            const QByteArray& line = lines[i]->Bytes;
            bytes += line.left(line.size() - line.size() % unit) + NewLine(QString()).End;
        } else {
            bytes += lines[i]->Bytes + lines[i]->End;
        }
    }
    return bytes;
}

const TIniDocument::TSection* TIniDocument::FindSection(const QString& section) const {
    const QString name = NameOf(section);
    for (const TSection& s : FSections)
        if (SameName(s.Name, name)) return &s;
    return nullptr;
}

TIniDocument::TSection* TIniDocument::FindSection(const QString& section) {
    // std::as_const selects the const overload; without it this call would recurse. Casting the
    // const away is sound because this overload runs on a non-const object.
    return const_cast<TSection*>(std::as_const(*this).FindSection(section));
}

const TIniDocument::TLine* TIniDocument::FindEntry(const TSection& s, const QString& key) {
    const QString name = NameOf(key);
    for (const TLine& line : s.Lines)
        if (line.IsEntry && SameName(line.Key, name)) return &line;
    return nullptr;
}

// No value means that the section or key is missing. A line "Key=" gives an empty text instead, so
// TIniFile::ReadString returns that and not its default.
std::optional<QString> TIniDocument::Value(const QString& section, const QString& key) const {
    const TSection* s = FindSection(section);
    const TLine* line = s ? FindEntry(*s, key) : nullptr;
    if (!line) return std::nullopt;
    return line->Value;
}

bool TIniDocument::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

// A name repeated in the file is listed once, as its first header spells it.
QStringList TIniDocument::SectionNames() const {
    QStringList names;
    for (const TSection& s : FSections)
        if (!names.contains(s.Name, Qt::CaseInsensitive)) names << s.Name;
    return names;
}

QStringList TIniDocument::Keys(const QString& section) const {
    QStringList keys;
    if (const TSection* s = FindSection(section))
        for (const TLine& line : s->Lines)
            if (line.IsEntry && !keys.contains(line.Key, Qt::CaseInsensitive)) keys << line.Key;
    return keys;
}

// Expects a name already passed through NameOf, since it goes into the header line as it is. The
// returned reference points into FSections and holds only until that vector next grows or shrinks.
TIniDocument::TSection& TIniDocument::AddSection(const QString& section) {
    // A blank line sets a new section apart from the text before it.
    if (!FSections.empty()) {
        // With no lines yet, the previous header itself stands right above, so a blank line is
        // needed then too.
        auto& lines = FSections.back().Lines;
        if (lines.empty() || !lines.back().Text.trimmed().isEmpty()) lines.push_back(NewLine({}));
    } else if (!FPreamble.empty() && !FPreamble.back().Text.trimmed().isEmpty()) {
        FPreamble.push_back(NewLine({}));
    }
    FSections.push_back({section, NewLine("[" + section + "]"), {}});
    return FSections.back();
}

void TIniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = NameOf(section);
    const QString keyName = NameOf(key);
    const QString text = SingleLine(value);
    TSection* s = FindSection(sectionName);
    if (!s) s = &AddSection(sectionName);
    if (const TLine* old = FindEntry(*s, keyName)) {
        // FindEntry gives a const pointer into this same vector; its offset from data() leads to
        // the writable element.
        auto& target = s->Lines[old - s->Lines.data()];
        // The key keeps the case it was first written with, the line its end.
        TLine line = NewLine(target.Key + "=" + text);
        line.End = target.End;
        line.IsEntry = true;
        line.Key = target.Key;
        // Trimmed as Parse would trim it, so the value reads the same now and after the file is
        // loaded again.
        line.Value = text.trimmed();
        target = line;
        return;
    }
    TLine line = NewLine(keyName + "=" + text);
    line.IsEntry = true;
    line.Key = keyName;
    line.Value = text.trimmed();
    // base() points one past the entry found, so the new line lands right after it and before any
    // trailing comments or blank lines. With no entry at all it equals begin(), directly below the
    // header.
    auto lastEntry = std::find_if(s->Lines.rbegin(), s->Lines.rend(),
                                  [](const TLine& l) { return l.IsEntry; });
    s->Lines.insert(lastEntry.base(), line);
}

// The section header stays even when its last key goes, so SectionExists remains true.
void TIniDocument::DeleteKey(const QString& section, const QString& key) {
    TSection* s = FindSection(section);
    if (!s) return;
    if (const TLine* line = FindEntry(*s, key))
        s->Lines.erase(s->Lines.begin() + (line - s->Lines.data()));
}

// Erasing only the first match would let a later section of the same name show through to lookups.
// Comments between the header and the next one go as well.
void TIniDocument::EraseSection(const QString& section) {
    const QString name = NameOf(section);
    std::erase_if(FSections, [&](const TSection& s) { return SameName(s.Name, name); });
}

}  // namespace zentrel
