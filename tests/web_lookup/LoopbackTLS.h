// A TLS listener on 127.0.0.1 that presents a fresh self-signed certificate for 127.0.0.1, one
// no certificate bundle trusts. It shakes hands with whoever connects, then hangs up: enough to
// show whether a client checks the certificate it is shown.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class TLoopbackTLSServer {
 public:
  TLoopbackTLSServer();
  ~TLoopbackTLSServer();
  TLoopbackTLSServer(const TLoopbackTLSServer&) = delete;
  TLoopbackTLSServer& operator=(const TLoopbackTLSServer&) = delete;

  std::string Origin() const;  // "https://127.0.0.1:<port>"
  // Connections whose client started a handshake (sent its hello).
  int Handshakes() const { return FHandshakes; }

 private:
  void AcceptLoop();

  struct ssl_ctx_st* FContext = nullptr;  // OpenSSL's SSL_CTX
  int FListener = -1;
  uint16_t FPort = 0;
  std::atomic<bool> FStopping{false};
  std::atomic<int> FHandshakes{0};
  std::thread FAcceptor;
};
