// SPDX-License-Identifier: MIT
// Writing JPEG, GIF, WebP, HEIF and TIFF files with their own libraries, for lifeseed's tests and
// fuzz seeds.
#include "picturecraft.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>

namespace
{

// giflib hands each piece of output here; UserData is the string whose address encodegif gave to
// EGifOpen. Returning the full length tells giflib that the write succeeded.
int appendgif(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<std::string *>(gif->UserData)
        ->append(reinterpret_cast<const char *>(data), size_t(length));
    return length;
}

// The writer callback of heif_context_write: user is the string that encodeheif passes as the last
// argument.
heif_error appendheif(heif_context *, const void *data, size_t size, void *user)
{
    static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// Turns libheif's status into an exception, so that encodeheif can stop at any step and leave the
// release of its context, encoder and image to their unique_ptrs.
void heifcheck(const heif_error &e)
{
    if (e.code != heif_error_Ok)
        throw std::runtime_error(std::string("libheif could not write the HEIF: ") + e.message);
}

} // namespace

// Joins a fixed 24-byte prefix, the 4-byte value field and a zero offset: 32 bytes in all. The
// offset 8 in the prefix counts from the byte-order mark, not from "Exif".
std::string exif(int orientation, bool bigendian)
{
    // "Exif", the TIFF header and the first IFD's offset, one entry: tag 0x112, SHORT, 1 value.
    static const char little[] = "Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0";
    // Must stay as long as little, whose size is used for both.
    static const char big[] = "Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01";
    // A SHORT fills the first two of the four value bytes, in either byte order: orientation 6 is
    // 06 00 00 00 in little-endian and 00 06 00 00 in big-endian.
    const std::string value = bigendian ? std::string{'\0', char(orientation), '\0', '\0'}
                                        : std::string{char(orientation), '\0', '\0', '\0'};
    return std::string(bigendian ? big : little, sizeof little - 1) + value +
           std::string(4, '\0'); // no next IFD
}

// Settings are made in the order libjpeg needs, since its later calls overwrite what earlier ones
// set. The standard error manager is used, so a fatal libjpeg error prints its message and ends
// the process instead of throwing.
std::string encodejpeg(const jpegimage &image)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows this buffer itself; out and size are final only after
    // jpeg_finish_compress, and the buffer is then ours to free.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(image.width);
    c.image_height = JDIMENSION(image.height);
    c.input_components = image.components;
    c.in_color_space = image.components == 1   ? JCS_GRAYSCALE
                       : image.components == 3 ? JCS_RGB
                       : image.components == 4 ? JCS_CMYK
                                               : JCS_UNKNOWN;
    // Derives its defaults from in_color_space, so it comes after that field and before every
    // override below.
    jpeg_set_defaults(&c);
    if (image.components == 4) {
        // This call turns the Adobe marker on for both CMYK and YCCK, so the image's own choice
        // has to be stored after it.
        jpeg_set_colorspace(&c, image.ycck ? JCS_YCCK : JCS_CMYK);
        c.write_Adobe_marker = image.adobe;
    }
    jpeg_set_quality(&c, image.quality, TRUE);
    // Sampling factors are relative to the largest one: with the first component at 2x2 and the
    // others at 1x1, the others are stored at half its width and height. With all at 1 nothing is
    // reduced, which replaces libjpeg's own default of 2x2 for luma.
    for (int i = 0; i < c.num_components; i++)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor =
            image.subsampled && i == 0 ? 2 : 1;
    if (image.progressive)
        jpeg_simple_progression(&c);
    std::vector<jpeg_scan_info> scans;
    // This script replaces the one from jpeg_simple_progression. After the DC scan, each AC
    // coefficient k of one component gets a first scan without its lowest bit (Ah 0, Al 1), then a
    // scan adding that bit (Ah 1, Al 0). An AC scan may hold only one component. With 3 components
    // and scans = 101, the 100 AC scans make 50 pairs: 48 cover coefficients 1 to 16, and the last
    // two refine coefficient 17 of components 0 and 1. Three components can fill at most 1 + 63 *
    // 3 * 2 = 379 scans.
    if (image.scans > 0) {
        jpeg_scan_info dc{c.num_components, {0, 1, 2, 3}, 0, 0, 0, 0};
        scans.push_back(dc);
        for (int k = 1; k < 64; k++)
            for (int comp = 0; comp < c.num_components; comp++)
                for (int refined = 0; refined < 2 && int(scans.size()) < image.scans; refined++)
                    scans.push_back({1, {comp}, k, k, refined, 1 - refined});
        // libjpeg keeps only the pointer, so it is taken once the vector has stopped growing, and
        // the vector must live until compression finishes.
        c.scan_info = scans.data();
        c.num_scans = int(scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    // Extra markers are accepted only between jpeg_start_compress and the first scanline.
    if (!image.app1.empty())
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(image.app1.data()),
                          unsigned(image.app1.size()));
    // Adobe's CMYK stores each ink inverted, 0 for full ink.
    const bool inverted = image.components == 4 && image.adobe;
    std::vector<JSAMPLE> row(size_t(image.width) * image.components);
    // jpeg_write_scanlines advances next_scanline, which therefore serves as both loop counter and
    // row index into samples.
    while (c.next_scanline < c.image_height) {
        for (size_t i = 0; i < row.size(); i++) {
            const uint8_t s = image.samples.at(c.next_scanline * row.size() + i);
            row[i] = JSAMPLE(inverted ? 255 - s : s);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    // Writes what is still pending, all of the scans included when there are several, and sets out
    // and size to the finished file.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string jpeg(reinterpret_cast<char *>(out), size);
    std::free(out);
    return jpeg;
}

// Overwrites four bytes of the frame header and leaves the compressed data alone. sof has to be
// the marker this file really uses, as its first occurrence is taken for the header.
std::string jpegclaiming(std::string jpeg, const char *sof, int width, int height)
{
    // After the two marker bytes come a 2-byte length and a 1-byte precision, so height starts at
    // offset 5 and width at 7, both big-endian: 65500 is stored as ff dc.
    const size_t at = jpeg.find(sof);
    jpeg[at + 5] = char(height >> 8), jpeg[at + 6] = char(height);
    jpeg[at + 7] = char(width >> 8), jpeg[at + 8] = char(width);
    return jpeg;
}

// Failures after the open are gathered in ok, which skips further writes but still reaches the
// code that closes the file and frees the colour map, before anything is thrown.
std::string encodegif(const gifimage &image)
{
    std::string out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, appendgif, &error);
    if (!gif)
        throw std::runtime_error(GifErrorString(error));
    std::vector<GifColorType> colours;
    // Takes whole triples only; one or two leftover bytes at the end are ignored.
    for (size_t i = 0; i + 2 < image.palette.size(); i += 3)
        colours.push_back({image.palette[i], image.palette[i + 1], image.palette[i + 2]});
    ColorMapObject *map = GifMakeMapObject(int(colours.size()), colours.data());
    // Extensions, and so transparency, exist only in GIF89a. The version goes out with the screen
    // descriptor, so it is chosen before that.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0,
                                image.local ? nullptr : map) == GIF_OK;
    // A graphics control block applies to the image that follows it, so it is written before the
    // image descriptor.
    if (image.transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = image.transparent;
        GifByteType block[4];
        EGifGCBToExtension(&gcb, block);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, image.left, image.top, image.framewidth, image.frameheight,
                                image.interlaced, image.local ? map : nullptr) == GIF_OK;
    // giflib takes an interlaced frame's rows in the order they are stored: its four passes.
    std::vector<int> order;
    // First row and step of each pass: a frame 10 rows high is sent as 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9.
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto &pass : passes)
        for (int y = pass[0]; image.interlaced && y < image.frameheight; y += pass[1])
            order.push_back(y);
    for (int y = 0; !image.interlaced && y < image.frameheight; y++)
        order.push_back(y);
    for (int y : order) {
        // A copy, because EGifPutLine takes a pointer to writable pixels and image is const.
        std::vector<GifPixelType> row(image.indices.begin() + size_t(y) * image.framewidth,
                                      image.indices.begin() + size_t(y + 1) * image.framewidth);
        ok = ok && EGifPutLine(gif, row.data(), image.framewidth) == GIF_OK;
    }
    // The close stands before ok in the condition so that it runs even after a failure: it writes
    // the trailer and frees gif.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok)
        throw std::runtime_error("giflib could not write the GIF");
    return out;
}

