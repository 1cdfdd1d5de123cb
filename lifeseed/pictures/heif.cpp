// SPDX-License-Identifier: MIT
// The HEIF reader (HEIC and AVIF), through libheif: the primary image decoded whole, turned
// upright by its own transforms, which libheif applies.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <libheif/heif.h>

#include "rowsink.h"
#include "text.h"

namespace
{

// Decoded whole, 4 bytes a pixel, with the codec's planes of the picture and of each tile of a
// grid beside them (a byte and a half a pixel more), up to this many megapixels.
constexpr long heldpixels = 24;

// What decoding costs libheif and its codec, in nanoseconds of the machine whose figures the
// README gives, as measured there (Release, on one core): each pixel, as stored, and each byte of
// the file. HEVC's decoder (libde265) is the costlier; AV1's (dav1d) takes half its time a pixel,
// but a file's codec is not known before it is decoded, and HEVC's costs stand for both. A
// picture may cost one second of it, half of the two that a machine half as fast then takes: a
// phone's 12-megapixel HEIC of 2 MB is 0.92 s of it (0.68 to 0.83 s measured), one of 10 MB
// 1.50 s (1.32 s), one of 13.7 megapixels and 2.1 MB 1.04 s (0.99 s).
constexpr double pixelcost = 65, bytecost = 70, maxcost = 1e9;

// libheif's codecs write their complaints of a broken stream to standard error themselves, and
// libheif gives no way to stop them: while it decodes, standard error is /dev/null, so that a file
// is refused in lifeseed's one line. Not under the sanitizers, whose reports are what a fuzzer
// run is for.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LIFESEED_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LIFESEED_SANITIZED 1
#endif

struct quietstderr {
    int saved = -1;
    quietstderr()
    {
#ifndef LIFESEED_SANITIZED
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        saved = null < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
#endif
    }
    ~quietstderr()
    {
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
    }
};

} // namespace

bool heifbrand(const std::string &bytes, bool *avif)
{
    // An ISO file of brand box first: its size, "ftyp", then its major brand.
    if (bytes.size() < 12 || bytes.compare(4, 4, "ftyp") != 0)
        return false;
    const std::string brand = bytes.substr(8, 4);
    for (const char *b : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"})
        if (brand == b) {
            *avif = false;
            return true;
        }
    for (const char *b : {"avif", "avis"})
        if (brand == b) {
            *avif = true;
            return true;
        }
    return false;
}

pattern parseheif(const std::string &bytes, const std::string &name, const pictureoptions &options)
{
    bool avif = false;
    if (!heifbrand(bytes, &avif))
        throw patternerror(name + ": not a HEIF picture");
    const char *kind = avif ? "AVIF" : "HEIF";
    const auto check = [&](const heif_error &e) {
        if (e.code == heif_error_Ok)
            return;
        std::string why = e.message && *e.message ? e.message : "decoding failed";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        throw patternerror(name + ": unreadable " + kind + ": " + why);
    };
    const std::unique_ptr<heif_context, releasewith<heif_context_free>> context(
        heif_context_alloc());
    if (!context)
        throw patternerror(name + ": unreadable " + std::string(kind) + ": out of memory");
    // libheif's own bound on a side, past which it refuses a file as it reads it, is set past
    // any side a picture may have, so that the sizes are checked below with the other pictures'
    // words, before any pixel is decoded. The tiles of a grid are decoded one after another, in
    // this thread.
    heif_context_set_maximum_image_size_limit(context.get(), 1 << 20);
    heif_context_set_max_decoding_threads(context.get(), 0);
    check(heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(),
                                                     nullptr));
    heif_image_handle *h = nullptr;
    check(heif_context_get_primary_image_handle(context.get(), &h));
    const std::unique_ptr<heif_image_handle, releasewith<heif_image_handle_release>> handle(h);
    // The size as shown, its rotation and mirroring applied, and as stored: each checked.
    const long width = heif_image_handle_get_width(h), height = heif_image_handle_get_height(h);
    const std::string what = std::string(avif ? "an " : "a ") + kind + " picture";
    picturelimit(heif_image_handle_get_ispe_width(h), heif_image_handle_get_ispe_height(h),
                 heldpixels, what, name);
    picturelimit(width, height, heldpixels, what, name);
    const double cost = pixelcost * double(heif_image_handle_get_ispe_width(h)) *
                            double(heif_image_handle_get_ispe_height(h)) +
                        bytecost * double(bytes.size());
    if (cost > maxcost) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", cost / 1e9);
        throw patternerror(name + ": " + what + " of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels in " + std::to_string(bytes.size()) +
                           " bytes, about " + seconds +
                           " s of decoding; lifeseed decodes one of at most 1 s");
    }
    rowsink p = startpicture(width, height, 1, options, name);
    // The images decoded with it, its alpha's among them, each no wider nor taller than its
    // longer side and the 64 pixels of a codec's coding block: a 12 x 10 picture's alpha that
    // claims 38659 x 14437 would have 558 MB allocated for it. (libheif's check asks more than
    // the picture's own sides: at a limit of 12 it refuses a 12 x 10 one.)
    heif_context_set_maximum_image_size_limit(
        context.get(),
        std::max(heif_image_handle_get_ispe_width(h), heif_image_handle_get_ispe_height(h)) + 64);

    // 8-bit RGBA, the alpha not premultiplied; deeper samples are brought to 8 bits by libheif.
    const std::unique_ptr<heif_decoding_options, releasewith<heif_decoding_options_free>> decoding(
        heif_decoding_options_alloc());
    if (!decoding)
        throw patternerror(name + ": unreadable " + std::string(kind) + ": out of memory");
    decoding->ignore_transformations = 0;
    decoding->convert_hdr_to_8bit = 1;
    heif_image *i = nullptr;
    heif_error decoded;
    {
        const quietstderr quiet;
        decoded = heif_decode_image(h, &i, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                                    decoding.get());
    }
    check(decoded);
    const std::unique_ptr<heif_image, releasewith<heif_image_release>> image(i);
    int stride = 0;
    const uint8_t *rgba = heif_image_get_plane_readonly(i, heif_channel_interleaved, &stride);
    if (!rgba || heif_image_get_width(i, heif_channel_interleaved) != width ||
        heif_image_get_height(i, heif_channel_interleaved) != height ||
        heif_image_get_bits_per_pixel_range(i, heif_channel_interleaved) != 8)
        throw patternerror(name + ": unreadable " + kind + ": its decoded image is not " +
                           std::to_string(width) + " x " + std::to_string(height) +
                           " pixels of 8-bit RGBA");
    const bool premultiplied = heif_image_handle_is_premultiplied_alpha(h);

    picturerows(p, int(width), int(height));
    std::vector<double> row(static_cast<size_t>(width));
    for (long y = 0; y < height; y++) {
        const uint8_t *s = rgba + size_t(y) * size_t(stride);
        for (long x = 0; x < width; x++, s += 4)
            row[size_t(x)] = premultiplied ? luminance8premultiplied(s[0], s[1], s[2], s[3])
                                           : luminance8(s[0], s[1], s[2], s[3]);
        addrow(p, row.data());
    }
    return picturecells(p);
}
