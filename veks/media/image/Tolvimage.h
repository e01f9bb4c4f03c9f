#pragma once
// The binary image vek's plug-in library.
#include "veks/media/image/ZoBinaryImageVek.h"
#include "veks/media/image/ZoImageDecode.h"
