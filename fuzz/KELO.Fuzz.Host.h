// The stand-in player for the targets that reach the host: one core per process, made the
// stored core on first use and dropped again when the process ends.
#pragma once

#include "platform/player/KELO.Player.h"

TPlayerCore& FuzzCore();
