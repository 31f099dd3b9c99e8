// The host command listener: requests gathered from a stream, the tools'
// replies in the wire format, and both transports driven by a test host.
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/global/src/core/config.h"
#include "engine/lunabox/src/com/comlistener.h"
#include "engine/lunabox/src/com/comlistener_internal.h"
#include "sdk/hostio/hostio.h"
#include "sdk/hostlink/hostlink.h"
#include "tests/support/comwire.h"
#include "tests/support/scratch_folder.h"

namespace {

using comwire::Bytes;
using comwire::Reply;
using comwire::Request;



// Puts several requests into one run of bytes, as a stream may deliver them.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Lets a test see that a tool ran even when no reply came back.
int s_Calls = 0;
// A tool writes its reply text into the buffer it is given and returns how many bytes it wrote;
// the listener adds the header.
std::uint32_t CountingTool(unsigned long length, char* payload, char* reply) {
  ++s_Calls;
  reply[0] = 'A';
  return 1;
}
// Answers with another letter than CountingTool, so the reply shows which of the two handlers ran.
std::uint32_t OtherTool(unsigned long length, char* payload, char* reply) {
  reply[0] = 'B';
  return 1;
}
// Claims more than a reply can carry, to make the listener cut it.
std::uint32_t GreedyTool(unsigned long length, char* payload, char* reply) {
  std::memset(reply, 'g', COM_MAX_MESSAGE_BYTES);
  return COM_MAX_MESSAGE_BYTES;
}

// Fills a reply to its exact limit, so a host that doesn't read is backed up after as few requests
// as possible.
std::uint32_t FullTool(unsigned long length, char* payload, char* reply) {
  std::memset(reply, 'f', COM_MAX_REPLY_BYTES);
  return COM_MAX_REPLY_BYTES;
}

// A listener with no transport, to run requests straight through.
class DirectListener : public ComListener {
public:
  // Only the echo tool is registered here, as this class stands directly on ComListener; the TCP
  // tests use echo without registering it.
  DirectListener() { registerTool(COM_TOOL_ECHO, echoCallback); }
  void Update(float) override {}
  // Takes one whole request. A length of 0 comes back as empty bytes and means that nothing is to
  // be sent, which differs from a reply with empty text: that one still has its header.
  Bytes Run(const Bytes& request) {
    std::uint8_t reply[COM_MAX_MESSAGE_BYTES] = {};
    const std::uint32_t length = HandleRequest(request.data(), static_cast<std::uint32_t>(request.size()), reply);
    return Bytes(reply, reply + length);
  }
};

TEST(ComListenerRequests, EachToolAnswersInTheWireFormat) {
  DirectListener listener;
  listener.registerTool(COM_TOOL_RELOAD, ReloaderCallback);
  listener.registerTool(7, CountingTool);
  // Registering an id twice still returns true, but the new handler is not taken.
  EXPECT_TRUE(listener.registerTool(7, OtherTool));   // the first handler stays
  listener.registerTool(9, GreedyTool);

  struct Case {
    const char* what;
    Bytes request;
    Bytes reply;
  };
  // The ids 0x1234 and 0x0100 read differently with their bytes swapped, so a wrong byte order
  // would show in the reply. A request that asks for no reply yields no bytes, even for an unknown
  // tool.
  const Case cases[] = {
      {"echo", Request(0, true, "hello host"), Reply(0, "hello host")},
      {"echo of nothing", Request(0, true, ""), Reply(0, "")},
      {"no reply asked", Request(0, false, "quiet"), {}},
      {"reload, link test in any case", Request(2, true, "LINK test"), Reply(2, "")},
      {"reload, another text", Request(2, true, "Link Tests"), Reply(2, "")},
      {"the first handler of an id", Request(7, true, ""), Reply(7, "A")},
      {"unknown tool", Request(0x1234, true, "x"), Reply(0x1234, "Unknown Tool ID")},
      {"unknown tool, no reply asked", Request(0x1234, false, "x"), {}},
      {"a long reply is cut", Request(9, true, ""), Reply(9, std::string(COM_MAX_REPLY_BYTES, 'g'))},
      {"tool id byte order", Request(0x0100, true, ""), Reply(0x0100, "Unknown Tool ID")},
  };
  for (const Case& c : cases) EXPECT_EQ(listener.Run(c.request), c.reply) << c.what;
  EXPECT_EQ(Reply(0x1234, "Unknown Tool ID").size(), COM_UNKNOWN_TOOL_BYTES);

  // The table above has already run the tool once, so the count starts again.
  s_Calls = 0;
  EXPECT_TRUE(listener.Run(Request(7, false, "")).empty());
  EXPECT_EQ(s_Calls, 1) << "a request with no reply asked still runs its tool";
}

TEST(ComListenerRequests, TheAssemblerGathersWholeRequestsAndKeepsWhatFollows) {
  struct Case {
    const char* what;
    // Each piece is handed to the assembler as if it had come from one read of the stream.
    std::vector<Bytes> pieces;
    std::vector<std::uint32_t> sizes;   // of the requests taken, in order
    ComRequestAssembler::Result last;
  };
  const Bytes a = Request(0, true, "first");
  const Bytes b = Request(0, true, "second one");
  // The text fills what the header leaves, so the request is exactly the largest allowed, 256
  // bytes.
  const Bytes full = Request(0, true, std::string(COM_MAX_MESSAGE_BYTES - COM_HEADER_BYTES, 'f'));
  // The header is 7 bytes, so "first" makes a request of 12 and "second one" one of 17. The last
  // argument of Request overrides the size it states: 6 is one less than a bare header, and 257
  // one more than the limit.
  const Case cases[] = {
      {"whole", {a}, {12}, ComRequestAssembler::COM_NEED_MORE},
      {"byte by byte", {Bytes(a.begin(), a.begin() + 1), Bytes(a.begin() + 1, a.begin() + 3),
                        Bytes(a.begin() + 3, a.begin() + 6), Bytes(a.begin() + 6, a.end())},
       {12}, ComRequestAssembler::COM_NEED_MORE},
      {"two in one piece", {Join({a, b})}, {12, 17}, ComRequestAssembler::COM_NEED_MORE},
      {"one and a half", {Join({a, Bytes(b.begin(), b.begin() + 5)}), Bytes(b.begin() + 5, b.end())},
       {12, 17}, ComRequestAssembler::COM_NEED_MORE},
      {"the largest", {full}, {256}, ComRequestAssembler::COM_NEED_MORE},
      {"size 6", {Request(0, true, "", 6)}, {}, ComRequestAssembler::COM_BAD_SIZE},
      {"size 0", {Request(0, true, "", 0)}, {}, ComRequestAssembler::COM_BAD_SIZE},
      {"size 257", {Request(0, true, "", 257)}, {}, ComRequestAssembler::COM_BAD_SIZE},
      {"size 300 after a good one", {Join({a, Request(0, true, "", 300)})}, {12}, ComRequestAssembler::COM_BAD_SIZE},
  };
  for (const Case& c : cases) {
    ComRequestAssembler assembler;
    std::vector<std::uint32_t> taken;
    for (const Bytes& piece : c.pieces) {
      // The return value is the number of bytes accepted, which here must be the whole piece.
      EXPECT_EQ(assembler.Append(piece.data(), static_cast<std::uint32_t>(piece.size())), piece.size()) << c.what;
      // Requests are taken out after every piece, so one piece can yield none, one or several.
      std::uint8_t request[COM_MAX_MESSAGE_BYTES];
      while (assembler.Check() == ComRequestAssembler::COM_COMPLETE) taken.push_back(assembler.TakeRequest(request));
    }
    EXPECT_EQ(taken, c.sizes) << c.what;
    // Nothing complete is left by now, so Check says why: it waits for more bytes, or it has met a
    // size that can't be right. A bad size after a good request shows only once the good one has
    // been taken.
    EXPECT_EQ(assembler.Check(), c.last) << c.what;
  }

  // The bytes after a request are its successor's start, unchanged.
  ComRequestAssembler assembler;
  const Bytes both = Join({a, b});
  assembler.Append(both.data(), static_cast<std::uint32_t>(both.size()));
  std::uint8_t request[COM_MAX_MESSAGE_BYTES];
  // The first request is thrown away and its buffer used again; the second one is the one
  // compared.
  assembler.TakeRequest(request);
  ASSERT_EQ(assembler.TakeRequest(request), b.size());
  EXPECT_EQ(Bytes(request, request + b.size()), b);
  EXPECT_EQ(assembler.Held(), 0u);
}

// ---- the TCP transport -----------------------------------------------------------------

constexpr auto kWait = std::chrono::seconds(5);

// receiveBuffer above 0 fixes the host's receive buffer (no growing).
int ConnectTcp(std::uint16_t port, int receiveBuffer = 0) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  // This has to come before connect, because TCP settles its window scaling during the handshake.
  if (receiveBuffer > 0) setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The listener runs on this same thread and has not been polled yet. The connect still succeeds,
  // as the system completes the handshake for a listening socket; Accept then lets the listener
  // take the connection. The caller closes the returned socket.
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  return s;
}

