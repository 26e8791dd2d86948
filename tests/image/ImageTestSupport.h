// Images made by the tests: files in a temporary folder whose every sample tells where it lies,
// sound files through libsndfile, and the disc identifiers computed here from a table of
// contents, independently of the reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bass/image/KELOImage.h"
#include "tests/support/KeloTestFiles.h"

constexpr uint32_t Sector = KELOImageSectorBytes;

// The little-endian PCM of a generated track: Sectors sectors, each sample frame telling its
// position and Seed, so that a sector or a byte read from the wrong place shows.
std::vector<uint8_t> PatternPCM(uint32_t Seed, uint32_t Sectors);

void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes);
void WriteText(const std::string& Path, const std::string& Text);
// The same samples big-endian (as MOTOROLA files hold them).
std::vector<uint8_t> Swapped(std::vector<uint8_t> PCM);

// A sound file of the PCM through libsndfile: Format as SF_FORMAT_WAV, SF_FORMAT_FLAC, ...
void WriteSound(const std::string& Path, int Format, const std::vector<uint8_t>& PCM, int Rate = 44100,
                int Channels = 2, int Subtype = 0x0002 /* SF_FORMAT_PCM_16 */);
// A file of Bytes zeros that takes no disk space; a WAVE file of Sectors sectors of silence the same way.
void WriteSparse(const std::string& Path, uint64_t Bytes);
void WriteSparseWave(const std::string& Path, uint64_t Sectors);

// A case's description as a test name: letters and digits kept, everything else "_".
std::string TestName(const char* Description);

// "MM:SS:FF" of a sector count.
std::string MSF(int32_t Sectors);

// Reads Count sectors from First; fails the test unless the reader answers Done.
std::vector<uint8_t> ReadSectors(const TKELOImage& Image, int32_t First, uint32_t Count);

// Mounts Path; fails the test with the reader's message otherwise.
std::unique_ptr<const TKELOImage> Mount(const std::string& Path);

// The CDDB query text of a table of contents: "xxxxxxxx N f1 f2 ... SECONDS", over every track
// (data tracks included) and the real lead-out.
std::string CDDBQuery(const TKELOImageTOC& TOC);
// The MusicBrainz disc id through libdiscid, over the audio session: a trailing run of data
// tracks is left out, the session ending 11400 frames before the first of them (at it, when it
// lies too close for that gap).
std::string MusicBrainzID(const TKELOImageTOC& TOC);
