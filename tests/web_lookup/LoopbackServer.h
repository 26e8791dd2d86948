// A small HTTP/1.1 server on 127.0.0.1 for the transport's tests: one thread per connection, one
// request per connection. It serves files under a root folder by path, or the answers a test
// routes to exact paths (with status, headers, a delay), and records every request it reads.
// Used as a proxy too: a request in absolute form ("GET http://host/path") is answered by its
// path and recorded as sent.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/KeloTestFiles.h"

struct TLoopbackRequest {
  std::string Method;
  std::string Target;  // as sent: "/path?query", "http://host/path" or "host:443"
  std::map<std::string, std::string> Headers;  // names in lower case
  std::chrono::steady_clock::time_point Received;  // when its head had arrived
};

struct TLoopbackAnswer {
  int Status = 200;
  std::string Reason = "OK";
  std::string ContentType = "application/xml; charset=utf-8";
  std::string Body;
  std::vector<std::pair<std::string, std::string>> Headers;  // e.g. Location
  std::chrono::milliseconds Delay{0};  // before the answer's head is sent
  bool SendLength = true;  // false: the body ends when the connection closes
};

// An answer with that status and body.
TLoopbackAnswer Answering(int AStatus, std::string AReason, std::string ABody,
                          std::string AContentType = "text/plain");
// An empty answer pointing elsewhere.
TLoopbackAnswer RedirectTo(int AStatus, std::string AReason, std::string ALocation);

class TLoopbackServer {
 public:
  // Listens on a free port of 127.0.0.1; files are looked up under ARoot (none when empty).
  explicit TLoopbackServer(std::filesystem::path ARoot = {});
  ~TLoopbackServer();  // stops listening, cuts delays short and joins every connection
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  uint16_t Port() const { return FPort; }
  std::string Origin() const;  // "http://127.0.0.1:<port>"

  // The answer for requests whose path (without query) is APath.
  void Route(const std::string& APath, TLoopbackAnswer AAnswer);
  // The file's bytes under that status; fails the running test when it cannot be read.
  void RouteFile(const std::string& APath, const std::filesystem::path& AFile, int AStatus = 200,
                 std::string AReason = "OK");
  // What paths that are neither routed nor a file get (default: 404 "Not Found").
  void SetNotFound(TLoopbackAnswer AAnswer);

  std::vector<TLoopbackRequest> Requests() const;

 private:
  void AcceptLoop();
  void Serve(int Socket);
  TLoopbackAnswer AnswerFor(const TLoopbackRequest& Request) const;
  bool WaitUnlessStopped(std::chrono::milliseconds Delay);

  std::filesystem::path FRoot;
  int FListener = -1;
  uint16_t FPort = 0;
  std::atomic<bool> FStopping{false};
  std::thread FAcceptor;

  mutable std::mutex FLock;
  std::condition_variable FStopped;
  std::map<std::string, TLoopbackAnswer> FRoutes;
  TLoopbackAnswer FNotFound;
  std::vector<TLoopbackRequest> FRequests;
  std::vector<std::thread> FConnections;
};

// A port of 127.0.0.1 that nobody listens on (bound once, then released).
uint16_t ClosedLoopbackPort();
