/*
 * Decides for each checked call whether it must fail, and keeps the counts that decision rests on.
 * CheckCall advances up to three counters (overall sequence, site, site with IID), compares them
 * with the switches set beforehand, and answers S_OK or the site's code. Switches are stored as
 * absolute counter values, so setting one reads the current count and resetting the counters has
 * to shift the pending ones. One non-recursive mutex guards all state: public methods take it,
 * while SwitchFires and CodeOf expect it to be held already.
 */
#include "platform/player/KELO.Player.Faults.h"

#include <algorithm>
#include <cstring>

#include "sdk/apiWrappers.Boundary.h"

const char* PlayerCallSiteName(TPlayerCallSite Site) noexcept {
  switch (Site) {
    case TPlayerCallSite::NewObject: return "NewObject";
    case TPlayerCallSite::QueryPath: return "QueryPath";
    case TPlayerCallSite::AddExtension: return "AddExtension";
    case TPlayerCallSite::AddService: return "AddService";
    case TPlayerCallSite::QueryService: return "QueryService";
    case TPlayerCallSite::StringSetData: return "StringSetData";
    case TPlayerCallSite::ObjectListAdd: return "ObjectListAdd";
    case TPlayerCallSite::PropertyWrite: return "PropertyWrite";
    case TPlayerCallSite::MenuGetBuiltIn: return "MenuGetBuiltIn";
    case TPlayerCallSite::MenuDeleteChildren: return "MenuDeleteChildren";
    case TPlayerCallSite::PlaylistFind: return "PlaylistFind";
    case TPlayerCallSite::PlaylistNew: return "PlaylistNew";
    case TPlayerCallSite::PlaylistSetActive: return "PlaylistSetActive";
    case TPlayerCallSite::PlaylistClear: return "PlaylistClear";
    case TPlayerCallSite::PlaylistAddList: return "PlaylistAddList";
    case TPlayerCallSite::PlayerPlay: return "PlayerPlay";
    case TPlayerCallSite::HTTPDownload: return "HTTPDownload";
    case TPlayerCallSite::HTTPComplete: return "HTTPComplete";
  }
  // Reached only by a value that is no enumerator of TPlayerCallSite.
  return "?";
}

bool TPlayerFaults::TKey::Less(const TKey& A, const TKey& B) noexcept {
  if (A.Site != B.Site) return A.Site < B.Site;
  // Within one site the key without an IID sorts first. Both maps rely on this being a strict
  // order, so two keys without an IID must compare as not less either way.
  if (A.IID.has_value() != B.IID.has_value()) return !A.IID.has_value();
  if (!A.IID) return false;
  // The byte order of the GUIDs has no meaning of its own; it only has to be the same each time.
  return std::memcmp(&*A.IID, &*B.IID, sizeof(TGUID)) < 0;
}

bool TPlayerFaults::SwitchFires(const TKey& Key, uint64_t KeyCount) const {
  auto Found = FSwitches.find(Key);
  if (Found == FSwitches.end()) return false;
  const TSwitch& S = Found->second;
  // A FailAt entry stays in the list after it fires. It cannot match again, because the key's
  // counter has moved past it and ResetCounters turns it into 0.
  return S.Always || std::find(S.FailAt.begin(), S.FailAt.end(), KeyCount) != S.FailAt.end();
}

HRESULT TPlayerFaults::CheckCall(TPlayerCallSite Site, const TGUID* IID) noexcept {
  // Out of memory while counting answers S_OK: the call itself goes on.
  return KELOGuardOr(S_OK, [&]() -> HRESULT {
    std::lock_guard Guard(FLock);
    // Leaving before any counter moves means that a pending "Nth" switch does not come closer
    // while counting is off.
    if (!FCounting) return S_OK;
    const uint64_t Sequence = ++FSequence;
    const TKey SiteKey{Site, std::nullopt};
    // Counters are raised before they are compared, so the first call has count 1 and a stored 0
    // never matches.
    const uint64_t SiteCount = ++FCounts[SiteKey];
    bool Fail = SwitchFires(SiteKey, SiteCount);
    std::optional<TGUID> Keyed;
    if (IID) {
      Keyed = *IID;
      const TKey IIDKey{Site, Keyed};
      // SwitchFires stands left of the ||, so the IID counter advances even when the site's switch
      // has already fired. With the operands swapped, a failing site would leave the IID counts
      // behind.
      Fail = SwitchFires(IIDKey, ++FCounts[IIDKey]) || Fail;
    }
    if (std::find(FFailSequence.begin(), FFailSequence.end(), Sequence) != FFailSequence.end()) Fail = true;
    // CodeOf and not FailureCode, which would lock FLock a second time and deadlock.
    const HRESULT Answer = Fail ? CodeOf(Site) : S_OK;
    if (Fail) ++FFailed;
    if (FLogging) FLog.push_back({Sequence, Site, Keyed, Answer});
    return Answer;
  });
}

