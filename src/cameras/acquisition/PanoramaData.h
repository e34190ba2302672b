#pragma once
// TPanoramaData: the grid of a microscope panorama, kept by the colony
// thread and stored in the instrument's settings file: the folder the images
// go to, and in X and Y a start (stored and shown only), a grid spacing and
// the grid's extent from its origin, all in stage millimetres.

#include <QString>

namespace zentrel {

class TIniFile;

struct TPanoramaData {
    QString PanoramaDir;
    double XStart = 0, XStep = 0, XEnd = 0;
    double YStart = 0, YStep = 0, YEnd = 0;

    // The seven keys of Section; reading takes each key's present value as
    // its default.
    void SaveToIni(const QString& Section, TIniFile& ini) const;
    void LoadFromIni(const QString& Section, TIniFile& ini);
};

}  // namespace zentrel
