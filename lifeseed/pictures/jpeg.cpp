// SPDX-License-Identifier: MIT
// The JPEG reader, through libjpeg: decoded at the smallest DCT scale that still gives each cell
// a pixel, its rows averaged as they come, and turned upright as its EXIF orientation says.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, whose types it uses.
#include <jerror.h>

#include "rowsink.h"
#include "text.h"

namespace
{

// A JPEG of one scan streams through the decoder, a few rows of blocks at a time; one of several
// scans (a progressive one) is held whole, every coefficient of it, 2 to 8 bytes a pixel, until
// its last scan is in. And no JPEG may have more scans than a progressive one needs: libjpeg's
// own progressions have 6 to 10, the most thorough a few dozen.
constexpr long streamedpixels = 100, heldpixels = 24;
constexpr int maxscans = 100;
constexpr long maxmemory = 256L << 20; // what libjpeg may allocate, a second guard on held ones

// What decoding a JPEG of several scans costs libjpeg, in nanoseconds of the machine whose figures
// the README gives, as measured there (Release, in process; the worst files fit within 10%): each
// block of each scan, each coefficient slot of its band, each byte of entropy-coded data. A held
// JPEG may cost one second of it, half of the two that a machine half as fast then takes: 24
// megapixels of colour 4:4:4 in libjpeg's own 10 scans are half of it, 100 scans of a component
// each all of it, and 64 MiB of coded grain more.
constexpr double blockcost = 24, coefficientcost = 1.8, bytecost = 24, maxcost = 1e9;

// EXIF's orientation tag in the TIFF data of an APP1 segment: 1, as stored, unless the tag is
// there, a single SHORT of 1 to 8, in the first IFD.
int tifforientation(std::string_view t)
{
    // The byte order, the mark 42 and the first IFD's offset: 8 bytes, or no orientation.
    const bool little = t.substr(0, 4) == std::string_view("II*\0", 4);
    if (t.size() < 8 || (!little && t.substr(0, 4) != std::string_view("MM\0*", 4)))
        return 1;
    const auto u16 = [&](size_t at) {
        const uint32_t a = uint8_t(t[at]), b = uint8_t(t[at + 1]);
        return little ? b << 8 | a : a << 8 | b;
    };
    const auto u32 = [&](size_t at) {
        return little ? u16(at + 2) << 16 | u16(at) : u16(at) << 16 | u16(at + 2);
    };
    const size_t ifd = u32(4);
    if (ifd > t.size() || t.size() - ifd < 2)
        return 1;
    const size_t entries = u16(ifd);
    for (size_t i = 0; i < entries && t.size() - ifd - 2 >= 12 * (i + 1); i++) {
        const size_t at = ifd + 2 + 12 * i;
        if (u16(at) == 0x0112) {
            const uint32_t v = u16(at + 8);
            return u16(at + 2) == 3 && u32(at + 4) == 1 && v >= 1 && v <= 8 ? int(v) : 1;
        }
    }
    return 1;
}

// What a walk over the file's markers finds, before libjpeg is given it: the orientation of the
// first EXIF APP1 segment before the first scan (1 where there is none), and how many scans there
// are, counted as libjpeg reads them: bytes that are no marker are passed over, and a scan's
// entropy-coded data ends at the first 0xff that is followed by neither 0, a fill 0xff nor a
// restart marker. Each length is checked; the walk ends at EOI, the file's end or past maxscans.
struct markers {
    int orientation = 1;
    int scans = 0;
    bool ended = false;         // EOI reached: the file is not cut short
    long width = 0, height = 0; // the first frame header's
    int frame = 0;              // and its marker
    double blockscans = 0;      // of every scan, the 8 x 8 blocks of the components it codes
    double coefficients = 0;    // and of those blocks, the coefficients of the scan's band
    double entropybytes = 0;    // the scans' entropy-coded data
    int framecomponents = 0;    // the frame's components
    int scancomponents = 0;     // and those of its first scan
    size_t headers = 0;         // where the first scan's data begins, 0 if not within the bytes
};

// The 8 x 8 blocks of each component that a frame header of a width x height picture declares,
// by its id, as its sampling factors make them; none of a header too short to hold them.
struct framecomponents {
    int count = 0;
    int id[10] = {};
    double blocks[10] = {};
};

framecomponents components(std::string_view b, size_t at, size_t length, long width, long height)
{
    framecomponents f;
    const int n = length >= 8 ? uint8_t(b[at + 9]) : 0;
    if (n < 1 || n > 10 || length < 8 + 3 * size_t(n))
        return f;
    int hmax = 1, vmax = 1;
    for (int i = 0; i < n; i++) {
        const uint8_t factors = uint8_t(b[at + 11 + 3 * size_t(i)]);
        hmax = std::max(hmax, factors >> 4);
        vmax = std::max(vmax, factors & 15);
    }
    for (int i = 0; i < n; i++) {
        const uint8_t factors = uint8_t(b[at + 11 + 3 * size_t(i)]);
        const long w = (width * (factors >> 4) + hmax - 1) / hmax;
        const long h = (height * (factors & 15) + vmax - 1) / vmax;
        f.id[i] = uint8_t(b[at + 10 + 3 * size_t(i)]);
        f.blocks[i] = double((w + 7) / 8) * double((h + 7) / 8);
    }
    f.count = n;
    return f;
}

markers walkmarkers(std::string_view b)
{
    markers m;
    framecomponents f;
    bool exif = false;
    for (size_t at = 2; at + 1 < b.size() && m.scans <= maxscans;) {
        const uint8_t marker = uint8_t(b[at + 1]);
        if (uint8_t(b[at]) != 0xff || marker == 0xff || marker == 0) {
            at++;
            continue;
        }
        if (marker == 0xd9) {
            m.ended = true;
            break;
        }
        if (marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2; // a marker without a length
            continue;
        }
        if (b.size() - at < 4)
            break;
        const size_t length = size_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
        if (length < 2 || length > b.size() - at - 2)
            break;
        if (marker == 0xe1 && !exif && m.scans == 0 && length >= 8 &&
            b.compare(at + 4, 6, "Exif\0\0", 6) == 0) {
            m.orientation = tifforientation(b.substr(at + 10, length - 8));
            exif = true;
        }
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame && m.width == 0 && length >= 7) {
            m.height = long(uint8_t(b[at + 5])) << 8 | uint8_t(b[at + 6]);
            m.width = long(uint8_t(b[at + 7])) << 8 | uint8_t(b[at + 8]);
            m.frame = marker;
            f = components(b, at, length, m.width, m.height);
        }
        if (marker == 0xda && length >= 3) {
            // Its components' ids, then the first and last coefficient of its band.
            const size_t n = uint8_t(b[at + 4]);
            double blocks = 0;
            for (size_t i = 0; i < n && 3 + 2 * (i + 1) <= length; i++)
                for (int c = 0; c < f.count; c++)
                    if (f.id[c] == uint8_t(b[at + 5 + 2 * i]))
                        blocks += f.blocks[c];
            const int first = 5 + 2 * n <= length ? uint8_t(b[at + 5 + 2 * n]) : 0;
            const int last = 6 + 2 * n <= length ? uint8_t(b[at + 6 + 2 * n]) : 63;
            if (m.scans == 0) {
                m.scancomponents = int(n);
                m.framecomponents = f.count;
                m.headers = at + 2 + length;
            }
            m.blockscans += blocks;
            m.coefficients += blocks * std::max(1, std::min(last, 63) - first + 1);
        }
        at += 2 + length;
        if (marker == 0xda) {
            m.scans++;
            const size_t from = at;
            while (at + 1 < b.size() &&
                   (uint8_t(b[at]) != 0xff || b[at + 1] == 0 || uint8_t(b[at + 1]) == 0xff ||
                    (uint8_t(b[at + 1]) >= 0xd0 && uint8_t(b[at + 1]) <= 0xd7)))
                at++;
            m.entropybytes += double(at - from);
        }
    }
    return m;
}

