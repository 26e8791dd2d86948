// Opening a BASSCD stream on a track, owned by a TBASSStream.
#pragma once

#include <cstdint>

#include "bass/BASSStream.h"

// BASS_CD_StreamCreate on the drive's track; an empty owner when BASSCD refuses (its error code
// is then the thread's last). A drive serves one stream: BASSCD frees the drive's older stream as
// it opens a newer one (BASS_CONFIG_CD_FREEOLD), and that older stream is marked gone here.
TBASSStream OpenCDStream(uint32_t ADrive, uint32_t ATrack, uint32_t AFlags);
