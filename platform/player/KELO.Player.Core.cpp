/*
 * Implements the host's core object over four service objects and a list of registrations, all
 * wired to one shared fault-switch object. Service lookups, object creation, path queries and
 * registrations ask that object before acting and return its code when it fails them. FLock guards
 * the profile settings, the offer flags and the registrations; QueryInterface on registered
 * objects and menu registration run after it is released. ReleaseAll has to run while the plugin's
 * module is still loaded, because dropping the last references runs the plugin's code.
 */
#include "platform/player/KELO.Player.Core.h"

#include <atomic>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#define KELO_GETPID _getpid
#else
#include <unistd.h>
#define KELO_GETPID getpid
#endif

#include "sdk/apiWrappers.Boundary.h"

namespace {

// A new, empty folder under the system's temporary folder; empty path when none can be made.
std::filesystem::path MakeProfileFolder() {
  static std::atomic<uint32_t> Serial{0};
  std::error_code Error;
  const auto Base = std::filesystem::temp_directory_path(Error);
  if (Error) return {};
  // create_directory answers false when the name already exists, for instance left behind by an
  // earlier process with the same id, so the next serial is tried. After 100 failures the path
  // stays empty.
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    auto Folder = Base / ("kelo-player-" + std::to_string(KELO_GETPID()) + "-" + std::to_string(Serial.fetch_add(1)));
    if (std::filesystem::create_directory(Folder, Error)) return Folder;
  }
  return {};
}

// The folder's text with a separator at the end, as the player reports its profile folder.
std::u16string FolderText(const std::filesystem::path& Folder) {
  // An empty folder stays empty; adding a separator would turn "no folder" into the root path.
  if (Folder.empty()) return {};
  std::u16string Text = Folder.u16string();
  const char16_t Separator = static_cast<char16_t>(std::filesystem::path::preferred_separator);
  if (Text.empty() || Text.back() != Separator) Text += Separator;
  return Text;
}

}  // namespace

// FFaults is declared before the service pointers and so is initialised first, which lets each
// service take a share of it here.
TPlayerCore::TPlayerCore()
    : FFaults(std::make_shared<TPlayerFaults>()),
      FHTTPClient(Make<TPlayerHTTPClient>(FFaults)),
      FMenuManager(Make<TPlayerMenuManager>(FFaults)),
      FPlaylistManager(Make<TPlayerPlaylistManager>(FFaults)),
      FPlayer(Make<TPlayerPlayerService>(FFaults)),
      FOwnedFolder(MakeProfileFolder()) {
  FProfileFolder = FolderText(FOwnedFolder);
}

TPlayerCore::~TPlayerCore() {
  ReleaseAll();
  if (!FOwnedFolder.empty()) {
    std::error_code Ignored;
    std::filesystem::remove_all(FOwnedFolder, Ignored);
  }
}

TKELOPtr<TPlayerCore> TPlayerCore::Create() { return Make<TPlayerCore>(); }

// Swapping leaves FOwnedFolder empty, so the destructor will not remove the caller's folder. The
// temporary folder made at construction is deleted after the lock is released, keeping slow disk
// work out of it.
void TPlayerCore::SetProfileFolder(std::u16string AFolder) {
  std::filesystem::path Owned;
  {
    std::lock_guard Guard(FLock);
    FProfileFolder = std::move(AFolder);
    Owned.swap(FOwnedFolder);
  }
  if (!Owned.empty()) {
    std::error_code Ignored;
    std::filesystem::remove_all(Owned, Ignored);
  }
}

std::u16string TPlayerCore::ProfileFolder() const {
  std::lock_guard Guard(FLock);
  return FProfileFolder;
}

void TPlayerCore::SetProfileAnswer(TPlayerProfileAnswer AAnswer) {
  std::lock_guard Guard(FLock);
  FProfileAnswer = AAnswer;
}

void TPlayerCore::SetServiceOffered(const TGUID& AServiceIID, bool AOffered) {
  std::lock_guard Guard(FLock);
  if (AServiceIID == IKELOServiceHTTPClient::IID) FOfferHTTP = AOffered;
  if (AServiceIID == IKELOServiceMenuManager::IID) FOfferMenu = AOffered;
  if (AServiceIID == IKELOServicePlaylistManager::IID) FOfferPlaylists = AOffered;
  if (AServiceIID == IKELOServicePlayer::IID) FOfferPlayer = AOffered;
}

std::vector<TPlayerRegistration> TPlayerCore::Registrations() const {
  std::lock_guard Guard(FLock);
  return FRegistrations;
}

