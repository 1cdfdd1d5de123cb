// SPDX-License-Identifier: MIT
// Writing JPEG, GIF, WebP, HEIF and TIFF files with their own libraries, for lifeseed's tests and
// fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct jpegimage {
    int width = 1;
    int height = 1;
    int components = 3; // 1 grey, 3 RGB, 4 CMYK (inks as given, 255 full ink), or any other
    std::vector<uint8_t> samples; // width * height * components, top row first
    int quality = 100;
    bool progressive = false;
    bool subsampled = false; // chroma at half resolution each way (4:2:0), else 4:4:4
    bool ycck = false;       // CMYK stored as YCCK
    bool adobe = true;       // CMYK with Adobe's marker, its inks stored inverted as Adobe does
    std::string app1;        // an APP1 segment's body, such as exif() makes; none if empty
    int scans = 0; // progressive in this many scans, if not 0: the DC of all components, then
                   // each coefficient of each component in two scans of its own, first and refined
};

// The body of an APP1 segment of EXIF data whose first IFD holds only the orientation tag.
std::string exif(int orientation, bool bigendian = false);

// A JPEG of image, as libjpeg writes it.
std::string encodejpeg(const jpegimage &image);

// The JPEG with its frame header, the one that begins with the marker sof ("\xff\xc0" of a
// baseline JPEG, "\xff\xc2" of a progressive one), saying it is width x height.
std::string jpegclaiming(std::string jpeg, const char *sof, int width, int height);

struct gifimage {
    int width = 1; // the logical screen
    int height = 1;
    int left = 0; // the frame on it
    int top = 0;
    int framewidth = 1;
    int frameheight = 1;
    std::vector<uint8_t> palette; // RGB triples, 2 to 256 of them, a power of two
    std::vector<uint8_t> indices; // framewidth * frameheight, top row first
    int transparent = -1;         // the transparent index, or none
    bool interlaced = false;
    bool local = false; // the palette given with the frame, not as the screen's
};

// A GIF of image, one frame, as giflib writes it.
std::string encodegif(const gifimage &image);

// A WebP of 8-bit RGBA pixels, lossless or lossy at quality, as libwebp writes it.
std::string encodewebp(const std::vector<uint8_t> &rgba, int width, int height, bool lossless,
                       int quality = 100);

// A HEIF of 8-bit RGBA pixels (the alpha kept where any pixel is not opaque): HEVC (HEIC) or AV1
// (AVIF), at quality, or lossless in RGB at 4:4:4 as heif-enc -L writes it. libheif stores the
// pixels as given, with irot and imir boxes that turn them, shown, as EXIF's orientation does;
// and EXIF data, if not empty, as its metadata.
std::string encodeheif(const std::vector<uint8_t> &rgba, int width, int height, bool avif,
                       bool lossless, int quality = 90, int orientation = 1,
                       const std::string &exifdata = "");

struct tiffimage {
    int width = 1;
    int height = 1;
    int channels = 3;              // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA (unassociated alpha)
    int depth = 8;                 // 8 or 16 bits a sample
    std::vector<uint16_t> samples; // width * height * channels, top row first
    int orientation = 1;           // the Orientation tag, 1 to 8, or 0 for none
    int rowsperstrip = 0;          // 0: libtiff's default
    int tile = 0;                  // tiles of tile x tile pixels, a multiple of 16, if not 0
    int compression = 1;           // TIFF's: 1 none, 5 LZW, 8 deflate, 32773 PackBits
    bool bigtiff = false;
};

// A TIFF of image, as libtiff writes it.
std::string encodetiff(const tiffimage &image);
