// The host command listener and the network screenshot server in the running
// program, headless from boot straight into a match ("skipfe"), its sound in a
// scratch WAV:
// - a test host gets its echo replies, and the reload tool's bare header,
//   while the match plays: over loopback TCP in the development program, over
//   the owner-only host socket in the release program; the program holds that
//   one listening socket and runs the host-link task;
// - with "DisableComListener" the program has neither the task nor a socket;
// - the development program with "tweak/Screenshot Tool Support" on answers
//   "TAKE_EFB" with the frame its own screenshot of that frame shows.
//
// The ports are fixed (5656, 9003) and another process on the machine may
// hold them.  The listener takes another address from "ComListenerAddress":
// when 5656 is held elsewhere the echo run is made again on a free port
// ("127.0.0.1:0") and the test says so.  The screenshot server has no such
// setting: when 9003 is held elsewhere its case is skipped with the reason.
//
// Every run is a process of its own, forked before anything starts, as the
// program would run (the start-up fills process-wide state that a second
// start-up in one process would not begin from); the checks report in the
// child, and its exit status carries the outcome back.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/lunabox/src/com/comlistener.h"
#include "global/src/ai/game.h"
#include "global/src/main/entry.h"
#include "global/src/main/gameframe.h"
#include "sdk/hostlink/hostlink.h"
#include "tests/support/comwire.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

#if !TZ_RELEASE
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/qnw_screenshot/qnw_com.h"
#include "engine/lunabox/src/qnw_screenshot/screenshot.h"
#endif

namespace {

using comwire::Bytes;
using comwire::Reply;
using comwire::Request;

// A child's outcomes beyond its checks passing (0) or failing (1).
constexpr int kChildSkipped = 77;
constexpr int kChildPortTaken = 78;
// The file in the scratch folder that holds a skipped child's reason.
constexpr const char* kSkipReasonFile = "skip.txt";

// Frames a "skipfe" start may take to reach match play.
constexpr int kMaxFramesToPlay = 900;
// Frames the host is given to connect before its first request.
constexpr int kConnectFrames = 5;
// Frames of match play the host talks through: a request every
// kRequestEvery frames, each answered within kReplyFrames frames.
constexpr int kPlayFrames = 120;
constexpr int kRequestEvery = 10;
constexpr int kReplyFrames = 3;
// The request for the reload tool goes out at this frame of play.
constexpr int kLinkTestFrame = 30;
// Frames the program runs with the listener switched off.
constexpr int kDisabledFrames = 30;

// ---- the wire -------------------------------------------------------------------------------------



// A message as the program's transport carries it: as it is over TCP, one
// 256-byte block over the host link.
Bytes OnTheWire(const Bytes& message) {
#if TZ_RELEASE
  Bytes block(HL_BLOCK_BYTES, 0);
  std::copy(message.begin(), message.end(), block.begin());
  return block;
#else
  return message;
#endif
}

bool SendAll(int s, const Bytes& bytes) {
  return send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

#if !TZ_RELEASE
sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A TCP connection to 127.0.0.1:port; -1 when refused.
int ConnectTcp(std::uint16_t port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in address = Loopback(port);
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return s;
  close(s);
  return -1;
}

// Whether another process listens on 127.0.0.1:port: a bind there fails so.
// Asked before the program starts and once its own bind has failed, so that a
// short-lived holder that comes or goes meanwhile is still seen.
bool PortHeldElsewhere(std::uint16_t port) {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  const int reuse = 1;
  setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  const sockaddr_in address = Loopback(port);
  const bool held =
      bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 && errno == EADDRINUSE;
  close(probe);
  return held;
}
#endif

// Every listening socket of this process, in the order of its descriptors:
// "A.B.C.D:port" or the Unix socket's path, separated by spaces.
std::string ListeningSockets() {
  std::string found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    int accepting = 0;
    socklen_t size = sizeof(accepting);
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) != 0 || accepting == 0) continue;
    sockaddr_storage local = {};
    socklen_t length = sizeof(local);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) continue;
    std::string name = "family " + std::to_string(local.ss_family);
    if (local.ss_family == AF_INET) {
      const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(&local);
      char dotted[INET_ADDRSTRLEN] = "";
      inet_ntop(AF_INET, &in->sin_addr, dotted, sizeof(dotted));
      name = std::string(dotted) + ":" + std::to_string(ntohs(in->sin_port));
    } else if (local.ss_family == AF_UNIX) {
      name = reinterpret_cast<const sockaddr_un*>(&local)->sun_path;
    }
    found += (found.empty() ? "" : " ") + name;
  }
  return found;
}

// ---- the program ----------------------------------------------------------------------------------

