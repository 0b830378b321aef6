/*
 * Holds the skin in use and drops its images.
 */
#include "skin/CurrentSkin.h"

SkinRecord CurrentSkin;

void ReleaseSkinImages() {
  CurrentSkin.dialImage.reset();
  CurrentSkin.hourImage.reset();
  CurrentSkin.minuteImage.reset();
  CurrentSkin.secondImage.reset();
}
