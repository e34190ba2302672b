#pragma once
// TPictures, the program's shared button pictures: two image lists of the
// same pictures, LargeIcons (64 x 64 pixels) and Icons (32 x 32 pixels),
// indexed by picture number. The pictures are icons of the Debian icon
// theme Adwaita (package adwaita-icon-theme, docs/icon-licence.md), read
// from its 48-pixel full-colour set and scaled. Numbers the windows use:
// 11 start (the scan button), 15 stop, 24 normal size, 26 full screen.
// A number without a picture, or a picture whose file is missing, is a null
// image.
//
// The hidden main window makes the one instance (Pictures() between its
// making and its end). Main thread only.

#include <QIcon>
#include <QImage>
#include <QString>
#include <vector>

namespace zentrel {

inline constexpr int PictureStart = 11, PictureStop = 15, PictureNormalSize = 24, PictureFullScreen = 26;

class TImageList {
public:
    TImageList(int Size, const std::vector<QImage>& Sources);
    int Size() const { return FSize; }
    int Count() const { return static_cast<int>(FImages.size()); }
    // Null outside 0 .. Count() - 1.
    QImage Image(int Index) const;
    QIcon Icon(int Index) const;

private:
    int FSize;
    std::vector<QImage> FImages;
};

class TPictures {
public:
    // Reads the pictures from the icon theme under ThemeFolder.
    explicit TPictures(const QString& ThemeFolder = QStringLiteral("/usr/share/icons/Adwaita"));
    ~TPictures();
    TPictures(const TPictures&) = delete;
    TPictures& operator=(const TPictures&) = delete;

    TImageList LargeIcons;
    TImageList Icons;
};

// The program's instance, or null.
TPictures* Pictures();

}  // namespace zentrel
