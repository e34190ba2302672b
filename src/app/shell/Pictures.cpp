/*
 * Reads the theme's picture files afresh for both sizes and hands out the scaled results by
 * number. Lists built here have 27 slots, 0 to 26, and four of them name a file, so callers index
 * by picture number directly and get null images in the gaps.
 */
#include "app/shell/Pictures.h"

#include <QPixmap>

namespace zentrel {

namespace {

TPictures* Instance = nullptr;

// Picture number and icon name.
struct TPictureName {
    int Number;
    const char* Name;
};

constexpr TPictureName PictureNames[] = {
    {PictureStart, "media-playback-start"},
    {PictureStop, "media-playback-stop"},
    {PictureNormalSize, "view-restore"},
    {PictureFullScreen, "view-fullscreen"},
};

std::vector<QImage> ReadSources(const QString& ThemeFolder) {
    std::vector<QImage> sources(PictureFullScreen + 1);
    for (const TPictureName& p : PictureNames)
        sources[static_cast<size_t>(p.Number)] = QImage(ThemeFolder + "/48x48/legacy/" + p.Name + ".png");
    return sources;
}

}  // namespace

TImageList::TImageList(int Size, const std::vector<QImage>& Sources) : FSize(Size) {
    FImages.reserve(Sources.size());
    // A null source still takes a slot; skipping it would move the later pictures to wrong
    // numbers.
    for (const QImage& source : Sources)
        FImages.push_back(source.isNull() ? QImage()
                                          : source.scaled(Size, Size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QImage TImageList::Image(int Index) const {
    return Index >= 0 && Index < Count() ? FImages[static_cast<size_t>(Index)] : QImage();
}

QIcon TImageList::Icon(int Index) const {
    const QImage image = Image(Index);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

TPictures::TPictures(const QString& ThemeFolder)
    : LargeIcons(64, ReadSources(ThemeFolder)), Icons(32, ReadSources(ThemeFolder)) {
    Instance = this;
}

TPictures::~TPictures() {
    // A newer instance may have taken the pointer over; it must then stay set.
    if (Instance == this) Instance = nullptr;
}

TPictures* Pictures() { return Instance; }

}  // namespace zentrel
