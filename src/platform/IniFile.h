#pragma once
// TIniFile: a settings file with write-through. Every read looks at the file
// as it is now, so a value written through one object is seen by the next
// read of any other object on the same file; a missing file, section or key
// gives the default, and reading never creates the file. Every write rewrites
// the whole file atomically (a temporary file renamed over it), changing the
// bytes of the lines it writes and no others; a write that the file system
// refuses raises Exception. Values are text: Booleans are written "1" and "0"
// and read true for any non-zero integer; integers are read as TextToInt32
// reads them ("$FFFFFFFF" is -1); floats are written by FloatToText ("1E-5",
// "0.3") and read with "." whatever the locale. An object made with InMemory keeps its settings in
// memory only, for a run whose settings file cannot be used. Inside Batch
// the file is read once and written once, at the batch's end, however many
// values the batch reads and writes.
// Every operation is safe to call from any thread.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/IniDocument.h"

namespace zentrel {

class TIniFile {
public:
    // Raises Exception when the file exists but cannot be read.
    explicit TIniFile(const QString& fileName);
    static std::unique_ptr<TIniFile> InMemory(const QString& fileName);
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    QString FileName() const { return FFileName; }
    bool IsInMemory() const { return FInMemory; }
    // Every later write leaves the file readable and writable by its owner
    // only (0600), for a file that holds secrets. Set before the file is shared.
    void SetOwnerOnly() { FOwnerOnly = true; }

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    double ReadFloat(const QString& Section, const QString& Ident, double Default) const;

    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    void WriteBool(const QString& Section, const QString& Ident, bool Value);
    void WriteFloat(const QString& Section, const QString& Ident, double Value);

    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Ident) const;
    QStringList ReadSection(const QString& Section) const;  // the keys of a section
    QStringList ReadSections() const;
    void DeleteKey(const QString& Section, const QString& Ident);
    void EraseSection(const QString& Section);

    // Runs work with the file's settings held in memory; what it wrote
    // reaches the file when it returns (or raises). Batches may nest.
    void Batch(const std::function<void()>& work);

private:
    TIniFile(const QString& fileName, bool inMemory);
    TIniDocument Load() const;
    TIniDocument LoadForWrite() const;
    template <typename F>
    void Modify(F change);
    // Calls read with the settings: the file's, or those held in memory.
    template <typename F>
    auto Read(F read) const;
    void WriteDocument(const QByteArray& bytes) const;
    void EndBatch(const QByteArray& before);

    QString FFileName;
    bool FInMemory;
    bool FOwnerOnly = false;
    mutable std::mutex FLock;
    TIniDocument FMemory;
    int FBatchDepth = 0;  // under FLock
};

}  // namespace zentrel
