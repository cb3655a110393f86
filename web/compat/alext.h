// emscripten's OpenAL (over Web Audio) ships al.h and alc.h only: the one extension name the
// engine asks for, with the value the ALC_ENUMERATE_ALL_EXT extension gives it. Page build only.
#pragma once
#include "alc.h"

#ifndef ALC_ALL_DEVICES_SPECIFIER
#define ALC_ALL_DEVICES_SPECIFIER 0x1013
#endif