// libjpeg refuses a side longer than its most as it reads the first scan's header, in words of
// its own; the frame header says so before.
void sidelimit(const markers &found, const std::string &name)
{
    if (found.width > JPEG_MAX_DIMENSION || found.height > JPEG_MAX_DIMENSION)
        throw patternerror(name + ": a JPEG of " + std::to_string(found.width) + " x " +
                           std::to_string(found.height) +
                           " pixels; lifeseed reads JPEGs of at most " +
                           std::to_string(JPEG_MAX_DIMENSION) + " pixels a side");
}

// Whether the headers up to the first scan show a picture of one scan: a sequential frame
// (Huffman or arithmetic) whose first scan codes all its components has no other.
bool onescan(const markers &m)
{
    const bool sequential = m.frame == 0xc0 || m.frame == 0xc1 || m.frame == 0xc9;
    return m.headers > 0 && sequential && m.scancomponents == m.framecomponents;
}

// What a decoding holds. libjpeg reports a fatal error by calling error_exit, which must not
// return; it jumps back to parsejpeg, and so all that parsejpeg uses after the jump lives here,
// on the heap, where the jump leaves its values alone.
struct decoder {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
    rowsink pixels;
    std::vector<JSAMPLE> samples; // a row as decoded
    std::vector<double> row;      // and as luminance
    jpeg_source_mgr source{};     // the file, as libjpeg reads it
    const bytesource *in = nullptr;
    std::vector<JOCTET> buffer; // the bytes read and not yet taken
    bool eof = false;           // the file's end reached
    std::exception_ptr error;   // what reading threw, thrown again once out of libjpeg
    ~decoder()
    {
        jpeg_destroy_decompress(&cinfo); // nothing, if it was never created
    }
};

