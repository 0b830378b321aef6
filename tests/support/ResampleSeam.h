#pragma once
// The resampler's plain path, which the vector path must match pixel for pixel: what DrawResampled
// does on a processor without AVX2.

#include "raster/Resample.h"

namespace raster {

bool DrawResampledPlain(const PixelRows& face, const PictureRows& picture,
                        const FaceToPictureMap& map, const PixelRect* area, std::size_t areaCount,
                        bool copy);

}  // namespace raster
