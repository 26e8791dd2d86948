#include "bass/BASSAPI.h"

#include <mutex>

namespace {

// Created when the module loads (constant initialisation), destroyed when it unloads.
std::mutex BASSStartupLock;
// True once BASS_Init has succeeded in this module; never reset, BASS is never freed. Read and
// written only under the lock (a plain flag, so that ThreadSanitizer sees any access without it).
bool BASSStarted = false;

struct TBASSErrorEntry {
  int32_t Code;
  const char16_t* Text;
};

constexpr TBASSErrorEntry BASSErrorTexts[] = {
    {0, u"No Error"},
    {1, u"Can't allocate memory"},
    {2, u"Can't open the file"},
    {3, u"Can't find a free sound driver"},
    {4, u"The sample buffer was lost"},
    {5, u"Invalid handle"},
    {6, u"Unsupported sample format"},
    {7, u"Invalid position"},
    {8, u"BASS_Init has not been successfully called"},
    {9, u"BASS_Start has not been successfully called"},
    {12, u"No CD in drive"},
    {13, u"Invalid CD track number"},
    {14, u"Already initialized / paused / whatever"},
    {17, u"Its not an audio track"},
    {18, u"Can't get a free channel"},
    {19, u"An illegal type was specified"},
    {20, u"An illegal parameter was specified"},
    {21, u"No 3D support"},
    {22, u"No EAX support"},
    {23, u"Illegal device number"},
    {24, u"Not playing"},
    {25, u"Illegal sample rate"},
    {27, u"The stream is not a file stream"},
    {29, u"No hardware voices available"},
    {31, u"The MOD music has no sequence data"},
    {32, u"No internet connection could be opened"},
    {33, u"Couldn't create the file"},
    {34, u"Effects are not enabled"},
    {37, u"Requested data is not available"},
    {38, u"The channel is a \"decoding channel\""},
    {39, u"Sufficient DirectX version is not installed"},
    {40, u"Connection timeout"},
    {41, u"Unsupported file format"},
    {42, u"Unavailable speaker"},
    {44, u"Codec is not available / supported"},
    {45, u"The channel/file has ended"},
    {1000, u"The file is protected"},
    {1001, u"Windows Media (9 or above) is not installed"},
    {1002, u"Access denied (user/pass is invalid)"},
    {1004, u"Individualization is needed"},
};

}  // namespace

void EnsureBASSStarted() {
  // The test of the flag and BASS_Init are one step, so BASS_Init never runs twice at once
  // and never again after it succeeded.
  const std::lock_guard<std::mutex> Guard(BASSStartupLock);
  if (BASSStarted) return;
  BASSStarted = BASS_Init(0, 44100, 0, nullptr, nullptr) != 0;
}

std::u16string BASSErrorText(int32_t Code) {
  for (const TBASSErrorEntry& Entry : BASSErrorTexts)
    if (Entry.Code == Code) return Entry.Text;
  return u"Unknown Error";
}
