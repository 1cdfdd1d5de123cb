// SPDX-License-Identifier: MIT
// What reading an input costs: inflate's bytes and operator new's peak, counted for the tests.
#include "readcost.h"

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <zlib.h>

namespace
{

std::atomic<unsigned long long> inflatedin{0}, inflatedout{0};
// held is never reset, as blocks from before startcounting() may be freed after it; base marks
// where a count began.
std::atomic<long long> held{0}, peak{0}, base{0};

void *counted(size_t size)
{
    // malloc(0) may return null, which would look like a failure here.
    void *p = std::malloc(size ? size : 1);
    if (!p)
        return nullptr;
    // The usable size, which can exceed size, is what release() can find again from the pointer
    // alone.
    const long long now = held += (long long)malloc_usable_size(p);
    // A failed exchange reloads top, so the loop ends once peak is at least now, whichever thread
    // raised it.
    for (long long top = peak; now > top && !peak.compare_exchange_weak(top, now);) {
    }
    return p;
}

void release(void *p)
{
    if (!p)
        return;
    // Must come before the free, while the block can still be measured.
    held -= (long long)malloc_usable_size(p);
    std::free(p);
}

} // namespace

void startcounting()
{
    inflatedin = inflatedout = 0;
    // With 1000 bytes held here, a rise to 1500 and a fall to 1200 give a peak of 500.
    base = peak = held.load();
}

readcost readcosts()
{
    readcost c;
    c.inflatedin = inflatedin;
    c.inflatedout = inflatedout;
    c.peak = size_t(peak - base);
    return c;
}

// zlib's inflate, counted: this definition stands before the library's, for libspng's calls too
// (the binary exports it).
extern "C" int inflate(z_streamp stream, int flush)
{
    // RTLD_NEXT looks past this definition, which would otherwise call itself.
    static const auto real = reinterpret_cast<int (*)(z_streamp, int)>(dlsym(RTLD_NEXT, "inflate"));
    const uInt in = stream->avail_in, out = stream->avail_out;
    const int status = real(stream, flush);
    inflatedin += in - stream->avail_in;
    inflatedout += out - stream->avail_out;
    return status;
}

void *operator new(size_t size)
{
    if (void *p = counted(size))
        return p;
    throw std::bad_alloc();
}

void *operator new[](size_t size)
{
    return operator new(size);
}

void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    return counted(size);
}

void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return counted(size);
}

void operator delete(void *p) noexcept
{
    release(p);
}

void operator delete[](void *p) noexcept
{
    release(p);
}

void operator delete(void *p, size_t) noexcept
{
    release(p);
}

void operator delete[](void *p, size_t) noexcept
{
    release(p);
}
