// The player's HTTP client service as kelo-host offers it to the plugin, and what became of
// the requests it carried.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "tools/kelo-host/KeloHost.DiscSets.h"

#include "tools/kelo-host/KeloHost.Options.h"

class TPlayerCore;

// What the web service answered during this run, for telling the user why a disc has no name.
struct TKeloHostWebReport {
  int Requests = 0;
  bool LastFailed = false;   // the last request got no answer (unreachable, a failing status)
  std::string LastReason;    // the transport's reason for that
  std::map<std::string, TKeloHostDiscSet> DiscSets;  // by disc id, from the disc lookups' answers
};

class TKeloHostWeb {
 public:
  // Sets up the client as the options say: absent, answered from local files, the real
  // transport (natively), or the canned client that knows no answer (Win32).
  TKeloHostWeb(TPlayerCore& Core, const TKeloHostOptions& Options);
  TKeloHostWebReport Report() const;

 private:
  class TRecorder;
  std::shared_ptr<TRecorder> FRecorder;
};

// Whether this build carries a real HTTP transport.
bool HasNetworkTransport();
