// The whole flow a player goes through with the plugin, through the loaded module only:
// start-up; the drives through the CD audio service; the expansion of D:\AudioCD; every track
// named (CD-Text on D, the web service and then the cache on E, the seeded cache on F); a track
// played to its end and sought back; the "CD/DVD" entry shown and drive D chosen; shut-down.
//
// Every answer is written into the record as text, so two runs compare line by line, and each
// is held against what that call may answer at all: whatever fails underneath, a call gives one
// of its defined results, consistent with what it delivered. Answers outside that are
// violations.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bass/exports/KELOSimControl.h"
#include "tests/sweep/CacheFile.h"
#include "tests/sweep/PlayerSession.h"

using TBASSCallCounts = std::array<int32_t, KELOSimFn_Count>;
TBASSCallCounts BASSCallCounts();

struct TFlowCheckpoint {
  std::string Step;
  uint64_t HostCalls = 0;       // the player's checked calls when the step had ended
  TBASSCallCounts BASSCalls{};  // the stand-in's calls per function then
  TCacheContents Cache;         // "CDDB.db" then, when the flow was asked to read it
};

struct TFlowRecord {
  std::vector<std::string> Results;
  std::vector<std::string> Violations;
  // The start (before any call) and the end of every step.
  std::vector<TFlowCheckpoint> Checkpoints;
};

// The player's buffer size for reads.
constexpr int32_t FlowReadSize = 16384;

// Runs the flow on a session whose module is loaded and whose drives are in place. With
// ACacheFile given, reads it at every checkpoint.
TFlowRecord RunPlayerFlow(TPlayerSession& Session, const std::filesystem::path* ACacheFile = nullptr);

// Whether Part holds entries of Whole only, in Whole's order.
bool IsOrderedSubset(const std::vector<std::u16string>& Part, const std::vector<std::u16string>& Whole);

// The result code's name ("S_OK", "E_FAIL", ...) or its hexadecimal digits.
std::string ResultName(HRESULT Result);
