// Images the tests make, as a table: each case writes a short sheet or table and the files it
// names, and says what disc it describes (tracks, places, lengths, CD-Text) and the bytes of one
// of its tracks. The image reader's tests, the plugin's and kelo-host's use the same table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/image/ImageTestSupport.h"

struct TGeneratedImage {
  const char* Name;
  // Writes the image's files into the folder; answers the path of the sheet or table.
  std::function<std::string(const TTempFolder&)> Make;
  int32_t FirstTrack;
  std::vector<int32_t> Starts;  // frames, with the lead-in
  std::vector<bool> Data;
  int32_t LeadOut;
  std::vector<int32_t> Pregaps;
  size_t Checked;  // the track read back whole
  std::function<std::vector<uint8_t>()> CheckedBytes;
  std::vector<TKELOImageText> Text;
  std::string Catalog = {};
  std::string FirstISRC = {};
};

void PrintTo(const TGeneratedImage& Case, std::ostream* Out);

const std::vector<TGeneratedImage>& AllGeneratedImages();
// The case of that name; fails the test when there is none.
const TGeneratedImage& GeneratedImage(const std::string& Name);

// Sectors of the PCM the cases' files hold, and of silence.
std::vector<uint8_t> GeneratedZeros(uint32_t Sectors);
std::vector<uint8_t> GeneratedSlice(const std::vector<uint8_t>& PCM, uint32_t First, uint32_t Sectors);
