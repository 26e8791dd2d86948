// One HTTP GET over libcurl, with its own easy handle: the request's settings in, what came
// back out. Whether an answer counts as success is the transport's business, not this one's.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include <curl/curl.h>

struct TPlayerCurlRequest {
  std::string URL;  // UTF-8
  std::string UserAgent;
  std::string Accept;
  std::chrono::milliseconds ConnectTimeout{0};
  std::chrono::milliseconds TotalTimeout{0};
  size_t MaxBodySize = 0;  // larger answers end the transfer with CURLE_FILESIZE_EXCEEDED
  long MaxRedirects = 0;
};

struct TPlayerCurlResult {
  CURLcode Code = CURLE_OK;
  std::string ErrorText;   // curl's message for Code, as detailed as it gave it
  long Status = 0;         // the final answer's HTTP status; 0 when none arrived
  std::string StatusLine;  // the final answer's status line, e.g. "HTTP/1.1 503 Service Unavailable"
  std::string ContentType;
  std::string Body;
  std::string RetryAfter;  // the final answer's Retry-After header, as sent; empty without one
};

// Runs the transfer on the calling thread. HTTPS peers are verified against the system's
// certificate bundle; proxies come from the usual environment variables (http_proxy,
// https_proxy, all_proxy, no_proxy), as libcurl reads them for every transfer. Raises
// EKELOError only when libcurl cannot make a handle; everything else is in the result.
TPlayerCurlResult PlayerCurlGet(const TPlayerCurlRequest& ARequest);