[[noreturn]] void fatal(j_common_ptr cinfo)
{
    decoder *d = static_cast<decoder *>(cinfo->client_data);
    (*cinfo->err->format_message)(cinfo, d->message);
    std::longjmp(d->jump, 1);
}

// The source manager's buffer filled from the file. At its end libjpeg is given an EOI marker,
// as jpeg_mem_src gives it, and warned: it ends what it was reading with what it has.
boolean fillbuffer(j_decompress_ptr cinfo)
{
    decoder *d = static_cast<decoder *>(cinfo->client_data);
    size_t n = 0;
    try {
        n = (*d->in)(reinterpret_cast<char *>(d->buffer.data()), d->buffer.size());
    } catch (...) {
        d->error = std::current_exception();
    }
    if (d->error)
        std::longjmp(d->jump, 1); // out of libjpeg, and the error thrown again there
    if (n == 0) {
        static const JOCTET eoi[] = {0xff, JPEG_EOI};
        WARNMS(cinfo, JWRN_JPEG_EOF);
        d->eof = true;
        d->source.next_input_byte = eoi;
        d->source.bytes_in_buffer = 2;
        return TRUE;
    }
    d->source.next_input_byte = d->buffer.data();
    d->source.bytes_in_buffer = n;
    return TRUE;
}

void skipbytes(j_decompress_ptr cinfo, long length)
{
    jpeg_source_mgr &s = *cinfo->src;
    for (; length > long(s.bytes_in_buffer); length -= long(s.bytes_in_buffer))
        fillbuffer(cinfo);
    if (length > 0) {
        s.next_input_byte += length;
        s.bytes_in_buffer -= size_t(length);
    }
}

void initsource(j_decompress_ptr) {}
void termsource(j_decompress_ptr) {}

// Warnings, of corrupt or missing data, are not shown: libjpeg goes on as every viewer does.
void quiet(j_common_ptr, int) {}

// Called as the decoder reads its input: stops a file of too many scans as the next one starts,
// should libjpeg find more than the walk over its markers did.
void countscans(j_common_ptr cinfo)
{
    decoder *d = static_cast<decoder *>(cinfo->client_data);
    if (d->cinfo.input_scan_number > maxscans) {
        std::snprintf(d->message, sizeof d->message, "more than %d scans", maxscans);
        std::longjmp(d->jump, 1);
    }
}