std::vector<TKELOPtr<IUnknown>> TPlayerCore::Extensions(const TGUID& AServiceIID) const {
  std::vector<TKELOPtr<IUnknown>> Result;
  std::lock_guard Guard(FLock);
  // Items that joined the menu tree and refused registrations have no Object, so neither appears
  // in the result.
  for (const auto& R : FRegistrations)
    if (!R.IsService && R.Object && R.ServiceIID == AServiceIID) Result.push_back(R.Object);
  return Result;
}

std::vector<TKELOPtr<IUnknown>> TPlayerCore::Services() const {
  std::vector<TKELOPtr<IUnknown>> Result;
  std::lock_guard Guard(FLock);
  for (const auto& R : FRegistrations)
    if (R.IsService && R.Object) Result.push_back(R.Object);
  return Result;
}

TKELOPtr<TPlayerString> TPlayerCore::NewString(std::u16string AText) { return Make<TPlayerString>(FFaults, std::move(AText)); }
TKELOPtr<TPlayerObjectList> TPlayerCore::NewObjectList() { return Make<TPlayerObjectList>(FFaults); }
TKELOPtr<TPlayerMemoryStream> TPlayerCore::NewMemoryStream() { return Make<TPlayerMemoryStream>(FFaults); }
TKELOPtr<TPlayerErrorInfo> TPlayerCore::NewErrorInfo() { return Make<TPlayerErrorInfo>(FFaults); }
TKELOPtr<TPlayerFileInfo> TPlayerCore::NewFileInfo() { return Make<TPlayerFileInfo>(FFaults); }

void TPlayerCore::ReleaseAll() {
  std::vector<TPlayerRegistration> Dropped;
  {
    // The swap empties the list under the lock. A plugin destructor that calls back into the core
    // can then take FLock, which is not recursive, and finds no stale registrations.
    std::lock_guard Guard(FLock);
    Dropped.swap(FRegistrations);
  }
  Dropped.clear();  // the plugin's objects are released outside the lock
  FMenuManager->ReleaseAll();
  FPlaylistManager->ReleaseAll();
  FPlayer->ReleaseAll();
  FHTTPClient->ClearRequests();
}

void TPlayerCore::Record(TPlayerRegistration ARegistration) {
  std::lock_guard Guard(FLock);
  FRegistrations.push_back(std::move(ARegistration));
}

HRESULT KELO_CALL TPlayerCore::QueryInterface(const TGUID& IID, void** Obj) noexcept {
  if (!Obj) return E_POINTER;
  *Obj = nullptr;
  // The core's own IIDs are answered before QueryService, so the fault switch for that site
  // neither sees nor fails them.
  if (IID == IUnknown::IID || IID == IKELOCore::IID) return TKELOImplements::QueryInterface(IID, Obj);
  return KELOGuard([&] { return QueryService(IID, Obj); });
}

HRESULT TPlayerCore::QueryService(const TGUID& AIID, void** AObj) {
  if (const HRESULT Fault = FFaults->CheckCall(TPlayerCallSite::QueryService, &AIID); Failed(Fault)) return Fault;
  // Each copy holds its own reference, so an object stays alive while it is asked even if
  // ReleaseAll empties the list meanwhile.
  std::vector<TKELOPtr<IUnknown>> Registered;
  {
    std::lock_guard Guard(FLock);
    // A service switched off does not end the lookup: its IID falls through to the AddService
    // objects, and one of those may answer it instead.
    if (AIID == IKELOServiceHTTPClient::IID && FOfferHTTP) return FHTTPClient->QueryInterface(AIID, AObj);
    if (AIID == IKELOServiceMenuManager::IID && FOfferMenu) return FMenuManager->QueryInterface(AIID, AObj);
    if (AIID == IKELOServicePlaylistManager::IID && FOfferPlaylists) return FPlaylistManager->QueryInterface(AIID, AObj);
    if (AIID == IKELOServicePlayer::IID && FOfferPlayer) return FPlayer->QueryInterface(AIID, AObj);
    for (const auto& R : FRegistrations)
      if (R.IsService && R.Object) Registered.push_back(R.Object);
  }
  // Asked outside the lock: the registered services are the plugin's objects.
  for (const auto& Service : Registered)
    if (Succeeded(Service->QueryInterface(AIID, AObj)) && *AObj) return S_OK;
  *AObj = nullptr;
  // Reached when no object gave both success and a non-null pointer; the output was cleared just
  // before, so nothing a failing service left there reaches the caller.
  return E_NOINTERFACE;
}

