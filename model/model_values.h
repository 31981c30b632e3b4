#pragma once
#include <cstdint>

#include "platform/geometry.h"

// The plain values the model's readers share, apart from the records and
// their lock, so that a reader of sizes and ids does not rebuild with them.

// Ids are unsigned 32-bit; all bits set means "no id".
inline constexpr uint32_t kNoId = 0xFFFFFFFFu;

// Width, height and refresh rate.
using Resolution = ResolutionTriple;

// What every resolution setter takes: no picture is 0 pixels or 0 Hz, and
// a size of 0 would stand for the output or input until the next start.
inline constexpr bool IsPositive(const Resolution& r)
{
    return r.width > 0 && r.height > 0 && r.rate > 0;
}

// An input's picture size as a source or child record holds it: positive
// both ways, or 0 x 0, no signal. Anything else a reply or a file gives (an
// end before its start, 0 one way only) shows no picture either and
// becomes 0 x 0 here, whichever path sizes the record; the rate stays.
class SourceSize {
public:
    constexpr SourceSize(const Resolution& size)
        : size_(size.width > 0 && size.height > 0 ? size : Resolution{0, 0, size.rate})
    {
    }
    constexpr operator Resolution() const { return size_; }
    constexpr bool HasPicture() const { return size_.width > 0; }

private:
    Resolution size_;
};
