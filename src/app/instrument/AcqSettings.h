#pragma once
// The keys the instrument window reads at its set-up and writes back, as one
// table: section, key, type, the default at set-up, the control that shows
// the value (none when the value belongs to an object field) and when the
// window writes it. Keys of the main settings file are marked so.
//
// TAcqSettings reads and writes through that table. A read of a missing key,
// of a value not of its type, or of a file that cannot be read gives the
// row's default (or, for a row whose default is the target's present value,
// that value). A write that the file system refuses is reported once per
// window, in an error box; later failures are only logged.

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QWidget;

namespace zentrel {

class TIniFile;

enum class TAcqKeyType { Bool, Int, Float, String };
enum class TAcqWritten { Elsewhere, Close, Destroy };
enum class TAcqFile { Instrument, Main };

struct TAcqSetting {
    const char* Section;
    const char* Key;
    TAcqKeyType Type;
    QVariant Default;         // invalid: the target's present value
    const char* Control;      // the control's object name; nullptr for a field
    TAcqWritten Written;
    TAcqFile File = TAcqFile::Instrument;
};

// Every row, in the order of the settings' description.
const std::vector<TAcqSetting>& AcqSettingsTable();
// The row of a key; raises EAssertionFailed for a key without one.
const TAcqSetting& AcqSetting(const QString& Section, const QString& Key);

// The value a control shows, and setting it (check box, edit, spin box,
// slider, scroll bar, combo box item).
QVariant ControlValue(const QWidget* control);
void SetControlValue(QWidget* control, const QVariant& value);

class TAcqSettings {
public:
    TAcqSettings(QWidget* form, TIniFile* instrumentFile);

    // The row's value from its file; Present stands for a default that is the
    // target's present value (the control's value when the row has one).
    QVariant Read(const QString& Section, const QString& Key, const QVariant& Present = {}) const;
    // Reads the row into its control.
    void Load(const QString& Section, const QString& Key) const;
    void Write(const QString& Section, const QString& Key, const QVariant& Value);
    // Writes the row's control value.
    void Store(const QString& Section, const QString& Key);
    // Runs work inside one batch of the instrument file. When the file
    // cannot be read for writing, work still runs, each read then giving its
    // default; the failure is reported as a write error when Writes is set,
    // and only logged otherwise.
    void Batch(const std::function<void()>& work, bool Writes);

    QWidget* Control(const TAcqSetting& row) const;
    TIniFile* File(const TAcqSetting& row) const;

private:
    void ReportWriteError(const QString& cause);

    QWidget* FForm;
    TIniFile* FInstrumentFile;
    bool FWriteErrorShown = false;
};

}  // namespace zentrel
