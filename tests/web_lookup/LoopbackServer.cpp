#include "tests/web_lookup/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

namespace {

constexpr size_t MaxHead = 64 * 1024;
// Also roughly the longest time AcceptLoop needs to notice FStopping, and so what the destructor
// may wait for it.
constexpr int PollMilliseconds = 20;

std::string Lower(std::string Text) {
  // The parameter is unsigned char because tolower is undefined for negative values other than
  // EOF, which a plain char can hold.
  std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return std::tolower(C); });
  return Text;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view Text) {
  while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
  while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t' || Text.back() == '\r')) Text.remove_suffix(1);
  return Text;
}

sockaddr_in LoopbackAddress(uint16_t Port) {
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Address.sin_port = htons(Port);
  return Address;
}

// Binds a new socket to 127.0.0.1:0 and answers it with the port it got.
int BindFreePort(uint16_t& Port) {
  const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (Socket < 0) throw std::runtime_error("socket() failed");
  // Port 0 lets the system choose; getsockname then overwrites Address with the port actually
  // given.
  sockaddr_in Address = LoopbackAddress(0);
  socklen_t Length = sizeof Address;
  if (::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
      ::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) != 0) {
    ::close(Socket);
    throw std::runtime_error("cannot bind 127.0.0.1");
  }
  Port = ntohs(Address.sin_port);
  return Socket;
}

// The request's head, up to the empty line; empty when the peer sent none in time.
std::string ReadHead(int Socket) {
  std::string Head;
  char Buffer[4096];
  // The whole head is searched after each read, so an empty line split between two reads is still
  // found.
  while (Head.find("\r\n\r\n") == std::string::npos && Head.size() < MaxHead) {
    const ssize_t Got = ::recv(Socket, Buffer, sizeof Buffer, 0);
    // Zero means the peer closed, a negative value an error or the time-out set in Serve; a
    // partial head is dropped.
    if (Got <= 0) return {};
    Head.append(Buffer, static_cast<size_t>(Got));
  }
  return Head;
}

bool ParseHead(const std::string& Head, TLoopbackRequest& Request) {
  size_t LineEnd = Head.find("\r\n");
  if (LineEnd == std::string::npos) return false;
  const std::string_view RequestLine(Head.data(), LineEnd);
  const size_t First = RequestLine.find(' ');
  const size_t Last = RequestLine.rfind(' ');
  // Two separate spaces are needed. "GET /a HTTP/1.1" has them at 3 and 6, which gives the target
  // /a; "GET /a" has one and is refused.
  if (First == std::string_view::npos || Last == First) return false;
  Request.Method = std::string(RequestLine.substr(0, First));
  Request.Target = std::string(RequestLine.substr(First + 1, Last - First - 1));
  // The loop ends at the empty line, where LineEnd equals Start, so body bytes read along with the
  // head are not taken for headers.
  for (size_t Start = LineEnd + 2; (LineEnd = Head.find("\r\n", Start)) != std::string::npos && LineEnd > Start;
       Start = LineEnd + 2) {
    const std::string_view Line(Head.data() + Start, LineEnd - Start);
    const size_t Colon = Line.find(':');
    if (Colon == std::string_view::npos) continue;
    // Names are stored in lower case, so look them up that way; a repeated header keeps its last
    // value.
    Request.Headers[Lower(std::string(Line.substr(0, Colon)))] = std::string(Trim(Line.substr(Colon + 1)));
  }
  return true;
}

// The path a target names: absolute form loses scheme and authority, every form its query.
std::string PathOf(std::string_view Target) {
  if (const size_t Scheme = Target.find("://"); Scheme != std::string_view::npos && Target.front() != '/') {
    const size_t PathStart = Target.find('/', Scheme + 3);
    Target = PathStart == std::string_view::npos ? std::string_view("/") : Target.substr(PathStart);
  }
  return std::string(Target.substr(0, Target.find_first_of("?#")));
}

void SendAll(int Socket, const std::string& Bytes) {
  for (size_t Done = 0; Done < Bytes.size();) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could end
    // the test process.
    const ssize_t Sent = ::send(Socket, Bytes.data() + Done, Bytes.size() - Done, MSG_NOSIGNAL);
    if (Sent <= 0) return;  // the client gave up (a time-out test): nothing to do
    Done += static_cast<size_t>(Sent);
  }
}

std::string Encoded(const TLoopbackAnswer& Answer) {
  std::string Bytes = "HTTP/1.1 " + std::to_string(Answer.Status) + " " + Answer.Reason + "\r\n";
  if (!Answer.ContentType.empty()) Bytes += "Content-Type: " + Answer.ContentType + "\r\n";
  for (const auto& [Name, Value] : Answer.Headers) Bytes += Name + ": " + Value + "\r\n";
  // Without a length, the client learns the end of the body from the closing connection.
  if (Answer.SendLength) Bytes += "Content-Length: " + std::to_string(Answer.Body.size()) + "\r\n";
  Bytes += "Connection: close\r\n\r\n";
  return Bytes + Answer.Body;
}

}  // namespace

TLoopbackAnswer Answering(int AStatus, std::string AReason, std::string ABody, std::string AContentType) {
  TLoopbackAnswer Answer;
  Answer.Status = AStatus;
  Answer.Reason = std::move(AReason);
  Answer.Body = std::move(ABody);
  Answer.ContentType = std::move(AContentType);
  return Answer;
}

