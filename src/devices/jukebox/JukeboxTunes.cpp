/*
 * Turns tunes written as text into lists of frequencies and durations. The first call of
 * JukeboxTuneTable parses all the texts: Parse cuts a text into words, Frequency gives the pitch
 * of a note name, and the beats times the tune's Beat give the seconds. The two factors are only
 * copied into the tune; the player multiplies by them. Texts and factors are matched by index
 * alone, so a new tune needs an entry at the same place in all three tables. The words are not
 * checked, so a text must keep strictly to its format.
 */
#include "devices/jukebox/JukeboxTunes.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cmath>

namespace zentrel {

namespace {

// A tune written as "NOTE:beats" words: a note name with its octave ("C4",
// "F#5"; A4 is 440 Hz, equal temperament) or "R" for a rest, and its length
// in beats of the tune.
struct TTuneText {
    double Beat;  // s
    const char* Text;
};

// The string pieces of a tune are joined without a separator, so each piece but the last must end
// in a space. Without it "A4:1" and "F4:1" would become "A4:1F4:1", which parses as one A4 of
// length 0, and the F4 would be lost.
constexpr TTuneText kTexts[JukeboxTuneCount] = {
    {0.2,  // 98 notes
         "C4:2 B3:2 C4:2 E4:2 A4:3 B4:1 C5:3 C5:1 E4:2 D4:1 E4:1 G4:2 E4:2 F4:2 D4:2 G4:2 A4:1 "
         "F4:1 R:1 E4:2 E4:1 F4:1 G4:2 E4:2 D4:2 E4:2 G4:2 R:1 A4:3 F4:1 D4:3 A3:1 G4:2 F4:2 E4:2 "
         "D4:2 C5:1 D5:1 C5:1 B4:1 A4:1 D4:2 E4:2 F4:2 D4:2 B4:1 G4:1 E4:1 B3:1 D4:1 C4:1 D4:2 "
         "F4:1 R:1 E4:1 E4:1 F4:1 G4:1 E4:3 F4:1 D4:3 A4:1 B4:1 G4:1 R:1 G4:2 A4:1 B4:1 B4:2 F4:1 "
         "G4:1 A4:2 F4:1 R:1 B4:2 A4:2 G4:2 F4:2 D4:1 E4:1 C4:2 F4:2 F4:2 G4:2 A4:2 C4:1 B3:1 C4:1 "
         "E4:1 G4:1 B4:1 D5:2 B4:1 C4:1 B3:1 C4:2 E4:1 C5:4"},
    {0.25,  // 58 notes
         "R:2 A4:2 B4:1 C5:1 A4:2 D5:2 C5:1 D5:1 F5:2 A4:1 G4:1 A4:1 C5:1 E5:1 F5:1 G5:1 E5:1 B4:1 "
         "D5:1 F5:1 D5:1 E5:1 F5:1 G5:1 E5:1 C5:2 B4:2 C5:2 E5:2 R:1 F5:3 G5:1 F5:3 E5:1 D5:3 B5:1 "
         "G5:1 E5:1 B4:1 R:1 C5:2 D5:1 B4:1 R:1 F5:1 G5:1 A5:1 A5:1 R:1 D5:2 E5:1 C5:1 B4:1 D5:1 "
         "F5:1 D5:1 R:1 E5:4"},
    {0.25,  // 36 notes
         "D5:1 B4:1 G4:1 D4:1 F#5:2 E5:1 D5:1 C5:2 E5:2 F#5:2 G5:2 G5:2 G4:2 B4:1 D5:1 B4:2 G5:2 "
         "E5:2 C5:2 G4:2 F#5:1 E5:1 D5:2 C5:1 A5:1 B5:1 A5:1 G5:1 F#5:1 D5:1 D5:1 E5:1 F#5:1 E5:1 "
         "F#5:1 G5:4"},
    {0.2,  // 89 notes
         "A4:1 A4:1 A#4:1 C5:1 R:1 A#4:3 A#4:1 C5:3 D5:1 C5:2 D5:2 E5:2 C5:2 R:1 C5:3 A4:1 F4:3 "
         "C4:1 R:1 F5:1 G5:1 F5:2 E5:1 D5:1 G4:2 A4:2 A#4:2 G4:2 C5:1 A4:1 F4:1 C4:1 R:1 D5:1 "
         "A#4:1 G4:1 D4:1 R:1 D5:1 E5:1 C5:1 R:1 A4:1 G4:1 A4:1 C5:1 F5:1 E5:1 D5:2 C5:1 F4:2 A4:1 "
         "C5:1 A4:2 G4:2 A#4:2 D5:2 A#4:2 C5:2 D5:1 C5:1 A#4:2 A4:1 A#4:2 D5:2 F5:2 D5:2 D5:2 E5:1 "
         "C5:1 A4:3 G4:1 A4:3 C5:1 R:1 F4:2 E4:1 F4:1 A4:2 A#4:1 D5:1 F5:1 D5:1 G4:2 A4:2 F4:2 "
         "E5:1 D5:1 C5:4"},
    {0.25,  // 38 notes
         "D5:1 C5:1 D5:1 F5:1 D6:2 A#5:2 G5:2 D5:2 F5:1 A5:1 C6:2 A5:1 A5:1 G5:1 F5:1 E5:1 R:1 "
         "E5:2 G5:2 A#5:2 G5:2 R:1 A5:2 A#5:1 C6:1 A5:2 R:1 D6:1 A#5:1 G5:2 D5:1 F5:3 G5:1 A5:3 "
         "A5:1 G5:1 A5:1 A#5:4"},
    {0.25,  // 10 notes
         "G#5:3 G#5:1 A5:3 B5:1 E6:1 F#6:1 E6:2 D#6:1 C#6:1 C#6:4"},
    {0.25,  // 50 notes
         "D5:1 E5:1 C5:1 G5:1 B5:1 D6:1 B5:1 C5:1 E5:1 G5:1 E5:1 F5:3 G5:1 A5:3 A5:1 D6:1 E6:1 "
         "D6:1 C6:1 B5:1 C5:1 D5:1 E5:1 C5:1 F5:1 G5:1 A5:1 A5:1 G5:3 A5:1 B5:3 G5:1 E5:3 F5:1 "
         "D5:3 G5:2 F5:2 G5:2 B5:2 G5:1 G5:1 A5:2 B5:1 C5:1 B4:1 C5:1 E5:1 D6:3 B5:1 G5:4"},
    {0.25,  // 47 notes
         "G5:1 A5:1 A#5:1 G5:1 A6:2 G6:1 F6:1 D#6:2 A#5:1 D6:1 F6:1 D6:1 D6:2 D#6:2 D6:2 C6:2 "
         "A#5:2 R:1 C6:2 A#5:1 C6:1 D#6:2 D6:1 D#6:1 F6:1 F6:1 G5:1 F5:1 G5:2 A#5:1 R:1 A5:1 A#5:1 "
         "C6:2 A5:1 D6:1 F6:1 A6:1 F6:1 D6:1 D6:1 D#6:1 F6:1 D6:1 C6:1 D6:2 F6:4"},
    {0.4,  // 118 notes
         "C6:3 A5:1 F5:3 C5:1 R:1 A#5:1 C6:1 D6:1 D6:1 A5:1 A#5:1 C6:1 C6:1 D6:1 A#5:1 G5:2 D5:1 "
         "R:1 E6:1 D6:1 C6:1 A#5:1 R:1 A5:2 A#5:1 C6:1 C6:2 C6:2 D6:1 E6:1 E6:2 G5:1 A#5:1 D6:1 "
         "A#5:1 F6:1 G6:1 F6:2 E6:1 D6:1 C6:1 C6:1 D6:1 E6:1 C6:1 D6:1 A#5:1 D6:1 E6:1 C6:1 C6:2 "
         "C6:1 D6:1 E6:2 R:1 D6:1 D6:1 E6:2 F6:1 E6:3 E6:1 F6:3 G6:1 R:1 G5:2 A5:2 A#5:2 G5:2 R:1 "
         "E6:1 E6:1 F6:2 G6:1 R:1 A5:1 A#5:1 C6:1 A5:1 A5:2 A#5:1 G5:1 E6:2 F6:1 G6:1 G6:2 C6:2 "
         "D6:1 A#5:1 R:1 G5:2 A5:2 F5:2 A#5:3 C6:1 D6:3 A#5:1 R:1 A#5:3 C6:1 A5:3 C6:1 D6:1 C6:1 "
         "A#5:1 A5:1 G5:3 A#5:1 D6:3 A#5:1 C6:3 A#5:1 A5:3 G5:1 R:1 C6:2 C6:1 D6:1 E6:4"},
};

// A factor of 0.5 lowers a tune by one octave: a written A4 of 440 Hz is passed on as 220 Hz.
constexpr double kFrequencyFactors[JukeboxTuneCount] = {1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5, 0.5};
// Scales the lengths on top of Beat: one beat of tune 1 lasts 0.25 * 2 = 0.5 s, one of tune 8
// lasts 0.4 * 0.5 = 0.2 s.
constexpr double kDurationFactors[JukeboxTuneCount] = {1, 2, 2, 1, 2, 2, 2, 2, 0.5};

double Frequency(const QString& name) {
    // A letter's place in the string is its semitone above C, the blanks standing for the sharps:
    // C is 0, E 4, F 5, A 9, B 11. The spacing must not be changed.
    static const QString letters = QStringLiteral("C D EF G A B");
    // Answered before the letter lookup, which would give -1 for R. The player recognises a rest
    // by comparing with exactly 0.
    if (name == QLatin1String("R")) return 0;
    const bool sharp = name.size() > 2 && name[1] == QLatin1Char('#');
    const int semitone = int(letters.indexOf(name[0])) + (sharp ? 1 : 0);
    const int octave = name.mid(sharp ? 2 : 1).toInt();
    // Note numbers count semitones, with A4 at 69. C4 is 12 * 5 + 0 = 60, nine below A4, or about
    // 261.6 Hz; F#5 is 12 * 6 + 6 = 78, nine above, or about 740 Hz.
    const int midi = 12 * (octave + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

TJukeboxTune Parse(int index) {
    TJukeboxTune tune;
    tune.FrequencyFactor = kFrequencyFactors[index];
    tune.DurationFactor = kDurationFactors[index];
    const TTuneText& text = kTexts[index];
    for (const QString& word : QString::fromLatin1(text.Text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(QLatin1Char(':'));
        // "C4:2" in tune 0 becomes about 261.6 Hz for 2 * 0.2 = 0.4 s. Beats must be whole
        // numbers, since toInt gives 0 for a text such as "1.5".
        tune.Notes.push_back({Frequency(parts[0]), parts[1].toInt() * text.Beat});
    }
    return tune;
}

}  // namespace

const TJukeboxTune& JukeboxTuneTable(int index) {
    // A local static is initialised once even when several threads arrive together, and it lives
    // until the program ends, so a player may keep the returned reference for a whole tune.
    static const std::array<TJukeboxTune, JukeboxTuneCount> tunes = [] {
        std::array<TJukeboxTune, JukeboxTuneCount> all;
        for (int i = 0; i < JukeboxTuneCount; ++i) all[size_t(i)] = Parse(i);
        return all;
    }();
    if (index < 0 || index >= JukeboxTuneCount) index = JukeboxTuneCount - 1;
    return tunes[size_t(index)];
}

}  // namespace zentrel
