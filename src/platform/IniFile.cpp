/*
 * Gives typed access to settings by passing reads and changes through two templates, Read and
 * Modify, which take FLock and choose the document to work on. Normally that is a fresh parse of
 * the file, which Modify writes back if its bytes changed. For an in-memory object or during a
 * batch it is FMemory, and the disk is left alone until EndBatch writes a batch out. The typed
 * readers and writers only convert text on top of ReadString and WriteString.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/Exceptions.h"
#include "platform/NumberText.h"

namespace zentrel {

namespace {

// Reads the file; a missing file is an empty document. Returns false when the
// file exists but cannot be read, with the cause in error.
bool ReadDocument(const QString& fileName, TIniDocument& doc, QString& error) {
    QFile file(fileName);
    if (!file.exists()) {
        doc = TIniDocument();
        return true;
    }
    if (QFileInfo(fileName).isDir()) {
        error = "it is a folder";
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    doc = TIniDocument::Parse(file.readAll());
    return true;
}

}  // namespace

TIniFile::TIniFile(const QString& fileName, bool inMemory)
    : FFileName(fileName), FInMemory(inMemory) {}

TIniFile::TIniFile(const QString& fileName) : TIniFile(fileName, false) {
    if (fileName.isEmpty()) throw Exception("Cannot open settings file: no file name");
    // Read here only to find out whether the file can be read, then dropped, because Read loads
    // the file afresh each time.
    TIniDocument doc;
    QString error;
    if (!ReadDocument(fileName, doc, error))
        throw Exception(QString("Cannot open settings file \"%1\": %2").arg(fileName, error));
}

// The constructor is private and so out of reach of std::make_unique. The name is kept for
// FileName() only.
std::unique_ptr<TIniFile> TIniFile::InMemory(const QString& fileName) {
    return std::unique_ptr<TIniFile>(new TIniFile(fileName, true));
}

// The callback runs with FLock held and must not call back into this object, since one thread
// cannot lock a std::mutex twice. The result is returned by value, as the document from Load() is
// gone afterwards.
template <typename F>
auto TIniFile::Read(F read) const {
    std::lock_guard guard(FLock);
    if (FInMemory || FBatchDepth > 0) return read(FMemory);
    return read(Load());
}

TIniDocument TIniFile::Load() const {
    TIniDocument doc;
    QString error;
    // A file that cannot be read gives the defaults, as a missing one does.
    if (!ReadDocument(FFileName, doc, error)) return TIniDocument();
    return doc;
}

TIniDocument TIniFile::LoadForWrite() const {
    TIniDocument doc;
    QString error;
    // Rewriting a file that could not be read would lose every other setting.
    if (!ReadDocument(FFileName, doc, error))
        throw Exception(QString("Cannot write settings file \"%1\": %2").arg(FFileName, error));
    return doc;
}

// Loading, changing and saving happen under one hold of FLock, so two threads using this object
// cannot drop each other's values.
template <typename F>
void TIniFile::Modify(F change) {
    std::lock_guard guard(FLock);
    if (FInMemory || FBatchDepth > 0) {
        change(FMemory);
        return;
    }
    TIniDocument doc = LoadForWrite();
    // Comparing bytes also catches a write that repeats a line exactly as it stands, which then
    // leaves the file alone.
    const QByteArray before = doc.Serialize();
    change(doc);
    const QByteArray after = doc.Serialize();
    if (after == before) return;  // deleting what is not there creates no file
    WriteDocument(after);
}

void TIniFile::WriteDocument(const QByteArray& bytes) const {
    QSaveFile file(FFileName);
    const bool opened = file.open(QIODevice::WriteOnly);
    // The new file is restricted before it takes the text and the old one's place.
    if (opened && FOwnerOnly) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The order matters: a file that did not open is neither written nor committed. If commit is
    // not reached, QSaveFile discards its temporary file and the old settings stay in place.
    if (!opened || file.write(bytes) < 0 || !file.commit())
        throw Exception(
            QString("Cannot write settings file \"%1\": %2").arg(FFileName, file.errorString()));
}

// FLock is released while work runs, so that work can use this object's own readers and writers;
// the raised FBatchDepth sends them to FMemory. Calls from other threads go there too for that
// time.
void TIniFile::Batch(const std::function<void()>& work) {
    // Stays empty for a batch started inside another on the same thread; EndBatch then returns
    // before comparing.
    QByteArray before;
    {
        std::lock_guard guard(FLock);
        // Only the outermost batch of a file object compares and writes.
        if (FBatchDepth == 0 && !FInMemory) {
            FMemory = LoadForWrite();
            before = FMemory.Serialize();
        }
        // Counted only once LoadForWrite has succeeded: if that throws, no batch is left open.
        ++FBatchDepth;
    }
    try {
        work();
    } catch (...) {
        // What the work wrote before it raised still reaches the file; a
        // failure to write it gives way to the work's own exception.
        try {
            EndBatch(before);
        } catch (...) {
        }
        throw;
    }
    EndBatch(before);
}

void TIniFile::EndBatch(const QByteArray& before) {
    std::lock_guard guard(FLock);
    // The decrement stands first so that it also happens for an in-memory object.
    if (--FBatchDepth > 0 || FInMemory) return;
    const QByteArray after = FMemory.Serialize();
    // By now the depth is 0 and FMemory is cleared, so even if the write throws, later reads go
    // back to the file.
    FMemory = TIniDocument();
    if (after != before) WriteDocument(after);
}

QString TIniFile::ReadString(const QString& Section, const QString& Ident,
                             const QString& Default) const {
    return Read([&](const TIniDocument& doc) { return doc.Value(Section, Ident).value_or(Default); });
}

int TIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const {
    // Must be a named variable, because the string_view below only points into it.
    const QByteArray text = ReadString(Section, Ident, QString()).toLatin1();
    return TextToInt32(std::string_view(text.constData(), static_cast<size_t>(text.size())))
        .value_or(Default);
}

// The default travels through ReadInteger as 1 or 0, so text that TextToInt32 rejects gives
// Default, not false.
bool TIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const {
    bool ok = false;
    const double value = ReadString(Section, Ident, QString()).toDouble(&ok);
    return ok ? value : Default;
}

void TIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
    Modify([&](TIniDocument& doc) { doc.SetValue(Section, Ident, Value); });
}

void TIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value) {
    WriteString(Section, Ident, QString::number(Value));
}

void TIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

void TIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value) {
    WriteString(Section, Ident, FloatToText(Value));
}

// Also true for a section without keys, since only its header is looked for.
bool TIniFile::SectionExists(const QString& Section) const {
    return Read([&](const TIniDocument& doc) { return doc.SectionExists(Section); });
}

bool TIniFile::ValueExists(const QString& Section, const QString& Ident) const {
    return Read([&](const TIniDocument& doc) { return doc.Value(Section, Ident).has_value(); });
}

QStringList TIniFile::ReadSection(const QString& Section) const {
    return Read([&](const TIniDocument& doc) { return doc.Keys(Section); });
}

QStringList TIniFile::ReadSections() const {
    return Read([&](const TIniDocument& doc) { return doc.SectionNames(); });
}

void TIniFile::DeleteKey(const QString& Section, const QString& Ident) {
    Modify([&](TIniDocument& doc) { doc.DeleteKey(Section, Ident); });
}

void TIniFile::EraseSection(const QString& Section) {
    Modify([&](TIniDocument& doc) { doc.EraseSection(Section); });
}

}  // namespace zentrel