// Without MSG_NOSIGNAL, writing to a connection the listener has closed would raise SIGPIPE and
// end the test program.
void Send(int s, const Bytes& bytes) { ASSERT_EQ(send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }

// Polls the listener until count bytes came back (or the wait ran out).
Bytes Receive(ComListener& listener, int s, std::size_t count,
              std::chrono::milliseconds wait = std::chrono::duration_cast<std::chrono::milliseconds>(kWait)) {
  Bytes got;
  const auto end = std::chrono::steady_clock::now() + wait;
  while (got.size() < count && std::chrono::steady_clock::now() < end) {
    // Host and listener share one thread, so the listener only gets on when it is polled here; a
    // blocking recv below would stop both.
    listener.Update(0.02f);
    std::uint8_t buffer[512];
    // One read may bring more than was still wanted. The extra bytes are kept, so comparing the
    // result also catches an unexpected reply.
    const ssize_t n = recv(s, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n > 0) got.insert(got.end(), buffer, buffer + n);
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return got;
}

// Polls for a while and says whether the host's connection was closed.
bool ClosedByConsole(ComListener& listener, int s) {
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (std::chrono::steady_clock::now() < end) {
    listener.Update(0.02f);
    std::uint8_t byte;
    const ssize_t n = recv(s, &byte, 1, MSG_DONTWAIT);
    // A recv of 0 is an orderly close. A reset counts too, since closing a socket that still holds
    // unread bytes can send one.
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Polls until the listener holds a client. The connection of an earlier host must be gone by then,
// or this returns at once on the old one.
void Accept(LBComListener& listener) {
  const auto end = std::chrono::steady_clock::now() + kWait;
  while (!listener.HasClient() && std::chrono::steady_clock::now() < end) {
    listener.Update(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(listener.HasClient());
}

TEST(ComListenerTcp, AHostIsServedOverLoopback) {
  // Port 0 lets the system choose a free one, which GetPort then reports, so tests don't compete
  // for a fixed port.
  LBComListener listener("127.0.0.1", 0);
  ASSERT_FALSE(listener.HasError());
  ASSERT_NE(listener.GetPort(), 0);
  listener.registerTool(COM_TOOL_RELOAD, ReloaderCallback);

  const int host = ConnectTcp(listener.GetPort());
  Accept(listener);

  // A request in pieces, each its own write, is answered once.
  const Bytes request = Request(0, true, "split over writes");
  // The 24 bytes go out as 5, 5, 5, 5 and 4, so the first piece is shorter than the 7-byte header
  // and even the size may have to wait.
  for (std::size_t at = 0; at < request.size(); at += 5) {
    Send(host, Bytes(request.begin() + at, request.begin() + std::min(at + 5, request.size())));
    // Polling between the writes makes the listener meet the unfinished request instead of finding
    // it whole at the end.
    listener.Update(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const Bytes echoed = Reply(0, "split over writes");
  // Asks for one byte more than the reply has, so the full 300 ms pass and a second answer would
  // be seen.
  EXPECT_EQ(Receive(listener, host, echoed.size() + 1, std::chrono::milliseconds(300)), echoed) << "answered once";

  // Two requests in one write are both answered; one without a reply flag says nothing.
  Send(host, Join({Request(0, true, "one"), Request(0, false, "silent"), Request(2, true, "link TEST")}));
  // The two replies take 7 + 3 and 7 + 0 bytes. They come in the order of the requests, with
  // nothing between them for the silent one.
  EXPECT_EQ(Receive(listener, host, 10 + 7), Join({Reply(0, "one"), Reply(2, "")}));
  Send(host, Request(0x77, true, ""));
  EXPECT_EQ(Receive(listener, host, COM_UNKNOWN_TOOL_BYTES), Reply(0x77, "Unknown Tool ID"));
  close(host);
}

TEST(ComListenerTcp, ABadSizeClosesTheConnectionAndTheNextHostIsServed) {
  LBComListener listener("127.0.0.1", 0);
  ASSERT_FALSE(listener.HasError());
  // One size is below the 7-byte header and the other above the 256-byte limit. Neither tells
  // where the next request would begin, so the connection is given up.
  for (const std::uint32_t size : {6u, 300u}) {
    const int bad = ConnectTcp(listener.GetPort());
    Accept(listener);
    Send(bad, Request(0, true, "x", size));
    EXPECT_TRUE(ClosedByConsole(listener, bad)) << size;
    close(bad);

    // The same listener goes on. Bytes left over from the bad host must not end up in front of
    // this host's request.
    const int good = ConnectTcp(listener.GetPort());
    Accept(listener);
    Send(good, Request(0, true, "next"));
    EXPECT_EQ(Receive(listener, good, 11), Reply(0, "next")) << "after size " << size;
    close(good);
  }
}

TEST(ComListenerTcp, AHostThatStopsReadingIsClosedAfterABoundedWait) {
  LBComListener listener("127.0.0.1", 0);
  ASSERT_FALSE(listener.HasError());
  listener.registerTool(5, FullTool);
  // A small fixed receive buffer fills after few replies, so the listener's sends soon find no
  // room.
  const int host = ConnectTcp(listener.GetPort(), /*receiveBuffer=*/4096);
  Accept(listener);
  // The host sends and never reads: the replies back up, and the console
  // neither spins nor waits for ever.
  const Bytes request = Request(5, true, "");
  // A limit in real time for the loop, apart from the waiting time that the listener adds up from
  // the values passed to Update.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int sent = 0;
  while (listener.HasClient() && std::chrono::steady_clock::now() < end) {
    // Once the listener is stuck on its replies, the host's own send buffer may fill as well. A
    // blocking send would then stop the only thread that polls the listener.
    if (send(host, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0) ++sent;
    listener.Update(1.0f);   // each poll counts as a second of waiting
  }
  int unread = 0;
  // FIONREAD gives the bytes waiting to be read; the count is used only in the failure message.
  ioctl(host, FIONREAD, &unread);
  EXPECT_FALSE(listener.HasClient()) << "after " << sent << " requests, " << unread << " reply bytes unread";
  close(host);
}

TEST(ComListenerTcp, AnAddressThatCannotBeUsedLeavesTheListenerIdle) {
  LBComListener refused("not an address", 0);
  EXPECT_TRUE(refused.HasError());
  EXPECT_EQ(refused.GetPort(), 0);
  refused.Update(0.02f);   // does nothing, does not fail

  LBComListener first("127.0.0.1", 0);
  ASSERT_FALSE(first.HasError());
  // The first listener is still alive and holds the port, so this one fails to bind and reports an
  // error.
  LBComListener second("127.0.0.1", first.GetPort());
  EXPECT_TRUE(second.HasError());
}

// ---- creation ---------------------------------------------------------------------------

#if TZ_RELEASE
// The release program talks over the host link: a socket in the host folder
// only its owner may open, carrying 256-byte blocks.
TEST(ComListenerCreate, TheReleaseProgramAnswersThroughTheHostLink) {
  ScratchFolder host;
  // The host folder has to be set before the listener is created, because the link's socket is
  // made inside it.
  ASSERT_TRUE(HostIOSetRoot(host.Path().string().c_str()));
  CreateComListener();
  ASSERT_NE(g_pComListener, nullptr);
  EXPECT_EQ(dynamic_cast<LBComListener*>(g_pComListener), nullptr);
  g_pComListener->registerTool(COM_TOOL_RELOAD, ReloaderCallback);

  const std::string path = host.Path().string() + "/" + HL_SOCKET_NAME;
  struct stat info = {};
  // lstat doesn't follow a symbolic link, so the type and mode checked are those of the entry
  // itself.
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

  // The link carries blocks of fixed length, so a short request is filled up with zeros; its own
  // size field tells where it ends.
  auto block = [](const Bytes& request) {
    Bytes b(HL_BLOCK_BYTES, 0);
    std::copy(request.begin(), request.end(), b.begin());
    return b;
  };
  // Replies come back as full blocks too, so the expected bytes need the same zero filling.
  auto padded = [](const Bytes& reply) {
    Bytes b(HL_BLOCK_BYTES, 0);
    std::copy(reply.begin(), reply.end(), b.begin());
    return b;
  };
  Send(s, block(Request(0, true, "through the link")));
  EXPECT_EQ(Receive(*g_pComListener, s, HL_BLOCK_BYTES), padded(Reply(0, "through the link")));
  // A block whose size is out of range is ignored; the next is answered.
  Send(s, Join({block(Request(0, true, "x", 300)), block(Request(0x55, true, ""))}));
  // A wrong size costs only its own block here, since the next one starts at a known place. On the
  // TCP stream the same mistake ends the connection. The first block read being the answer for
  // 0x55 shows that the bad one got no reply.
  EXPECT_EQ(Receive(*g_pComListener, s, HL_BLOCK_BYTES), padded(Reply(0x55, "Unknown Tool ID")));
  Send(s, block(Request(2, true, "Link Test")));
  EXPECT_EQ(Receive(*g_pComListener, s, HL_BLOCK_BYTES), padded(Reply(2, "")));
  close(s);

  // After the host left, a new one is served.
  for (int i = 0; i < 10; ++i) g_pComListener->Update(0.02f);
  // The old socket can't be used again, but the address filled in above can. The polls before this
  // give the listener time to notice that the first host has left.
  const int again = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(connect(again, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  Send(again, block(Request(0, true, "again")));
  EXPECT_EQ(Receive(*g_pComListener, again, HL_BLOCK_BYTES), padded(Reply(0, "again")));
  close(again);

  // Destroy also clears the global pointer, so nothing may be called through it afterwards; the
  // link itself is shut down separately.
  g_pComListener->Destroy();
  EXPECT_EQ(g_pComListener, nullptr);
  HLShutdown();
}
#else
// The development program listens on loopback TCP; the ini key names the
// address and port (here a free port).
TEST(ComListenerCreate, TheDevelopmentProgramListensOnLoopbackTcp) {
  // Set before CreateComListener, which takes its address from this key; the port 0 in it asks for
  // a free one.
  Config::Global().Set(COM_ADDRESS_KEY, "127.0.0.1:0");
  CreateComListener();
  ASSERT_NE(g_pComListener, nullptr);
  LBComListener* tcp = dynamic_cast<LBComListener*>(g_pComListener);
  ASSERT_NE(tcp, nullptr);
  EXPECT_FALSE(tcp->HasError());
  ASSERT_NE(tcp->GetPort(), 0);

  // Bound to the loopback address only.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in other = {};
  other.sin_family = AF_INET;
  other.sin_port = htons(tcp->GetPort());
  other.sin_addr.s_addr = htonl(INADDR_ANY);
  const int reuse = 1;
  // On Linux this option lets a bind pass over old connections that are still winding down, but
  // not over a socket that is listening, so the expected failure comes from the live listener.
  setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  EXPECT_NE(bind(probe, reinterpret_cast<sockaddr*>(&other), sizeof(other)), 0)
      << "the port is taken on loopback, so the wildcard bind collides";
  close(probe);

  const int host = ConnectTcp(tcp->GetPort());
  // Accept needs the concrete type for HasClient, while Receive only polls and works through the
  // base pointer.
  Accept(*tcp);
  Send(host, Request(0, true, "dev"));
  EXPECT_EQ(Receive(*g_pComListener, host, 10), Reply(0, "dev"));
  close(host);
  g_pComListener->Destroy();
  EXPECT_EQ(g_pComListener, nullptr);
}
#endif

TEST(ComListenerCreate, AddressSettingsAreReadOrRefused) {
  struct Case {
    const char* text;
    const char* address;
    std::uint16_t port;
  };
  // A port that is not a number, or is above 65535 like 70000, gives the default port but keeps
  // the address in front of it. Port 0 is accepted as written.
  const Case cases[] = {
      {"", "127.0.0.1", COM_TCP_PORT},         {"127.0.0.2", "127.0.0.2", COM_TCP_PORT},
      {"127.0.0.1:6000", "127.0.0.1", 6000},   {"127.0.0.1:0", "127.0.0.1", 0},
      {"127.0.0.1:70000", "127.0.0.1", COM_TCP_PORT}, {"127.0.0.1:x", "127.0.0.1", COM_TCP_PORT},
  };
  for (const Case& c : cases) {
    char address[64];
    // Starts at the default, which is also what the rows without a usable port expect to find
    // afterwards.
    std::uint16_t port = COM_TCP_PORT;
    ComParseAddress(c.text, address, sizeof(address), &port);
    EXPECT_STREQ(address, c.address) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

}  // namespace