// Uses libwebp's simple calls with their default settings. Lossless ignores quality, and may still
// change the colour of fully transparent pixels, so only the visible ones come back exactly.
std::string encodewebp(const std::vector<uint8_t> &rgba, int width, int height, bool lossless,
                       int quality)
{
    uint8_t *out = nullptr;
    const size_t size =
        lossless ? WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out)
                 : WebPEncodeRGBA(rgba.data(), width, height, width * 4, float(quality), &out);
    if (size == 0)
        throw std::runtime_error("libwebp could not write the WebP");
    std::string webp(reinterpret_cast<char *>(out), size);
    WebPFree(out);
    return webp;
}

// Copies the pixels into a libheif image, encodes it into a context, attaches the EXIF data, then
// writes the context out. The unique_ptrs release in reverse order, so the context goes last.
std::string encodeheif(const std::vector<uint8_t> &rgba, int width, int height, bool avif,
                       bool lossless, int quality, int orientation, const std::string &exifdata)
{
    bool alpha = false;
    // A single pixel below 255 is enough to keep the alpha channel for the whole picture.
    for (size_t i = 3; i < rgba.size(); i += 4)
        alpha = alpha || rgba[i] != 255;
    const std::unique_ptr<heif_context, void (*)(heif_context *)> context(heif_context_alloc(),
                                                                          heif_context_free);
    heif_encoder *encoder = nullptr;
    heifcheck(heif_context_get_encoder_for_format(
        context.get(), avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder));
    const std::unique_ptr<heif_encoder, void (*)(heif_encoder *)> encoding(encoder,
                                                                           heif_encoder_release);
    heif_image *made = nullptr;
    heifcheck(heif_image_create(width, height, heif_colorspace_RGB,
                                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                &made));
    const std::unique_ptr<heif_image, void (*)(const heif_image *)> image(made, heif_image_release);
    heifcheck(heif_image_add_plane(made, heif_channel_interleaved, width, height, 8));
    // libheif may pad its rows, so the target is addressed by stride and not by width * channels.
    int stride = 0;
    uint8_t *to = heif_image_get_plane(made, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    // The source always steps 4 bytes a pixel, the target 3 when alpha is dropped: pixel 2 of the
    // first row then goes from bytes 8 to 10 into bytes 6 to 8.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < channels; c++)
                to[size_t(y) * size_t(stride) + size_t(x) * channels + size_t(c)] =
                    rgba[(size_t(y) * width + x) * 4 + size_t(c)];
    const std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options *)> options(
        heif_encoding_options_alloc(), heif_encoding_options_free);
    options->image_orientation = heif_orientation(orientation);
    heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
    if (lossless) {
        // RGB itself, every sample, as heif-enc -L writes it.
        heifcheck(heif_encoder_set_lossless(encoder, 1));
        // Lossless coding alone is not enough: halved chroma or a rounded conversion to YCbCr
        // would already have changed samples. Hence 4:4:4, the identity matrix and full range.
        heifcheck(heif_encoder_set_parameter(encoder, "chroma", "444"));
        nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
        nclx->full_range_flag = 1;
        heifcheck(heif_image_set_nclx_color_profile(made, nclx));
        // The options hold only this pointer, so nclx may be freed no earlier than after the
        // encoding.
        options->output_nclx_profile = nclx;
    } else {
        heifcheck(heif_encoder_set_lossy_quality(encoder, quality));
    }
    heif_image_handle *handle = nullptr;
    const heif_error encoded =
        heif_context_encode_image(context.get(), made, encoder, options.get(), &handle);
    // Freed before the result is checked, so that a failed encoding does not keep it.
    heif_nclx_color_profile_free(nclx);
    heifcheck(encoded);
    // The metadata belongs to the encoded image, hence the handle, and has to be in the context
    // before it is written.
    if (!exifdata.empty())
        heifcheck(heif_context_add_exif_metadata(context.get(), handle, exifdata.data(),
                                                 int(exifdata.size())));
    heif_image_handle_release(handle);
    std::string out;
    heif_writer writer{1, appendheif};
    heifcheck(heif_context_write(context.get(), &writer, &out));
    return out;
}