// The temporary pointer drops its reference at the end of each return statement, leaving the
// caller with the one QueryInterface took.
HRESULT TPlayerCore::MakeObject(const TGUID& AIID, void** AObj) {
  if (AIID == IKELOString::IID) return Make<TPlayerString>(FFaults)->QueryInterface(AIID, AObj);
  if (AIID == IKELOObjectList::IID) return Make<TPlayerObjectList>(FFaults)->QueryInterface(AIID, AObj);
  if (AIID == IKELOMemoryStream::IID) return Make<TPlayerMemoryStream>(FFaults)->QueryInterface(AIID, AObj);
  if (AIID == IKELOMenuItem::IID) return Make<TPlayerMenuItem>(FFaults)->QueryInterface(AIID, AObj);
  return E_NOINTERFACE;
}

HRESULT KELO_CALL TPlayerCore::NewObject(const TGUID& IID, void** Obj) noexcept {
  if (!Obj) return E_POINTER;
  *Obj = nullptr;
  // Checked before the IID is looked at, so a switched failure wins over E_NOINTERFACE for an
  // unknown IID.
  if (const HRESULT Fault = FFaults->CheckCall(TPlayerCallSite::NewObject, &IID); Failed(Fault)) return Fault;
  return KELOGuard([&] { return MakeObject(IID, Obj); });
}

HRESULT KELO_CALL TPlayerCore::QueryPath(int32_t PathID, IKELOString** Value) noexcept {
  if (!Value) return E_POINTER;
  *Value = nullptr;
  if (const HRESULT Fault = FFaults->CheckCall(TPlayerCallSite::QueryPath); Failed(Fault)) return Fault;
  if (PathID != KELO_PATH_PROFILE) return E_INVALIDARG;
  return KELOGuard([&]() -> HRESULT {
    std::u16string Folder;
    TPlayerProfileAnswer Answer;
    {
      // Folder and answer are copied under one lock, so they belong to the same moment, and the
      // string is made without holding it.
      std::lock_guard Guard(FLock);
      Folder = FProfileFolder;
      Answer = FProfileAnswer;
    }
    if (Answer == TPlayerProfileAnswer::Fail) return E_FAIL;
    // EmptyReference passes both tests and returns S_OK with *Value still null from the start of
    // the call.
    if (Answer == TPlayerProfileAnswer::Folder) HandOut(Make<TPlayerString>(FFaults, std::move(Folder)), Value);
    return S_OK;
  });
}

HRESULT KELO_CALL TPlayerCore::AddExtension(const TGUID& ServiceIID, IUnknown* Extension) noexcept {
  if (!Extension) return E_POINTER;
  return KELOGuard([&]() -> HRESULT {
    // Identity keeps the raw address even when the call is refused and no reference is held, so it
    // must only be compared. A null Extension returned earlier and leaves no record.
    TPlayerRegistration R{ServiceIID, false, S_OK, false, nullptr, Extension};
    R.Result = FFaults->CheckCall(TPlayerCallSite::AddExtension, &ServiceIID);
    if (Succeeded(R.Result)) {
      // The flag is copied out so that Register runs without FLock.
      bool MenuOffered;
      {
        std::lock_guard Guard(FLock);
        MenuOffered = FOfferMenu;
      }
      // Exactly one side holds an accepted extension: the tree if Register takes it, otherwise
      // R.Object. An item added while the menu manager is not offered therefore lands in R.Object.
      R.InMenuTree = MenuOffered && ServiceIID == IKELOServiceMenuManager::IID && FMenuManager->Register(Extension);
      if (!R.InMenuTree) R.Object = TKELOPtr<IUnknown>(Extension);
    }
    // Copied first because R is moved into the list on the next line.
    const HRESULT Result = R.Result;
    Record(std::move(R));
    return Result;
  });
}

HRESULT KELO_CALL TPlayerCore::AddService(IUnknown* Service) noexcept {
  if (!Service) return E_POINTER;
  return KELOGuard([&]() -> HRESULT {
    // There is no service IID to store, so IUnknown's stands in and IsService tells the two kinds
    // apart. Once recorded with an Object, the service can answer lookups in QueryService; a
    // refused one is listed but never asked.
    TPlayerRegistration R{IUnknown::IID, true, S_OK, false, nullptr, Service};
    R.Result = FFaults->CheckCall(TPlayerCallSite::AddService);
    if (Succeeded(R.Result)) R.Object = TKELOPtr<IUnknown>(Service);
    const HRESULT Result = R.Result;
    Record(std::move(R));
    return Result;
  });
}