// A row of decoded samples as luminance: grey, RGB, or CMYK, whose inks Adobe's files store
// inverted (255 no ink), as libjpeg hands them back. Grey and RGB are opaque, so each sample's
// part of the luminance, an integer, is looked up, and their sum is luminance8's to the last bit.
void rowluminance(const decoder &d, double *row)
{
    const jpeg_decompress_struct &c = d.cinfo;
    const JSAMPLE *s = d.samples.data();
    const JDIMENSION n = c.output_width;
    static const struct parts {
        double of[3][256];
        parts()
        {
            for (int v = 0; v < 256; v++) {
                of[0][v] = luminance8(v, 0, 0, 255) - luminance8(0, 0, 0, 255);
                of[1][v] = luminance8(0, v, 0, 255) - luminance8(0, 0, 0, 255);
                of[2][v] = luminance8(0, 0, v, 255) - luminance8(0, 0, 0, 255);
            }
        }
    } p;
    const auto cmyk = [&](uint32_t ink, uint32_t k) {
        const uint32_t level = c.saw_Adobe_marker ? ink * k : (255 - ink) * (255 - k);
        return (level * 257 + 127) / 255; // of 255 * 255, to 16 bits
    };
    if (c.out_color_space == JCS_GRAYSCALE)
        for (JDIMENSION x = 0; x < n; x++)
            row[x] = p.of[0][s[x]] + p.of[1][s[x]] + p.of[2][s[x]];
    else if (c.out_color_space == JCS_RGB)
        for (JDIMENSION x = 0; x < n; x++, s += 3)
            row[x] = p.of[0][s[0]] + p.of[1][s[1]] + p.of[2][s[2]];
    else
        for (JDIMENSION x = 0; x < n; x++, s += 4)
            row[x] = luminance(cmyk(s[0], s[3]), cmyk(s[1], s[3]), cmyk(s[2], s[3]), 65535);
}

// Decodes the picture into d.pixels, its rows averaged into cells as they come.
// From in, all the file's bytes from the first; when streamed, whether it was cut short is told
// by its end having been reached, else by ended, as the walk over all its markers found.
void decode(decoder &d, const bytesource &in, bool streamed, const std::string &name,
            const pictureoptions &options, int orientation, bool ended, int scans, double cost)
{
    jpeg_decompress_struct *c = &d.cinfo;
    c->err = jpeg_std_error(&d.errors);
    d.errors.error_exit = fatal;
    d.errors.emit_message = quiet;
    c->client_data = &d;
    if (setjmp(d.jump)) {
        if (d.error)
            std::rethrow_exception(d.error);
        // Cut inside a segment, libjpeg reads its own stand-in for the end as the rest of it,
        // and its words then name whatever that made of it.
        if (streamed ? d.eof : !ended)
            throw patternerror(name + ": unreadable JPEG: the file is cut short, or damaged (" +
                               d.message + ")");
        throw patternerror(name + ": unreadable JPEG: " + d.message);
    }
    jpeg_create_decompress(c);
    d.progress.progress_monitor = countscans;
    c->progress = &d.progress;
    c->mem->max_memory_to_use = maxmemory;
    d.in = &in;
    d.buffer.resize(64 << 10);
    d.source.init_source = initsource;
    d.source.fill_input_buffer = fillbuffer;
    d.source.skip_input_data = skipbytes;
    d.source.resync_to_restart = jpeg_resync_to_restart;
    d.source.term_source = termsource;
    c->src = &d.source;
    jpeg_read_header(c, TRUE);

    const bool held = jpeg_has_multiple_scans(c);
    picturelimit(c->image_width, c->image_height, held ? heldpixels : streamedpixels,
                 c->progressive_mode ? "a progressive JPEG"
                 : held              ? "a JPEG of several scans"
                                     : "a JPEG",
                 name);
    if (held && cost > maxcost) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", cost / 1e9);
        throw patternerror(
            name + ": " + (c->progressive_mode ? "a progressive JPEG" : "a JPEG of several scans") +
            " of " + std::to_string(c->image_width) + " x " + std::to_string(c->image_height) +
            " pixels in " + many(scans, "scan") + ", about " + seconds +
            " s of decoding; lifeseed decodes one of at most 1 s");
    }
    if (c->num_components != 1 && c->num_components != 3 && c->num_components != 4)
        throw patternerror(name + ": a JPEG of " + many(c->num_components, "colour component") +
                           "; lifeseed reads grey, colour and CMYK ones");
    d.pixels = startpicture(c->image_width, c->image_height, orientation, options, name);
    c->out_color_space = c->num_components == 1   ? JCS_GRAYSCALE
                         : c->num_components == 3 ? JCS_RGB
                                                  : JCS_CMYK;
    // The smallest of libjpeg's scales, m/8, at which the picture is at least a pixel for each
    // cell: the inverse DCT does most of the shrinking, for next to nothing. Its size at that
    // scale is image_width * m / 8 pixels, of which libjpeg's last one may be a part; a picture
    // that is not to shrink is decoded at its own size, as it is stored.
    const long wide = c->image_width, high = c->image_height;
    for (unsigned m = 1; m <= 8; m++) {
        c->scale_num = m;
        c->scale_denom = 8;
        if (wide * m >= 8L * d.pixels.outwidth && high * m >= 8L * d.pixels.outheight)
            break;
    }
    jpeg_calc_output_dimensions(c);
    jpeg_start_decompress(c);
    picturerows(d.pixels, int(c->output_width), int(c->output_height), wide * c->scale_num,
                high * c->scale_num);
    d.samples.resize(size_t(c->output_width) * c->output_components);
    d.row.resize(c->output_width);
    while (c->output_scanline < c->output_height) {
        JSAMPROW rows[] = {d.samples.data()};
        if (jpeg_read_scanlines(c, rows, 1) != 1)
            break;
        rowluminance(d, d.row.data());
        addrow(d.pixels, d.row.data());
    }
    // Whatever follows the last row is never read.
    jpeg_abort_decompress(c);
}

} // namespace

