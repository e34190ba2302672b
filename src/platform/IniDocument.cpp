#include "platform/IniDocument.h"

#include <QStringDecoder>
#include <algorithm>

#include "platform/AnsiCodec.h"

namespace zentrel {

namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString DecodeBytes(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        bytes.startsWith("\xEF\xBB\xBF")) {
        auto encoding = QStringConverter::encodingForData(bytes);
        QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
        return decoder(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? FromAnsi(bytes) : text;
}

// Byte-order marks left after decoding are not part of the first line.
QString DecodeText(const QByteArray& bytes) {
    QString text = DecodeBytes(bytes);
    qsizetype marks = 0;
    while (marks < text.size() && text[marks] == QChar(0xFEFF)) ++marks;
    return text.mid(marks);
}

QString SingleLine(QString text) {
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Names are looked up as they are written.
QString NameOf(const QString& name) { return SingleLine(name).trimmed(); }

}  // namespace

TIniDocument TIniDocument::Parse(const QByteArray& bytes) {
    TIniDocument doc;
    const QStringList lines = DecodeText(bytes).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString text = lines[i];
        if (text.endsWith(u'\r')) text.chop(1);
        if (i == lines.size() - 1 && text.isEmpty()) break;  // after the last line end
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            doc.FSections.push_back({name, text, {}});
            continue;
        }
        TLine line;
        line.Text = text;
        const qsizetype eq = text.indexOf(u'=');
        if (eq >= 0 && !trimmed.startsWith(u';')) {
            line.IsEntry = true;
            line.Key = text.left(eq).trimmed();
            line.Value = text.mid(eq + 1).trimmed();
        }
        if (doc.FSections.empty())
            doc.FPreamble.push_back(text);
        else
            doc.FSections.back().Lines.push_back(line);
    }
    return doc;
}

QByteArray TIniDocument::Serialize() const {
    QString text;
    for (const QString& line : FPreamble) text += line + "\r\n";
    for (const TSection& s : FSections) {
        text += s.Header + "\r\n";
        for (const TLine& line : s.Lines) text += line.Text + "\r\n";
    }
    return text.toUtf8();
}

const TIniDocument::TSection* TIniDocument::FindSection(const QString& section) const {
    const QString name = NameOf(section);
    for (const TSection& s : FSections)
        if (SameName(s.Name, name)) return &s;
    return nullptr;
}

TIniDocument::TSection* TIniDocument::FindSection(const QString& section) {
    return const_cast<TSection*>(std::as_const(*this).FindSection(section));
}

const TIniDocument::TLine* TIniDocument::FindEntry(const TSection& s, const QString& key) {
    const QString name = NameOf(key);
    for (const TLine& line : s.Lines)
        if (line.IsEntry && SameName(line.Key, name)) return &line;
    return nullptr;
}

std::optional<QString> TIniDocument::Value(const QString& section, const QString& key) const {
    const TSection* s = FindSection(section);
    const TLine* line = s ? FindEntry(*s, key) : nullptr;
    if (!line) return std::nullopt;
    return line->Value;
}

bool TIniDocument::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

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

TIniDocument::TSection& TIniDocument::AddSection(const QString& section) {
    // A blank line sets a new section apart from the text before it.
    if (!FSections.empty()) {
        auto& lines = FSections.back().Lines;
        if (lines.empty() || !lines.back().Text.trimmed().isEmpty()) lines.push_back(TLine());
    } else if (!FPreamble.empty() && !FPreamble.back().trimmed().isEmpty()) {
        FPreamble.push_back(QString());
    }
    FSections.push_back({section, "[" + section + "]", {}});
    return FSections.back();
}

void TIniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = NameOf(section);
    const QString keyName = NameOf(key);
    const QString text = SingleLine(value);
    TSection* s = FindSection(sectionName);
    if (!s) s = &AddSection(sectionName);
    TLine line{keyName + "=" + text, true, keyName, text.trimmed()};
    if (const TLine* old = FindEntry(*s, keyName)) {
        auto& target = s->Lines[old - s->Lines.data()];
        line.Key = target.Key;  // keeps the case it was first written with
        line.Text = target.Key + "=" + text;
        target = line;
        return;
    }
    auto lastEntry = std::find_if(s->Lines.rbegin(), s->Lines.rend(),
                                  [](const TLine& l) { return l.IsEntry; });
    s->Lines.insert(lastEntry.base(), line);
}

void TIniDocument::DeleteKey(const QString& section, const QString& key) {
    TSection* s = FindSection(section);
    if (!s) return;
    if (const TLine* line = FindEntry(*s, key))
        s->Lines.erase(s->Lines.begin() + (line - s->Lines.data()));
}

void TIniDocument::EraseSection(const QString& section) {
    const QString name = NameOf(section);
    std::erase_if(FSections, [&](const TSection& s) { return SameName(s.Name, name); });
}

}  // namespace zentrel