// Starts the program over scratch copies of the built disc and host folder,
// headless in fixed frames, its sound into a WAV, straight into a match, with
// the further settings.  False (reported) when it stops before its first frame.
bool Boot(const ScratchFolder& scratch, const std::vector<std::string>& settings) {
  const std::string disc = (scratch / "disc").string();
  const std::string host = (scratch / "host").string();
  CopyDiscFolder(MD_DISC_DIR, disc);
  CopyHostFolder(MD_HOST_DIR, host);
  std::vector<std::string> arguments = {"matchday",    "--disc",   disc, "--host", host, "--headless",
                                        "--fixed-frame", "--audio-out", (scratch / "match.wav").string(),
                                        "skipfe=true"};
  arguments.insert(arguments.end(), settings.begin(), settings.end());
  int exitCode = 0;
  if (headlessmatch::Start(arguments, /*seed=*/1, exitCode)) return true;
  ADD_FAILURE() << "the program stopped before its first frame (" << exitCode << ")";
  return false;
}

bool InPlay() { return g_pGame != nullptr && g_pGame->m_eGameState == GS_GAMEPLAY; }

// Runs frames until the match is in play; false (reported) when it does not come.
bool RunToPlay() {
  for (int frame = 0; frame < kMaxFramesToPlay && !InPlay(); ++frame) RunOneFrame();
  if (InPlay()) return true;
  ADD_FAILURE() << "no match play within " << kMaxFramesToPlay << " frames";
  return false;
}

// Runs body in a child process and gives its outcome: 0 when its checks
// passed, kChildSkipped or kChildPortTaken when it said so, anything else
// for a failure (its checks report in its own output).
template <typename Body>
int RunInChild(Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int outcome = body();
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : outcome);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- the host's talk --------------------------------------------------------------------------------

// Talks to the listener through the connected host socket s while the match
// plays: an echo request every kRequestEvery frames with the frame in its
// payload, and once a "Link Test" for the reload tool in mixed case.  Each
// reply must be exactly the expected one, in order, within kReplyFrames
// frames of its request; the match must go on meanwhile.
void TalkDuringPlay(int s) {
  struct Pending {
    Bytes reply;
    int sentAt;
    std::string what;
  };
  std::deque<Pending> pending;
  Bytes received;
  int asked = 0, answered = 0;
  const u32 updatesBefore = g_pGame != nullptr ? g_pGame->m_nUpdates : 0;
  for (int frame = 0; frame < kPlayFrames + kReplyFrames; ++frame) {
    if (frame < kPlayFrames && frame % kRequestEvery == 0) {
      const bool linkTest = frame == kLinkTestFrame;
      const std::string payload = linkTest ? "LINK test" : "echo at play frame " + std::to_string(frame);
      const std::uint16_t tool = linkTest ? COM_TOOL_RELOAD : COM_TOOL_ECHO;
      ASSERT_TRUE(SendAll(s, OnTheWire(Request(tool, true, payload)))) << payload;
      pending.push_back({OnTheWire(Reply(tool, linkTest ? "" : payload)), frame, payload});
      ++asked;
    }
    RunOneFrame();
    ASSERT_NE(g_pGame, nullptr) << "the match ended at play frame " << frame;
    std::uint8_t buffer[1024];
    for (ssize_t n; (n = recv(s, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0;)
      received.insert(received.end(), buffer, buffer + n);
    while (!pending.empty() && received.size() >= pending.front().reply.size()) {
      const Pending& next = pending.front();
      const Bytes got(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(next.reply.size()));
      EXPECT_EQ(got, next.reply) << "the reply to \"" << next.what << "\"";
      received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(next.reply.size()));
      pending.pop_front();
      ++answered;
    }
    ASSERT_TRUE(pending.empty() || frame - pending.front().sentAt < kReplyFrames)
        << "no whole reply to \"" << pending.front().what << "\" within " << kReplyFrames << " frames ("
        << received.size() << " bytes held)";
  }
  EXPECT_EQ(answered, asked);
  EXPECT_TRUE(received.empty()) << received.size() << " bytes more than the replies";
  EXPECT_GT(g_pGame->m_nUpdates, updatesBefore) << "the match went on while the host talked";
}

#if !TZ_RELEASE
// The run of the development program: its listener on loopback TCP, at
// 5656 or (anyPort) at the free port "ComListenerAddress" asks for.
int EchoOverTcp(const ScratchFolder& scratch, bool anyPort) {
  std::vector<std::string> settings;
  if (anyPort) settings.push_back(std::string(COM_ADDRESS_KEY) + "=127.0.0.1:0");
  const bool heldBefore = !anyPort && PortHeldElsewhere(COM_TCP_PORT);
  if (!Boot(scratch, settings)) return 1;
  EXPECT_NE(headlessmatch::FindTask("Com Update"), nullptr);
  LBComListener* tcp = dynamic_cast<LBComListener*>(g_pComListener);
  if (tcp == nullptr) {
    ADD_FAILURE() << "the development program made no TCP listener";
    return 1;
  }
  if (tcp->HasError() && !anyPort && (heldBefore || PortHeldElsewhere(COM_TCP_PORT))) return kChildPortTaken;
  EXPECT_FALSE(tcp->HasError());
  if (!anyPort) {
    EXPECT_EQ(tcp->GetPort(), COM_TCP_PORT);
  }
  // The one socket the program listens on: loopback only.
  EXPECT_EQ(ListeningSockets(), "127.0.0.1:" + std::to_string(tcp->GetPort()));
  if (!RunToPlay()) return 1;
  const int s = ConnectTcp(tcp->GetPort());
  if (s < 0) {
    ADD_FAILURE() << "the listener refused the host";
    return 1;
  }
  for (int frame = 0; frame < kConnectFrames; ++frame) RunOneFrame();
  EXPECT_TRUE(tcp->HasClient());
  TalkDuringPlay(s);
  close(s);
  return 0;
}

#else
// The run of the release program: its listener on the host link's socket.
int EchoOverHostLink(const ScratchFolder& scratch) {
  if (!Boot(scratch, {})) return 1;
  EXPECT_NE(headlessmatch::FindTask("Com Update"), nullptr);
  EXPECT_EQ(dynamic_cast<LBComListener*>(g_pComListener), nullptr);
  const std::string path = (scratch / "host" / HL_SOCKET_NAME).string();
  struct stat info = {};
  if (lstat(path.c_str(), &info) != 0) {
    ADD_FAILURE() << "no host socket at " << path;
    return 1;
  }
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "only the owner may open the host socket";
  EXPECT_EQ(ListeningSockets(), path);
  if (!RunToPlay()) return 1;
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
  if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ADD_FAILURE() << "the host socket refused the host: " << std::strerror(errno);
    close(s);
    return 1;
  }
  for (int frame = 0; frame < kConnectFrames; ++frame) RunOneFrame();
  TalkDuringPlay(s);
  close(s);
  return 0;
}
#endif