bool jpegstreams(std::string_view head)
{
    const markers found = walkmarkers(head);
    return found.headers == 0 || onescan(found);
}

void jpegheader(std::string_view head, const std::string &name)
{
    const markers found = walkmarkers(head);
    if (found.width == 0)
        return;
    sidelimit(found, name);
    // Progressive frames are held; whether a sequential one has more scans than one, its first
    // bytes may not say, and it is held to the streamed limit here, to its own when decoded.
    const bool progressive =
        found.frame == 0xc2 || found.frame == 0xc6 || found.frame == 0xca || found.frame == 0xce;
    picturelimit(found.width, found.height, progressive ? heldpixels : streamedpixels,
                 progressive ? "a progressive JPEG" : "a JPEG", name);
}

pattern parsejpeg(const std::string &bytes, const std::string &name, const pictureoptions &options)
{
    const markers found = walkmarkers(bytes);
    if (found.scans > maxscans)
        throw patternerror(name + ": a JPEG of more than " + std::to_string(maxscans) + " scans");
    sidelimit(found, name);
    const auto d = std::make_unique<decoder>();
    const double cost = found.blockscans * blockcost + found.coefficients * coefficientcost +
                        found.entropybytes * bytecost;
    decode(*d, memorysource(bytes), false, name, options, found.orientation, found.ended,
           found.scans, cost);
    return picturecells(d->pixels);
}

pattern parsejpeg(const bytesource &in, const std::string &name, const pictureoptions &options)
{
    // The headers, up to where the first scan's data begins, read first: they say whether the
    // picture has one scan, and give its orientation.
    std::string bytes;
    markers found;
    for (size_t n = 1; n > 0 && found.headers == 0;) {
        // Read in steps that double, so that headers however long are walked over a few times.
        const size_t have = bytes.size();
        bytes.resize(have + std::max<size_t>(have, 64 << 10));
        n = in(bytes.data() + have, bytes.size() - have);
        bytes.resize(have + n);
        found = walkmarkers(bytes);
    }
    if (!onescan(found)) {
        for (size_t n = 1; n > 0;) {
            const size_t have = bytes.size();
            bytes.resize(std::max<size_t>(2 * have, 64 << 10));
            n = in(bytes.data() + have, bytes.size() - have);
            bytes.resize(have + n);
        }
        return parsejpeg(bytes, name, options);
    }
    sidelimit(found, name);
    // The headers again, then the rest as it comes.
    size_t given = 0;
    const bytesource rest = [&](char *to, size_t length) {
        if (given < bytes.size()) {
            const size_t n = std::min(length, bytes.size() - given);
            bytes.copy(to, n, given);
            given += n;
            return n;
        }
        return in(to, length);
    };
    const auto d = std::make_unique<decoder>();
    decode(*d, rest, true, name, options, found.orientation, true, found.scans, 0);
    return picturecells(d->pixels);
}