std::string encodetiff(const tiffimage &image)
{
    // Written by libtiff to an anonymous file in memory, then read back whole.
    const int fd = memfd_create("tiff", MFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("no memory file for the TIFF");
    // TIFFClose closes the descriptor it was given: a copy, so that fd is still there to read.
    TIFF *tif = TIFFFdOpen(dup(fd), "tiff", image.bigtiff ? "w8" : "w");
    if (!tif) {
        close(fd);
        throw std::runtime_error("libtiff could not open the TIFF");
    }
    const int channels = image.channels;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(image.depth));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 uint16_t(channels >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(image.compression));
    if (channels == 2 || channels == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    if (image.orientation)
        TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(image.orientation));
    // row counts samples, not bytes: 6000 pixels of 3 channels make 18000, which take 36000 bytes
    // at 16 bits.
    const size_t bytes = size_t(image.depth / 8), row = size_t(image.width) * channels;
    // Stores v as sample number at of the buffer; at depth 8 only its low byte is kept.
    const auto sample = [&](std::vector<uint8_t> &to, size_t at, uint16_t v) {
        if (bytes == 2)
            std::memcpy(&to[at * 2], &v, 2); // the machine's own order, as libtiff writes it
        else
            to[at] = uint8_t(v);
    };
    bool ok = true;
    if (image.tile) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(image.tile));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(image.tile));
        std::vector<uint8_t> tile(size_t(image.tile) * image.tile * channels * bytes);
        for (int ty = 0; ty < image.height; ty += image.tile)
            for (int tx = 0; tx < image.width; tx += image.tile) {
                // Edge tiles are stored at full size. At width 6000 with tiles of 256, the 24th
                // column has 112 pixels of picture; the rest must be zero, not remains of the
                // previous tile.
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = 0; y < image.tile && ty + y < image.height; y++)
                    for (int x = 0; x < image.tile && tx + x < image.width; x++)
                        for (int c = 0; c < channels; c++)
                            sample(tile, (size_t(y) * image.tile + x) * channels + size_t(c),
                                   image.samples[size_t(ty + y) * row + size_t(tx + x) * channels +
                                                 size_t(c)]);
                ok = ok && TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
            }
    } else {
        // libtiff works out its default from the size of a row, so width, channels and depth have
        // to be set by now.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                     image.rowsperstrip ? uint32_t(image.rowsperstrip)
                                        : TIFFDefaultStripSize(tif, 0));
        std::vector<uint8_t> line(row * bytes);
        for (int y = 0; y < image.height; y++) {
            for (size_t i = 0; i < row; i++)
                sample(line, i, image.samples[size_t(y) * row + i]);
            ok = ok && TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) >= 0;
        }
    }
    // Closing flushes the last data and writes the directory, so the file's size is known only
    // afterwards.
    TIFFClose(tif);
    // The copy made by dup shares its file offset with fd; seeking to the end gives the size, and
    // pread then reads from 0 whatever that offset is.
    std::string out(size_t(lseek(fd, 0, SEEK_END)), '\0');
    ok = ok && pread(fd, out.data(), out.size(), 0) == ssize_t(out.size());
    close(fd);
    if (!ok)
        throw std::runtime_error("libtiff could not write the TIFF");
    return out;
}
