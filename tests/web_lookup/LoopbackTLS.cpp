/*
 * Builds a self-signed certificate in memory, listens on a port the kernel picks and runs one
 * thread that greets clients in turn. The constructor finishes the context and the listening
 * socket before it starts that thread, so the loop can read both without a lock. The stop flag and
 * the handshake count are atomics, as the owner's thread touches them while the loop runs.
 * Destruction goes the other way: raise the flag, join, then release what the thread was using.
 */
#include "tests/web_lookup/LoopbackTLS.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

void Require(bool Condition, const char* What) {
  if (!Condition) throw std::runtime_error(std::string("TLS test server: ") + What);
}

// A P-256 key and a certificate for 127.0.0.1 signed with it, valid from now for a day.
SSL_CTX* SelfSignedContext() {
  EVP_PKEY* Key = EVP_EC_gen("P-256");
  Require(Key, "no key");
  X509* Certificate = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(Certificate), 1);
  // Starting a minute in the past keeps a small clock difference from making the certificate "not
  // yet valid".
  X509_gmtime_adj(X509_getm_notBefore(Certificate), -60);
  X509_gmtime_adj(X509_getm_notAfter(Certificate), 24 * 3600);
  X509_set_pubkey(Certificate, Key);
  X509_NAME* Name = X509_get_subject_name(Certificate);
  X509_NAME_add_entry_by_txt(Name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(Certificate, Name);
  X509V3_CTX Extensions;
  X509V3_set_ctx_nodb(&Extensions);
  X509V3_set_ctx(&Extensions, Certificate, Certificate, nullptr, nullptr, 0);
  // A client that connects to an IP address matches it against an IP entry here, not against the
  // CN.
  X509_EXTENSION* AltName = X509V3_EXT_conf_nid(nullptr, &Extensions, NID_subject_alt_name, "IP:127.0.0.1");
  Require(AltName && X509_add_ext(Certificate, AltName, -1), "no subject alternative name");
  X509_EXTENSION_free(AltName);
  // The signature covers all the fields above, so signing has to come after the last of them is
  // set.
  Require(X509_sign(Certificate, Key, EVP_sha256()) > 0, "cannot sign");

  SSL_CTX* Context = SSL_CTX_new(TLS_server_method());
  Require(Context && SSL_CTX_use_certificate(Context, Certificate) == 1 && SSL_CTX_use_PrivateKey(Context, Key) == 1,
          "cannot use the certificate");
  // The context holds its own references to both, so these two can be dropped here.
  X509_free(Certificate);
  EVP_PKEY_free(Key);
  return Context;
}

}  // namespace

TLoopbackTLSServer::TLoopbackTLSServer() : FContext(SelfSignedContext()) {
  FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Length = sizeof Address;
  // The port is still 0 at bind, which lets the kernel choose; getsockname then writes the chosen
  // one back into Address.
  Require(FListener >= 0 && ::bind(FListener, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
              ::getsockname(FListener, reinterpret_cast<sockaddr*>(&Address), &Length) == 0 &&
              ::listen(FListener, 8) == 0,
          "cannot listen on 127.0.0.1");
  FPort = ntohs(Address.sin_port);
  FAcceptor = std::thread([this] { AcceptLoop(); });
}

TLoopbackTLSServer::~TLoopbackTLSServer() {
  FStopping = true;
  // The loop uses the listener and the context until it ends, so both outlive the join.
  FAcceptor.join();
  ::close(FListener);
  SSL_CTX_free(FContext);
}

std::string TLoopbackTLSServer::Origin() const { return "https://127.0.0.1:" + std::to_string(FPort); }

// One connection at a time: the handshake either completes or the client aborts it quickly.
void TLoopbackTLSServer::AcceptLoop() {
  while (!FStopping) {
    pollfd Listening{FListener, POLLIN, 0};
    // The 20 ms limit is what lets an idle loop notice FStopping.
    if (::poll(&Listening, 1, 20) <= 0) continue;
    const int Socket = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (Socket < 0) continue;
    // Without a receive timeout, a client that connects and stays silent would block the loop, and
    // with it the destructor's join.
    const timeval Timeout{2, 0};
    ::setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof Timeout);
    unsigned char First = 0;
    // Peeking leaves the byte queued for SSL_accept. Counting comes before the handshake, so a
    // client that then rejects the certificate is counted too.
    if (::recv(Socket, &First, 1, MSG_PEEK) == 1 && First == 0x16) ++FHandshakes;  // a TLS handshake record
    if (SSL* Session = SSL_new(FContext)) {
      SSL_set_fd(Session, Socket);
      if (SSL_accept(Session) == 1) SSL_shutdown(Session);
      SSL_free(Session);
    }
    ::close(Socket);
  }
}
