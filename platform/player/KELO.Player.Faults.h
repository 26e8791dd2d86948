// Failure switches and call counters for every host call site the plugin uses.
//
// Each host slot that the plugin calls asks the core's TPlayerFaults once per call
// (CheckCall); the answer is S_OK or the failure code that slot must answer. Counters run
// per site and per (site, IID), and one sequence counts every checked call, so a fault sweep
// can count the calls of one run and, on a fresh core, fail exactly the k-th call of the next.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "sdk/apiCore.h"

enum class TPlayerCallSite : int32_t {
  NewObject,           // IKELOCore.NewObject, keyed by the IID asked for
  QueryPath,           // IKELOCore.QueryPath
  AddExtension,        // IKELOCore.AddExtension, keyed by the service IID
  AddService,          // IKELOCore.AddService
  QueryService,        // IKELOCore.QueryInterface for a service, keyed by its IID (fails as absent)
  StringSetData,       // IKELOString.SetData
  ObjectListAdd,       // IKELOObjectList.Add and Insert
  PropertyWrite,       // SetValueAs* of file-info objects and menu items (value not stored)
  MenuGetBuiltIn,      // IKELOServiceMenuManager.GetBuiltInMenu
  MenuDeleteChildren,  // IKELOMenuItem.DeleteChildren
  PlaylistFind,        // IKELOServicePlaylistManager.FindPlaylist
  PlaylistNew,         // IKELOServicePlaylistManager.NewPlaylist
  PlaylistSetActive,   // IKELOServicePlaylistManager.SetActivePlaylist
  PlaylistClear,       // IKELOPlaylist.Clear
  PlaylistAddList,     // IKELOPlaylist.AddList (nothing is added)
  PlayerPlay,          // IKELOServicePlayer.Play (nothing is recorded as played)
  HTTPDownload,        // IKELOServiceHTTPClient.Download answers the failure code, no event is called
  HTTPComplete,        // Download completes through OnComplete with an error object (code = failure code)
};
inline constexpr int32_t KELOPlayerCallSiteCount = static_cast<int32_t>(TPlayerCallSite::HTTPComplete) + 1;

// The site's name as written above ("NewObject", "HTTPComplete", ...), for reports.
const char* PlayerCallSiteName(TPlayerCallSite Site) noexcept;

// One checked call, kept while logging is on.
struct TPlayerCall {
  uint64_t Sequence;          // 1 for the first checked call since the last ResetCounters
  TPlayerCallSite Site;
  std::optional<TGUID> IID;   // for the sites keyed by IID
  HRESULT Answer;             // S_OK, or the failure code the slot answered
};

class TPlayerFaults {
 public:
  // Counts one call of Site (keyed by IID where the site has one) and answers S_OK or the
  // failure code the slot must answer. Called by the stand-in's slots only.
  HRESULT CheckCall(TPlayerCallSite Site, const TGUID* IID = nullptr) noexcept;

  // Switches. "Nth" counts calls from the moment the switch is set: 1 fails the next call.
  // The IID forms apply to that IID only; the others to every call of the site.
  void FailAlways(TPlayerCallSite Site);
  void FailAlways(TPlayerCallSite Site, const TGUID& IID);
  void FailNth(TPlayerCallSite Site, uint64_t N);
  void FailNth(TPlayerCallSite Site, const TGUID& IID, uint64_t N);
  // Fails the N-th checked call of any site from now on (1: the next one), once.
  void FailCall(uint64_t N);
  // The code a failing call of Site answers. Defaults: E_NOINTERFACE for QueryService,
  // E_FAIL for every other site (for HTTPComplete: the error object's code).
  void SetFailureCode(TPlayerCallSite Site, HRESULT Code);
  HRESULT FailureCode(TPlayerCallSite Site) const;
  // All switches off; counters and failure codes kept.
  void ClearSwitches();

  // Counters since construction or the last ResetCounters.
  uint64_t Calls(TPlayerCallSite Site) const;
  uint64_t Calls(TPlayerCallSite Site, const TGUID& IID) const;
  uint64_t TotalCalls() const;
  // How many calls the switches failed.
  uint64_t FailedCalls() const;
  void ResetCounters();

  // While off, calls are neither counted nor failed (default: on).
  void SetCounting(bool On);
  // The log of checked calls (default: off, since a stress run makes millions).
  void SetLogging(bool On);
  std::vector<TPlayerCall> Log() const;

 private:
  struct TKey {
    TPlayerCallSite Site;
    std::optional<TGUID> IID;
    friend bool operator<(const TKey& A, const TKey& B) noexcept { return Less(A, B); }
    static bool Less(const TKey& A, const TKey& B) noexcept;
  };
  struct TSwitch {
    bool Always = false;
    std::vector<uint64_t> FailAt;  // absolute counter values of the key at which to fail
  };

  bool SwitchFires(const TKey& Key, uint64_t KeyCount) const;
  HRESULT CodeOf(TPlayerCallSite Site) const;  // FLock held

  mutable std::mutex FLock;
  std::map<TKey, uint64_t> FCounts;  // keys with and without IID
  std::map<TKey, TSwitch> FSwitches;
  std::vector<uint64_t> FFailSequence;  // absolute sequence numbers to fail
  std::map<TPlayerCallSite, HRESULT> FCodes;
  uint64_t FSequence = 0;
  uint64_t FFailed = 0;
  bool FCounting = true;
  bool FLogging = false;
  std::vector<TPlayerCall> FLog;
};