// The run with the listener switched off: no listener, no task, no socket.
int Disabled(const ScratchFolder& scratch) {
  if (!Boot(scratch, {"DisableComListener=true"})) return 1;
  for (int frame = 0; frame < kDisabledFrames; ++frame) RunOneFrame();
  EXPECT_EQ(g_pComListener, nullptr);
  EXPECT_EQ(headlessmatch::FindTask("Com Update"), nullptr);
  EXPECT_EQ(ListeningSockets(), "");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(scratch / "host" / HL_SOCKET_NAME)));
  return 0;
}

// ---- the cases --------------------------------------------------------------------------------------

TEST(HostCommands, AHostGetsEchoRepliesDuringTheMatch) {
  ScratchFolder scratch;
#if TZ_RELEASE
  EXPECT_EQ(RunInChild([&] { return EchoOverHostLink(scratch); }), 0);
#else
  int outcome = RunInChild([&] { return EchoOverTcp(scratch, /*anyPort=*/false); });
  if (outcome == kChildPortTaken) {
    std::printf("127.0.0.1:%u is held by another process: the run is made again on the free port that %s=127.0.0.1:0 "
                "asks for (the default port is not checked)\n",
                static_cast<unsigned>(COM_TCP_PORT), COM_ADDRESS_KEY);
    RecordProperty("default_port", "held by another process");
    ScratchFolder again;
    outcome = RunInChild([&] { return EchoOverTcp(again, /*anyPort=*/true); });
  }
  EXPECT_EQ(outcome, 0);
#endif
}

TEST(HostCommands, DisableComListenerLeavesNoTaskAndNoSocket) {
  ScratchFolder scratch;
  EXPECT_EQ(RunInChild([&] { return Disabled(scratch); }), 0);
}

#if !TZ_RELEASE

// The program's own screenshot file of the frame: 640 x 448 blue, green, red
// bytes, rows from the top; empty when it cannot be read.
Bytes ReadShot(const ScratchFolder& scratch, s32 number) {
  char name[32];
  std::snprintf(name, sizeof(name), GLX_SCREENSHOT_NAME, static_cast<int>(number));
  const std::string file = scratch.Read("host/" + std::string(name));
  if (file.size() != GLX_SCREENSHOT_BYTES) return {};
  return Bytes(file.begin() + GLX_TGA_HEADER_BYTES, file.end());
}

