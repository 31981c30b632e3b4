#pragma once
// Whether a source's size is a picture's: the rule a source record holds
// its size by (SourceSize), for the sizes a builder reads or works out
// itself. Every builder treats a source without a positive width and height
// as one without signal, and never sends that size to the processor.
#include <cstdint>

#include "model/model_values.h"

inline bool HasSignalSize(int32_t width, int32_t height)
{
    return SourceSize(Resolution{width, height, 0}).HasPicture();
}
inline bool HasSignalSize(const Resolution& size)
{
    return SourceSize(size).HasPicture();
}

// The size a builder reads of a source: its own, or 0 x 0 without signal.
inline Resolution SignalSizeOf(const Resolution& size)
{
    return SourceSize(size);
}
