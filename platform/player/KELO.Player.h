// The player stand-in, all of it: the core, its host objects and services, the failure
// switches and the live-object accounting.
#pragma once

#include "platform/player/KELO.Player.Core.h"
#include "platform/player/KELO.Player.Text.h"
