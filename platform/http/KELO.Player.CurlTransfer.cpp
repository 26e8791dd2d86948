#include "platform/http/KELO.Player.CurlTransfer.h"

#include <cctype>
#include <memory>
#include <string_view>

#include "runtime/KELO.Runtime.Error.h"

namespace {

// Only the web's own schemes, also after a redirect (no file://, no ftp:// through a Location).
constexpr const char* AllowedProtocols = "http,https";
// A status line longer than this is cut: it only ends up in an error message.
constexpr size_t MaxStatusLine = 256;

struct TEasyDeleter {
  void operator()(CURL* Handle) const noexcept { curl_easy_cleanup(Handle); }
};
using TEasyHandle = std::unique_ptr<CURL, TEasyDeleter>;

struct THeaderListDeleter {
  void operator()(curl_slist* List) const noexcept { curl_slist_free_all(List); }
};
using THeaderList = std::unique_ptr<curl_slist, THeaderListDeleter>;

// libcurl's global state, made once before the first handle (thread-safe since libcurl 7.84)
// and kept for the life of the process.
void EnsureGlobalInit() {
  static const CURLcode Init = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (Init != CURLE_OK) throw EKELOError(std::string("Cannot start libcurl: ") + curl_easy_strerror(Init));
}

struct TReceiver {
  size_t MaxBodySize;
  TPlayerCurlResult& Result;
  bool TooLarge = false;
};

size_t OnBody(char* Data, size_t, size_t Count, void* UserData) {
  auto& Receiver = *static_cast<TReceiver*>(UserData);
  if (Count > Receiver.MaxBodySize - Receiver.Result.Body.size()) {
    Receiver.TooLarge = true;
    return 0;  // anything but Count ends the transfer
  }
  Receiver.Result.Body.append(Data, Count);
  return Count;
}

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
  if (Text.size() < Prefix.size()) return false;
  for (size_t Index = 0; Index < Prefix.size(); ++Index)
    if (std::tolower(static_cast<unsigned char>(Text[Index])) != std::tolower(static_cast<unsigned char>(Prefix[Index])))
      return false;
  return true;
}

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == '\r' || Text.back() == '\n' || Text.back() == ' ' || Text.back() == '\t'))
    Text.remove_suffix(1);
  return Text;
}

// Keeps the status line and Retry-After of the latest answer: after redirects, proxies' CONNECT
// answers and interim 1xx answers, the last one is the answer the body belongs to.
size_t OnHeader(char* Data, size_t, size_t Count, void* UserData) {
  auto& Receiver = *static_cast<TReceiver*>(UserData);
  const std::string_view Line(Data, Count);
  constexpr std::string_view RetryAfter = "Retry-After:";
  if (Line.rfind("HTTP/", 0) == 0) {
    Receiver.Result.StatusLine = std::string(Trimmed(Line).substr(0, MaxStatusLine));
    Receiver.Result.RetryAfter.clear();
  } else if (StartsWithNoCase(Line, RetryAfter)) {
    Receiver.Result.RetryAfter = std::string(Trimmed(Line.substr(RetryAfter.size())).substr(0, MaxStatusLine));
  }
  return Count;
}

void Set(CURL* Handle, CURLoption Option, auto Value) {
  if (const CURLcode Code = curl_easy_setopt(Handle, Option, Value); Code != CURLE_OK)
    throw EKELOError(std::string("Cannot set up the transfer: ") + curl_easy_strerror(Code));
}

}  // namespace

TPlayerCurlResult PlayerCurlGet(const TPlayerCurlRequest& ARequest) {
  EnsureGlobalInit();
  TEasyHandle Handle(curl_easy_init());
  if (!Handle) throw EKELOError("Cannot make a libcurl handle");
  CURL* Easy = Handle.get();

  TPlayerCurlResult Result;
  TReceiver Receiver{ARequest.MaxBodySize, Result};
  char ErrorBuffer[CURL_ERROR_SIZE] = {};
  THeaderList Headers;
  if (!ARequest.Accept.empty()) {
    Headers.reset(curl_slist_append(nullptr, ("Accept: " + ARequest.Accept).c_str()));
    if (!Headers) throw EKELOError("Cannot set up the transfer: out of memory");
  }

  Set(Easy, CURLOPT_ERRORBUFFER, ErrorBuffer);
  Set(Easy, CURLOPT_URL, ARequest.URL.c_str());
  Set(Easy, CURLOPT_PROTOCOLS_STR, AllowedProtocols);
  Set(Easy, CURLOPT_REDIR_PROTOCOLS_STR, AllowedProtocols);
  Set(Easy, CURLOPT_FOLLOWLOCATION, 1L);
  Set(Easy, CURLOPT_MAXREDIRS, ARequest.MaxRedirects);
  Set(Easy, CURLOPT_SSL_VERIFYPEER, 1L);
  Set(Easy, CURLOPT_SSL_VERIFYHOST, 2L);
  Set(Easy, CURLOPT_USERAGENT, ARequest.UserAgent.c_str());
  Set(Easy, CURLOPT_HTTPHEADER, Headers.get());
  Set(Easy, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode; the body arrives decoded
  Set(Easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ARequest.ConnectTimeout.count()));
  Set(Easy, CURLOPT_TIMEOUT_MS, static_cast<long>(ARequest.TotalTimeout.count()));
  Set(Easy, CURLOPT_NOSIGNAL, 1L);  // transfers run on many threads; no SIGALRM for time-outs
  Set(Easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(ARequest.MaxBodySize));
  Set(Easy, CURLOPT_WRITEFUNCTION, OnBody);
  Set(Easy, CURLOPT_WRITEDATA, &Receiver);
  Set(Easy, CURLOPT_HEADERFUNCTION, OnHeader);
  Set(Easy, CURLOPT_HEADERDATA, &Receiver);

  Result.Code = curl_easy_perform(Easy);
  if (Receiver.TooLarge) Result.Code = CURLE_FILESIZE_EXCEEDED;
  if (Result.Code != CURLE_OK)
    Result.ErrorText = ErrorBuffer[0] && !Receiver.TooLarge ? ErrorBuffer : curl_easy_strerror(Result.Code);

  curl_easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &Result.Status);
  const char* ContentType = nullptr;
  if (curl_easy_getinfo(Easy, CURLINFO_CONTENT_TYPE, &ContentType) == CURLE_OK && ContentType)
    Result.ContentType = ContentType;
  return Result;
}
