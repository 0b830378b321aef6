#pragma once
// One upward include of each form the layer check must reject, among ones it must let pass.

#include "raster/PixelRect.h"
#include "PixelRect.h"
#include <vector>

#include "../app/Shell.h"
#  include "app/Shell.h"
#include <app/Shell.h>
#include "face/DrawClock.h"