void TPlayerFaults::FailAlways(TPlayerCallSite Site) {
  std::lock_guard Guard(FLock);
  FSwitches[{Site, std::nullopt}].Always = true;
}

void TPlayerFaults::FailAlways(TPlayerCallSite Site, const TGUID& IID) {
  std::lock_guard Guard(FLock);
  FSwitches[{Site, IID}].Always = true;
}

void TPlayerFaults::FailNth(TPlayerCallSite Site, uint64_t N) {
  std::lock_guard Guard(FLock);
  const TKey Key{Site, std::nullopt};
  // After 4 calls of the key, N = 2 stores 6, and the 6th call fails. Reading FCounts[Key] creates
  // a zero entry for a key not seen yet. Repeated calls add further points and replace none.
  FSwitches[Key].FailAt.push_back(FCounts[Key] + N);
}

void TPlayerFaults::FailNth(TPlayerCallSite Site, const TGUID& IID, uint64_t N) {
  std::lock_guard Guard(FLock);
  const TKey Key{Site, IID};
  FSwitches[Key].FailAt.push_back(FCounts[Key] + N);
}

void TPlayerFaults::FailCall(uint64_t N) {
  std::lock_guard Guard(FLock);
  // Same scheme on the overall sequence: with 10 checked calls so far, N = 1 stores 11.
  FFailSequence.push_back(FSequence + N);
}

void TPlayerFaults::SetFailureCode(TPlayerCallSite Site, HRESULT Code) {
  std::lock_guard Guard(FLock);
  FCodes[Site] = Code;
}

HRESULT TPlayerFaults::FailureCode(TPlayerCallSite Site) const {
  std::lock_guard Guard(FLock);
  return CodeOf(Site);
}

HRESULT TPlayerFaults::CodeOf(TPlayerCallSite Site) const {
  auto Found = FCodes.find(Site);
  if (Found != FCodes.end()) return Found->second;
  return Site == TPlayerCallSite::QueryService ? E_NOINTERFACE : E_FAIL;
}

void TPlayerFaults::ClearSwitches() {
  std::lock_guard Guard(FLock);
  FSwitches.clear();
  // FailCall entries are held apart from the keyed switches, so both lists have to be emptied.
  FFailSequence.clear();
}

uint64_t TPlayerFaults::Calls(TPlayerCallSite Site) const {
  std::lock_guard Guard(FLock);
  // Uses find because operator[] would insert an entry and does not work on a const map; a key
  // never called counts as 0.
  auto Found = FCounts.find({Site, std::nullopt});
  return Found == FCounts.end() ? 0 : Found->second;
}

uint64_t TPlayerFaults::Calls(TPlayerCallSite Site, const TGUID& IID) const {
  std::lock_guard Guard(FLock);
  auto Found = FCounts.find({Site, IID});
  return Found == FCounts.end() ? 0 : Found->second;
}

uint64_t TPlayerFaults::TotalCalls() const {
  std::lock_guard Guard(FLock);
  return FSequence;
}

uint64_t TPlayerFaults::FailedCalls() const {
  std::lock_guard Guard(FLock);
  return FFailed;
}

void TPlayerFaults::ResetCounters() {
  std::lock_guard Guard(FLock);
  // Pending "Nth" switches keep their distance to the calls still to come.
  for (auto& [Key, Switch] : FSwitches) {
    const uint64_t Count = FCounts[Key];
    // With 4 calls counted, a switch at 6 becomes 2, still the second call from now. One at 3 is
    // already spent and becomes 0, which no later count equals. This has to run before FCounts is
    // cleared, as it needs the old counts.
    for (uint64_t& At : Switch.FailAt) At = At > Count ? At - Count : 0;
  }
  for (uint64_t& At : FFailSequence) At = At > FSequence ? At - FSequence : 0;
  FCounts.clear();
  FSequence = 0;
  FFailed = 0;
  FLog.clear();
}

void TPlayerFaults::SetCounting(bool On) {
  std::lock_guard Guard(FLock);
  FCounting = On;
}

void TPlayerFaults::SetLogging(bool On) {
  std::lock_guard Guard(FLock);
  FLogging = On;
}

std::vector<TPlayerCall> TPlayerFaults::Log() const {
  std::lock_guard Guard(FLock);
  return FLog;
}
