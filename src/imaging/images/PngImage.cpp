/*
 * Encodes an image and its keyword/text pairs into the bytes of a PNG file with libpng. Texts are
 * checked as they are added, so encoding starts from pairs a PNG can hold. Encode lays out the
 * rows, colour table and text records, and WritePng passes them to libpng, whose callbacks collect
 * the bytes and any error message in one shared state. Both save methods go through Encode, which
 * raises an exception when libpng gives up.
 */
#include "imaging/images/PngImage.h"

#include "platform/Exceptions.h"

#include <png.h>

#include <csetjmp>
#include <string>

namespace zentrel {

namespace {

// Reached by the callbacks through libpng's io pointer and error pointer, which WritePng sets to
// the same object. It must outlive the write struct; out is borrowed from Encode.
struct TPngWriteState {
    QByteArray* out;
    std::string error;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<TPngWriteState*>(png_get_io_ptr(png));
    state->out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

// The bytes go to memory, so there is nothing to flush.
void NoFlush(png_structp) {}

// libpng does not allow an error handler to return, so this one jumps back to the setjmp in
// WritePng. The message is copied first because it may not outlive the jump.
void RecordError(png_structp png, png_const_charp message) {
    auto* state = static_cast<TPngWriteState*>(png_get_error_ptr(png));
    state->error = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The rows in the encoded layout: palette indices or red, green, blue.
QImage EncodedLayout(const QImage& image, bool palette) {
    // Palette rows are already one index byte per pixel. Other formats become three bytes per
    // pixel without alpha, the layout the RGB header in WritePng announces.
    if (palette) return image;
    return image.convertToFormat(QImage::Format_RGB888);
}

// The libpng part; no C++ object with a destructor may live in this frame
// across the jump back from an error.
bool WritePng(const QImage& rows, bool palette, const std::vector<png_color>& colours,
              std::vector<png_text>& texts, TPngWriteState& state) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, RecordError, IgnoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 at first; an error in a later libpng call comes back here with 1 and takes
    // the cleanup path. Neither png nor info changes after this point, so both still hold valid
    // values after the jump.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, AppendBytes, NoFlush);
    png_set_IHDR(png, info, rows.width(), rows.height(), 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, since PNG requires it ahead of the indexed
    // image data.
    if (palette) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    // Rows go one at a time because QImage pads scanlines to 4 bytes: at width 5 an RGB row has 15
    // bytes of pixels in a 16-byte scanline.
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(rows.constScanLine(y)));
    // Text set after the header is written by png_write_end, after the image data.
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

TPngImage::TPngImage(const QImage& image) : FImage(image) {}

namespace {

// Why libpng would not write the keyword as it is (it cuts, drops and
// replaces characters); empty when it can.
QString KeywordFault(const QByteArray& keyword) {
    if (keyword.isEmpty() || keyword.size() > 79) return QStringLiteral("it must have 1 to 79 characters");
    for (char c : keyword) {
        // A plain char may be signed; without the cast the Latin-1 code 233 could read as -23 and
        // be refused as a control character.
        const auto code = static_cast<uchar>(c);
        if (code < 32 || (code > 126 && code < 161))
            return QStringLiteral("it holds the character code %1, which is no printable Latin-1").arg(code);
    }
    if (keyword.startsWith(' ') || keyword.endsWith(' ') || keyword.contains("  "))
        return QStringLiteral("it begins or ends with a blank or holds two blanks in a row");
    return QString();
}

}  // namespace

void TPngImage::AddText(const QByteArray& keyword, const QByteArray& text) {
    const QString fault = KeywordFault(keyword);
    if (!fault.isEmpty())
        throw Exception(QStringLiteral("The PNG text keyword \"%1\" cannot be written: %2")
                            .arg(QString::fromLatin1(keyword), fault));
    // libpng takes an uncompressed text only up to its first zero byte, so the rest would be lost.
    if (text.contains('\0'))
        throw Exception(QStringLiteral("The PNG text \"%1\" cannot be written: it holds a zero byte")
                            .arg(QString::fromLatin1(keyword)));
    FTexts.emplace_back(keyword, text);
}

QByteArray TPngImage::Encode() const {
    if (FImage.isNull()) throw Exception(QStringLiteral("PNG encoding failed: the image is empty"));
    // An indexed image without colours goes the RGB way, because a PNG palette needs at least one
    // entry. So does Format_Grayscale8, whose grey 7 is written as 7, 7, 7.
    const bool palette = FImage.format() == QImage::Format_Indexed8 && FImage.colorCount() > 0;
    const QImage rows = EncodedLayout(FImage, palette);
    std::vector<png_color> colours;
    if (palette) {
        for (QRgb c : FImage.colorTable())
            colours.push_back({static_cast<png_byte>(qRed(c)), static_cast<png_byte>(qGreen(c)),
                               static_cast<png_byte>(qBlue(c))});
    }
    // The records only point into FTexts, which stays unchanged until WritePng returns.
    std::vector<png_text> texts(FTexts.size());
    for (size_t k = 0; k < FTexts.size(); ++k) {
        texts[k].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[k].key = const_cast<char*>(FTexts[k].first.constData());
        texts[k].text = const_cast<char*>(FTexts[k].second.constData());
        texts[k].text_length = static_cast<size_t>(FTexts[k].second.size());
    }
    QByteArray out;
    TPngWriteState state{&out, {}};
    if (!WritePng(rows, palette, colours, texts, state))
        throw Exception(QStringLiteral("PNG encoding failed: %1").arg(QString::fromStdString(state.error)));
    return out;
}

void TPngImage::SaveToStream(TStream& stream) const {
    // Encoding finishes before the first write, so a failure leaves the stream untouched.
    const QByteArray bytes = Encode();
    stream.WriteBuffer(bytes.constData(), bytes.size());
}

void TPngImage::SaveToFile(const QString& fileName) const {
    TFileStream file(fileName, TFileMode::fmCreate);
    SaveToStream(file);
}

}  // namespace zentrel
