#pragma once
#include "face/DrawClock.h"
#include "../platform/PixelRect.h"
