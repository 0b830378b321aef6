#pragma once
#include "../platform/Files.h"
#include <platform/PixelRect.h>
