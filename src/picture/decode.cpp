/*
 * Turns a picture file's bytes into a PictureResult. loadPicture reads the file, bounded by
 * kMaxPictureFileBytes, and passes the bytes to decodePicture. decodePicture refuses empty or
 * oversized input, finds the format from the content, and hands off to that format's decoder. Only
 * the PNG decoder takes rowsDecoded and reports rows as it goes; other formats report every row
 * once, after they succeed.
 */
#include "files/read_file.h"
#include "picture/decoders.h"

namespace grondel {

PictureResult decodePicture(std::span<const std::byte> raw, const RowsDecoded& rowsDecoded) {
    using namespace picture_detail;
    const Bytes bytes(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
    if (bytes.empty())
        return refuse(PictureFormat::Unknown, PictureProblem::Empty, "the file is empty");
    // Before a single byte is looked at.
    if (bytes.size() > kMaxPictureFileBytes)
        return refuse(PictureFormat::Unknown, PictureProblem::TooLarge, fileTooLarge(bytes.size()));
    const PictureFormat format = sniffPictureFormat(raw);
    // PNG returns at once because its decoder tells the rows itself; the call after the switch
    // would tell them a second time.
    if (format == PictureFormat::Png)
        return decodePng(bytes, rowsDecoded);
    PictureResult result;
    switch (format) {
    case PictureFormat::Bmp:
        result = decodeBmp(bytes);
        break;
    case PictureFormat::Jpeg:
        result = decodeJpeg(bytes);
        break;
    case PictureFormat::Pnm:
        result = decodePnm(bytes);
        break;
    // Png never reaches here; it is listed so the switch names every format.
    case PictureFormat::Png:
    case PictureFormat::Unknown:
        return refuse(format, PictureProblem::NotAPicture, notAReadablePicture(bytes));
    }
    // Only a picture that was decoded is told, and with all of its rows.
    if (result.ok() && rowsDecoded)
        rowsDecoded(result.picture, result.picture.height());
    return result;
}

PictureResult decodePicture(std::string_view bytes) {
    return decodePicture(std::as_bytes(std::span(bytes.data(), bytes.size())));
}

PictureResult loadPicture(const std::filesystem::path& path, const RowsDecoded& rowsDecoded) {
    files::ReadResult file = files::readFileBounded(path, kMaxPictureFileBytes);
    // A file that cannot be read is refused as Unreadable before any decoding.
    if (!file.ok())
        return picture_detail::refuse(PictureFormat::Unknown, PictureProblem::Unreadable,
                                      std::move(file.error));
    return decodePicture(std::as_bytes(std::span(file.bytes.data(), file.bytes.size())),
                         rowsDecoded);
}

} // namespace grondel