// The development program with the screenshot tool on: a host's "TAKE_EFB"
// during the match is answered with the frame the program's screenshot of
// the same frame holds, rows past the frame buffer's 448 zero.
int TakeEfb(const ScratchFolder& scratch) {
  const bool heldBefore = PortHeldElsewhere(QNW_PORT);
  if (!Boot(scratch, {"tweak/Screenshot Tool Support=true"})) return 1;
  EXPECT_TRUE(gLBScreenshotOn) << "the setting switches the tool on from the start";
  if (!gLBScreenshotOn) return 1;
  if (!RunToPlay()) return 1;
  for (int frame = 0; frame < kConnectFrames; ++frame) RunOneFrame();
  if (g_listening < 0) {
    if (g_connected && (heldBefore || PortHeldElsewhere(QNW_PORT))) {
      scratch.Write(kSkipReasonFile, "127.0.0.1:" + std::to_string(QNW_PORT) +
                                         " is held by another process; the screenshot server stays off");
      return kChildSkipped;
    }
    ADD_FAILURE() << "the screenshot server does not listen";
    return 1;
  }
  EXPECT_EQ(g_port, QNW_PORT);
  EXPECT_NE((" " + ListeningSockets() + " ").find(" 127.0.0.1:" + std::to_string(QNW_PORT) + " "), std::string::npos)
      << ListeningSockets();

  const int s = ConnectTcp(QNW_PORT);
  if (s < 0) {
    ADD_FAILURE() << "the screenshot server refused the host";
    return 1;
  }
  // The server writes the image in one blocking send: a thread of the
  // host's takes it meanwhile.
  const timeval patience = {30, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
  EXPECT_TRUE(SendAll(s, Bytes(SCREENSHOT_TAKE_EFB, SCREENSHOT_TAKE_EFB + std::strlen(SCREENSHOT_TAKE_EFB))));
  Bytes image;
  std::thread host([&] {
    std::uint8_t buffer[65536];
    while (image.size() <= SCREENSHOT_EFB_BYTES) {
      const ssize_t n = recv(s, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      image.insert(image.end(), buffer, buffer + n);
      // One byte more than the image would be a fault: wait briefly for it.
      if (image.size() == SCREENSHOT_EFB_BYTES) {
        const timeval brief = {0, 200000};
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &brief, sizeof(brief));
      }
    }
  });
  // The program's own screenshot of the same frame.
  const s32 shot = glx_GetScreenCaptureCount();
  glx_ScreenShot = true;
  RunOneFrame();
  host.join();
  close(s);
  EXPECT_TRUE(InPlay());

  EXPECT_EQ(image.size(), SCREENSHOT_EFB_BYTES);
  const Bytes own = ReadShot(scratch, shot);
  EXPECT_EQ(own.size(), GLX_SCREENSHOT_WIDTH * GLX_SCREENSHOT_HEIGHT * 3) << "the program's screenshot";
  if (image.size() != SCREENSHOT_EFB_BYTES || own.empty()) return 1;
  u32 differing = 0, firstDiffering = ~0u, colours = 0;
  std::vector<bool> seen(1u << 15, false);
  for (u32 p = 0; p < GLX_SCREENSHOT_WIDTH * GLX_SCREENSHOT_HEIGHT; ++p) {
    const std::uint8_t* rgb = &image[p * 3];
    const std::uint8_t* bgr = &own[p * 3];
    if (rgb[0] != bgr[2] || rgb[1] != bgr[1] || rgb[2] != bgr[0]) {
      if (differing++ == 0) firstDiffering = p;
    }
    const u32 key = (rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | (rgb[2] >> 3);
    if (!seen[key]) {
      seen[key] = true;
      ++colours;
    }
  }
  EXPECT_EQ(differing, 0u) << "pixels unlike the screenshot's, the first at x " << firstDiffering % GLX_SCREENSHOT_WIDTH
                           << " y " << firstDiffering / GLX_SCREENSHOT_WIDTH;
  EXPECT_GT(colours, 50u) << "the frame shows the match, not a cleared screen";
  u32 nonZeroBelow = 0;
  for (u32 i = GLX_SCREENSHOT_WIDTH * GLX_SCREENSHOT_HEIGHT * 3; i < SCREENSHOT_EFB_BYTES; ++i)
    nonZeroBelow += image[i] != 0;
  EXPECT_EQ(nonZeroBelow, 0u) << "rows 448 to 479 are zero";
  return 0;
}

TEST(Screenshots, TakeEfbAnswersWithTheFrameTheProgramsOwnScreenshotShows) {
  ScratchFolder scratch;
  const int outcome = RunInChild([&] { return TakeEfb(scratch); });
  if (outcome == kChildSkipped) GTEST_SKIP() << scratch.Read(kSkipReasonFile);
  EXPECT_EQ(outcome, 0);
}

#endif  // !TZ_RELEASE

}  // namespace