TLoopbackAnswer RedirectTo(int AStatus, std::string AReason, std::string ALocation) {
  TLoopbackAnswer Answer = Answering(AStatus, std::move(AReason), "");
  Answer.Headers.emplace_back("Location", std::move(ALocation));
  return Answer;
}

TLoopbackServer::TLoopbackServer(std::filesystem::path ARoot) : FRoot(std::move(ARoot)) {
  FNotFound = Answering(404, "Not Found", "Not Found");
  FListener = BindFreePort(FPort);
  // A constructor that throws gets no destructor call, so the listener has to be closed here.
  if (::listen(FListener, 64) != 0) {
    ::close(FListener);
    throw std::runtime_error("listen() failed");
  }
  // Started last, since AcceptLoop and the threads it starts use the members set above.
  FAcceptor = std::thread([this] { AcceptLoop(); });
}

TLoopbackServer::~TLoopbackServer() {
  {
    // The flag is set under the lock so that WaitUnlessStopped cannot test it, miss the
    // notification and then sleep for its full delay.
    std::lock_guard Guard(FLock);
    FStopping = true;
  }
  FStopped.notify_all();
  // After this join no connection can be added, so the list taken below is complete.
  FAcceptor.join();
  ::close(FListener);
  std::vector<std::thread> Connections;
  {
    std::lock_guard Guard(FLock);
    // The threads are joined outside the lock, because Serve takes FLock itself and would
    // otherwise block forever.
    Connections.swap(FConnections);
  }
  for (std::thread& Connection : Connections) Connection.join();
}

std::string TLoopbackServer::Origin() const { return "http://127.0.0.1:" + std::to_string(FPort); }

void TLoopbackServer::Route(const std::string& APath, TLoopbackAnswer AAnswer) {
  std::lock_guard Guard(FLock);
  FRoutes[APath] = std::move(AAnswer);
}

void TLoopbackServer::RouteFile(const std::string& APath, const std::filesystem::path& AFile, int AStatus,
                                std::string AReason) {
  // The file is read now, so later changes to it do not reach the answer.
  Route(APath, Answering(AStatus, std::move(AReason), ReadFileBytes(AFile), TLoopbackAnswer().ContentType));
}

void TLoopbackServer::SetNotFound(TLoopbackAnswer AAnswer) {
  std::lock_guard Guard(FLock);
  FNotFound = std::move(AAnswer);
}

std::vector<TLoopbackRequest> TLoopbackServer::Requests() const {
  std::lock_guard Guard(FLock);
  return FRequests;
}

void TLoopbackServer::AcceptLoop() {
  while (!FStopping) {
    pollfd Listening{FListener, POLLIN, 0};
    if (::poll(&Listening, 1, PollMilliseconds) <= 0) continue;
    const int Socket = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (Socket < 0) continue;
    // Finished threads stay in the list until the destructor joins them.
    std::lock_guard Guard(FLock);
    FConnections.emplace_back([this, Socket] { Serve(Socket); });
  }
}

void TLoopbackServer::Serve(int Socket) {
  // Limits each read, so a silent client cannot hold up the destructor's join for good.
  const timeval ReadTimeout{5, 0};
  ::setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, &ReadTimeout, sizeof ReadTimeout);
  TLoopbackRequest Request;
  if (ParseHead(ReadHead(Socket), Request)) {
    Request.Received = std::chrono::steady_clock::now();
    {
      std::lock_guard Guard(FLock);
      // Recorded before the answer goes out, so a client that has its answer will find its request
      // in Requests().
      FRequests.push_back(Request);
    }
    const TLoopbackAnswer Answer = AnswerFor(Request);
    if (WaitUnlessStopped(Answer.Delay)) SendAll(Socket, Encoded(Answer));
  }
  ::shutdown(Socket, SHUT_RDWR);
  ::close(Socket);
}

TLoopbackAnswer TLoopbackServer::AnswerFor(const TLoopbackRequest& Request) const {
  const std::string Path = PathOf(Request.Target);
  {
    std::lock_guard Guard(FLock);
    if (const auto Found = FRoutes.find(Path); Found != FRoutes.end()) return Found->second;
  }
  // The leading slash is dropped because joining an absolute path to FRoot would replace FRoot.
  const std::filesystem::path Relative = std::filesystem::path(Path).relative_path();
  const bool Inside = std::none_of(Relative.begin(), Relative.end(), [](const auto& Part) { return Part == ".."; });
  if (!FRoot.empty() && Inside && !Relative.empty() && std::filesystem::is_regular_file(FRoot / Relative)) {
    TLoopbackAnswer Answer;
    Answer.Body = ReadFileBytes(FRoot / Relative);
    return Answer;
  }
  std::lock_guard Guard(FLock);
  return FNotFound;
}

bool TLoopbackServer::WaitUnlessStopped(std::chrono::milliseconds Delay) {
  std::unique_lock Lock(FLock);
  // wait_for answers the predicate's value: true when stopping, false once the delay has passed. A
  // zero delay returns at once.
  return !FStopped.wait_for(Lock, Delay, [this] { return FStopping.load(); });
}

uint16_t ClosedLoopbackPort() {
  uint16_t Port = 0;
  ::close(BindFreePort(Port));
  // The socket is closed already, so nothing from this function listens on the port.
  return Port;
}
