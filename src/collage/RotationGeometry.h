#pragma once

#include "framework/CRect.h"

// Replaces r by the axis-aligned box around r turned by angle degrees about its centre.
void GetRotatedBounds(int angle, RECT& r);

// Resizes r about its centre, keeping its aspect ratio, so that the picture it stands for,
// with extraWidth x extraHeight added before the turn, has a rotated width fitting box's width.
// Growing ends at the last width whose rotated width is at most the box's; shrinking at the last
// one still at least the box's. The width never drops below 1.
void FitRotatedSize(RECT& r, int angle, RECT box, int extraWidth, int extraHeight);
