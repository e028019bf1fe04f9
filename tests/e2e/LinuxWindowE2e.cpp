// End-to-end tests of the converter window: the real program on a real X
// server, fed by real XDND drops, pointer clicks and key presses.
//
// Needs DISPLAY naming a server that nothing else uses (tests/e2e/with_x.py
// starts one), xdotool and ImageMagick's import on PATH, and
// /usr/bin/python3 with python3-xlib for the drag source. Screenshots go to
// BRASSFINCH_ARTIFACTS, or else to the build's artifacts folder.

#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/GifFixtures.h"
#include "tests/support/PngFixtures.h"
#include "tests/support/TestSupport.h"

// Last: Xlib defines macros such as None and Bool that other headers use as
// names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace brassfinch {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr char kTitle[] = "Brassfinch file converter";
// The dialog's 281 x 172 pixels with the results area beside and below.
constexpr int kClientWidth = 556;
constexpr int kClientHeight = 374;

struct Box {
  int x, y, width, height;
  int CentreX() const { return x + width / 2; }
  int CentreY() const { return y + height / 2; }
};

// Where the controls must be, in client pixels.
constexpr Box kStatic = {15, 8, 165, 13};
constexpr Box kGroupBox = {15, 33, 165, 121};
constexpr Box kAuto = {38, 57, 46, 16};
constexpr Box kGroupGraphic = {38, 73, 91, 16};
constexpr Box kLogo3210 = {38, 89, 70, 17};
constexpr Box kStartupGraphic = {38, 106, 96, 16};
constexpr Box kStretchToFit = {38, 130, 81, 16};
constexpr Box kClose = {195, 130, 75, 23};

// Spawns a program; 0 when it could not be started.
pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return 0;
  return pid;
}

// The exit status of a child once it has ended, 128 + the signal when a
// signal ended it, or -1 when it is still running at the deadline.
int WaitForChild(pid_t pid, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (done < 0 || Clock::now() >= deadline)
      return -1;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

// Runs a tool to its end: its exit status, or -1 when it had to be killed.
int RunTool(const std::vector<std::string>& args,
            milliseconds timeout = milliseconds(20000)) {
  pid_t pid = Spawn(args);
  if (!pid)
    return -1;
  int status = WaitForChild(pid, timeout);
  if (status < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return status;
}

std::string WindowArg(Window window) {
  return std::to_string(window);
}

int IgnoreXErrors(Display*, XErrorEvent*) {
  // Windows come and go while the tree is searched.
  return 0;
}

// The test's own connection to the display.
class Screen {
 public:
  Screen() {
    display_ = XOpenDisplay(nullptr);
    if (!display_)
      return;
    XSetErrorHandler(IgnoreXErrors);
    int opcode, error, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display_, &opcode, &xkb_event_, &error, &major,
                          &minor)) {
      bells_seen_ = XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask,
                                    XkbBellNotifyMask);
    }
  }
  ~Screen() {
    if (display_)
      XCloseDisplay(display_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  Display* display() const { return display_; }
  bool bells_seen() const { return bells_seen_; }

  // The bells rung on the display since the last call. Every request sent
  // to the server before this call has been handled by then.
  int TakeBells() {
    XSync(display_, False);
    int bells = 0;
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == xkb_event_ &&
          reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify)
        ++bells;
    }
    return bells;
  }

  std::string Property(Window window, const char* name, Atom type) {
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, 0), 0,
                           1024, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data && actual == type && format == 8)
      value.assign(reinterpret_cast<char*>(data), count);
    if (data)
      XFree(data);
    return value;
  }

  long Cardinal(Window window, const char* name) {
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, 0), 0,
                           1, False, AnyPropertyType, &actual, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1)
      value = *reinterpret_cast<long*>(data);
    if (data)
      XFree(data);
    return value;
  }

  // The mapped top-level window of a process, waiting for it to appear.
  Window WaitForWindowOf(pid_t pid, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    do {
      Window root = DefaultRootWindow(display_), parent, *children = nullptr;
      unsigned count = 0;
      Window found = 0;
      if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
          XWindowAttributes attributes;
          if (Cardinal(children[i], "_NET_WM_PID") == pid &&
              XGetWindowAttributes(display_, children[i], &attributes) &&
              attributes.map_state == IsViewable)
            found = children[i];
        }
        if (children)
          XFree(children);
      }
      if (found)
        return found;
      std::this_thread::sleep_for(milliseconds(10));
    } while (Clock::now() < deadline);
    return 0;
  }

  // How many of the 5 x 5 pixels at the centre of a radio button's or
  // check box's indicator are dark: none when it is clear, most of them
  // under a dot or a check mark. The indicator is a square of the label
  // size, 11 pixels, 2 pixels in from the control's left edge and centred
  // in its height.
  int DarkPixelsInIndicator(Window window, const Box& control) {
    const int centre_x = control.x + 2 + 5;
    const int centre_y = control.y + (control.height - 11) / 2 + 5;
    XImage* image = XGetImage(display_, window, centre_x - 2, centre_y - 2, 5,
                              5, AllPlanes, ZPixmap);
    if (!image)
      return -1;
    int dark = 0;
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        unsigned long pixel = XGetPixel(image, x, y);
        unsigned long sum = ((pixel & image->red_mask) >> 16) +
                            ((pixel & image->green_mask) >> 8) +
                            (pixel & image->blue_mask);
        dark += sum < 3 * 160;
      }
    }
    XDestroyImage(image);
    return dark;
  }

  void SendDeleteWindow(Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", 0);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", 0));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

 private:
  Display* display_ = nullptr;
  int xkb_event_ = -1;
  bool bells_seen_ = false;
};

// The names that outputs take in a folder, in the order they take them:
// every output is written to a temporary file, which takes the output's
// name once complete, linked where none was or moved over the old file.
// Only outputs' names (".vkt") are kept: not the temporaries' hidden ones,
// nor the sources the test writes.
class MoveWatch {
 public:
  explicit MoveWatch(const std::string& folder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0)
      inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CREATE);
  }
  ~MoveWatch() {
    if (fd_ >= 0)
      close(fd_);
  }
  MoveWatch(const MoveWatch&) = delete;
  MoveWatch& operator=(const MoveWatch&) = delete;

  // The names moved so far, waiting up to five seconds for at least
  // `count` of them: the window converts after it has taken a drop.
  std::vector<std::string> Take(size_t count) {
    std::vector<std::string> names = Take();
    const auto deadline = Clock::now() + milliseconds(5000);
    while (names.size() < count && Clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(10));
      std::vector<std::string> more = Take();
      names.insert(names.end(), more.begin(), more.end());
    }
    return names;
  }

  std::vector<std::string> Take() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[8192];
    ssize_t size;
    while ((size = read(fd_, buffer, sizeof(buffer))) > 0) {
      for (ssize_t at = 0; at < size;) {
        const auto* event = reinterpret_cast<inotify_event*>(buffer + at);
        const std::string name = event->len ? event->name : "";
        if (name.size() > 4 && name.rfind(".bf", 0) != 0 &&
            name.compare(name.size() - 4, 4, ".vkt") == 0)
          names.push_back(name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
};

// A native logo file: the ten-byte header, then rows holding a black
// rectangle of black_width x black_height at the top left.
Bytes Vkt(int kind, int width, int height, int black_width, int black_height) {
  Bytes bytes = {'V',
                 'K',
                 'T',
                 ' ',
                 1,
                 static_cast<unsigned char>(kind),
                 0,
                 static_cast<unsigned char>(width),
                 static_cast<unsigned char>(height),
                 1};
  const int row_bytes = (width - 1) / 8 + 1;
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < row_bytes; ++i) {
      unsigned char byte = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (y < black_height && i * 8 + bit < black_width)
          byte |= static_cast<unsigned char>(0x80 >> bit);
      }
      bytes.push_back(byte);
    }
  }
  return bytes;
}

// An all-black 24-bit bitmap file, rows bottom-up.
Bytes BlackBmp(int width, int height) {
  const int stride = (width * 3 + 3) / 4 * 4;
  const int image = stride * height;
  auto le32 = [](Bytes* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out->push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  Bytes bytes = {'B', 'M'};
  le32(&bytes, 54 + image);  // file size
  le32(&bytes, 0);           // reserved
  le32(&bytes, 54);          // offset of the pixels
  le32(&bytes, 40);          // info header size
  le32(&bytes, width);
  le32(&bytes, height);
  bytes.insert(bytes.end(), {1, 0, 24, 0});  // planes, bits per pixel
  le32(&bytes, 0);                           // no compression
  le32(&bytes, image);
  le32(&bytes, 2835);  // pixels per metre
  le32(&bytes, 2835);
  le32(&bytes, 0);  // colours used
  le32(&bytes, 0);  // colours important
  bytes.resize(bytes.size() + image, 0);
  return bytes;
}

// The file's bytes once they are `expected`, or what it holds after five
// seconds: the window takes a drop at once and converts it afterwards.
Bytes AwaitFile(const std::string& path, const Bytes& expected) {
  const auto deadline = Clock::now() + milliseconds(5000);
  Bytes bytes = ReadFile(path);
  while (bytes != expected && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(10));
    bytes = ReadFile(path);
  }
  return bytes;
}

// Screenshots are kept in the artefact folder only, never in the current
// folder, which may be the source tree.
std::string ArtifactPath(const std::string& name) {
  const char* folder = std::getenv("BRASSFINCH_ARTIFACTS");
  const std::string path = folder && *folder
                               ? std::string(folder)
                               : std::string(BRASSFINCH_BUILD_ARTIFACTS);
  std::error_code ignored;
  std::filesystem::create_directories(path, ignored);
  return path + "/" + name;
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "no X server to test on";
    ASSERT_NE(nullptr, screen_.display()) << "cannot open the display";
    ASSERT_TRUE(screen_.bells_seen()) << "the server reports no bells";
    pid_ = Spawn({BRASSFINCH_WINDOW_PROGRAM});
    ASSERT_NE(0, pid_);
    window_ = screen_.WaitForWindowOf(pid_, milliseconds(10000));
    ASSERT_NE(0u, window_) << "the window did not appear";
    screen_.TakeBells();
  }

  void TearDown() override {
    if (!pid_)
      return;
    if (WaitForChild(pid_, milliseconds(0)) < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The exit status once the program has ended, -1 if it keeps running.
  int WaitForExit() {
    int status = WaitForChild(pid_, milliseconds(5000));
    if (status >= 0)
      pid_ = 0;
    return status;
  }

  // Drops files with the drag source; its exit status, 0 when the window
  // took the drop and finished with it.
  int Drop(const Box& at,
           const std::vector<std::string>& paths,
           const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"/usr/bin/python3", BRASSFINCH_DROP_TOOL,
                                     "--at", std::to_string(at.CentreX()),
                                     std::to_string(at.CentreY())};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(WindowArg(window_));
    args.insert(args.end(), paths.begin(), paths.end());
    return RunTool(args);
  }

  int Click(const Box& at) {
    return RunTool({"xdotool", "mousemove", "--window", WindowArg(window_),
                    std::to_string(at.CentreX()), std::to_string(at.CentreY()),
                    "click", "1"});
  }

  // Focuses the window and presses a key: not with --window, since a key
  // that closes the window would leave its release undelivered and the key
  // held down.
  int PressKey(const char* key) {
    int focused =
        RunTool({"xdotool", "windowfocus", "--sync", WindowArg(window_)},
                milliseconds(5000));
    if (focused != 0)
      return focused;
    return RunTool({"xdotool", "key", key});
  }

  // The check state that the window shows for each of the five controls,
  // as "Auto, Group graphic, 3210 logo, Startup graphic, Stretch to fit",
  // 1 checked, 0 clear, ? neither; waits for `expected` to be shown.
  std::string ShownStates(const std::string& expected) {
    static constexpr const Box* kChecks[] = {&kAuto, &kGroupGraphic, &kLogo3210,
                                             &kStartupGraphic, &kStretchToFit};
    std::string shown;
    const auto deadline = Clock::now() + milliseconds(3000);
    do {
      shown.clear();
      for (const Box* control : kChecks) {
        const int dark = screen_.DarkPixelsInIndicator(window_, *control);
        shown += dark == 0 ? '0' : dark >= 8 ? '1' : '?';
      }
      if (shown == expected)
        break;
      std::this_thread::sleep_for(milliseconds(20));
    } while (Clock::now() < deadline);
    return shown;
  }

  Screen screen_;
  pid_t pid_ = 0;
  Window window_ = 0;
  TempDir dir_;
};

TEST_F(WindowTest, OpensCentredAndFixedWithItsTitle) {
  EXPECT_EQ(kTitle,
            screen_.Property(window_, "_NET_WM_NAME",
                             XInternAtom(screen_.display(), "UTF8_STRING", 0)));
  EXPECT_EQ(kTitle, screen_.Property(window_, "WM_NAME", XA_STRING));

  Display* display = screen_.display();
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display, window_, &attributes));
  EXPECT_EQ(kClientWidth, attributes.width);
  EXPECT_EQ(kClientHeight, attributes.height);
  int x, y;
  Window child;
  XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, &x,
                        &y, &child);
  EXPECT_EQ((DisplayWidth(display, 0) - kClientWidth) / 2, x);
  EXPECT_EQ((DisplayHeight(display, 0) - kClientHeight) / 2, y);

  XSizeHints hints = {};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(display, window_, &hints, &supplied));
  ASSERT_TRUE((hints.flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize));
  EXPECT_EQ(kClientWidth, hints.min_width);
  EXPECT_EQ(kClientHeight, hints.min_height);
  EXPECT_EQ(kClientWidth, hints.max_width);
  EXPECT_EQ(kClientHeight, hints.max_height);

  EXPECT_EQ("10000", ShownStates("10000"));

  const std::string shot = ArtifactPath("linux-window.png");
  std::remove(shot.c_str());
  ASSERT_EQ(
      0, RunTool({"import", "-silent", "-window", WindowArg(window_), shot}));
  EXPECT_GT(ReadFile(shot).size(), 1000u) << shot;
  EXPECT_EQ(0, screen_.TakeBells());
}

TEST_F(WindowTest, DropsConvertEachFileInTheOrderOfTheList) {
  const Bytes logo = Vkt(3, 72, 28, 40, 20);
  const Bytes startup = Vkt(2, 84, 48, 84, 3);
  MoveWatch moves(dir_.root().string());

  // One file, read by its loader and written beside it (the source's
  // extension is in capitals, so the output is a new file).
  WriteFile(dir_.Path("Logo.VKT"), logo);
  ASSERT_EQ(0, Drop(kGroupBox, {dir_.Path("Logo.VKT")}));
  EXPECT_EQ(logo, AwaitFile(dir_.Path("Logo.vkt"), logo));
  EXPECT_EQ(std::vector<std::string>{"Logo.vkt"}, moves.Take(1));

  // Four files in one drop, converted one after the other as listed; the
  // one that gives nothing writes nothing.
  WriteFile(dir_.Path("zeta.VKT"), logo);
  WriteFile(dir_.Path("alpha.VKT"), startup);
  WriteFile(dir_.Path("mid.zzz"), "m");
  WriteFile(dir_.Path("omega.VKT"), logo);
  ASSERT_EQ(0, Drop(kStatic, {dir_.Path("zeta.VKT"), dir_.Path("alpha.VKT"),
                              dir_.Path("mid.zzz"), dir_.Path("omega.VKT")}));
  EXPECT_EQ((std::vector<std::string>{"zeta.vkt", "alpha.vkt", "omega.vkt"}),
            moves.Take(3));
  EXPECT_EQ(logo, ReadFile(dir_.Path("zeta.vkt")));
  EXPECT_EQ(startup, ReadFile(dir_.Path("alpha.vkt")));
  EXPECT_FALSE(FileExists(dir_.Path("mid.vkt")));

  // Names with spaces and with characters beyond ASCII: percent-escaped
  // as most sources send them, raw as some do, and as bare paths in a
  // plain-text form, which FLTK takes when a source offers one, as file
  // managers do.
  static const struct {
    const char* source;
    const char* output;
    const char* option;
  } kNames[] = {
      {"my logo file.VKT", "my logo file.vkt", nullptr},
      {"caf\xC3\xA9 \xE3\x83\xAD\xE3\x82\xB4.VKT",
       "caf\xC3\xA9 \xE3\x83\xAD\xE3\x82\xB4.vkt", nullptr},
      {"raw name \xC3\xA9.VKT", "raw name \xC3\xA9.vkt", "--raw"},
      {"plain 100%41 \xC3\xA9.VKT", "plain 100%41 \xC3\xA9.vkt", "--text"},
  };
  for (const auto& name : kNames) {
    SCOPED_TRACE(name.source);
    WriteFile(dir_.Path(name.source), logo);
    std::vector<std::string> options;
    if (name.option)
      options.push_back(name.option);
    ASSERT_EQ(0, Drop(kAuto, {dir_.Path(name.source)}, options));
    EXPECT_EQ(logo, AwaitFile(dir_.Path(name.output), logo));
    EXPECT_EQ(std::vector<std::string>{name.output}, moves.Take(1));
  }
  EXPECT_EQ(0, screen_.TakeBells());
}

TEST_F(WindowTest, ACutShortJpegWritesNothingAndRingsNoBell) {
  // Each drop ends with a native file, whose output says the drop is done.
  const Bytes logo = Vkt(0, 72, 14, 8, 2);
  WriteFile(dir_.Path("first.zzz"), "x");
  WriteFile(dir_.Path("done1.VKT"), logo);
  ASSERT_EQ(0,
            Drop(kGroupBox, {dir_.Path("first.zzz"), dir_.Path("done1.VKT")}));
  EXPECT_EQ(logo, AwaitFile(dir_.Path("done1.vkt"), logo));
  EXPECT_FALSE(FileExists(dir_.Path("first.vkt")));

  WriteFile(dir_.Path("photo.jpg"), Bytes{0xFF, 0xD8, 0xFF, 0xE0});
  WriteFile(dir_.Path("done2.VKT"), logo);
  ASSERT_EQ(0,
            Drop(kGroupBox, {dir_.Path("photo.jpg"), dir_.Path("done2.VKT")}));
  EXPECT_EQ(logo, AwaitFile(dir_.Path("done2.vkt"), logo));
  EXPECT_FALSE(FileExists(dir_.Path("photo.vkt")));
  // A bell would be rung by the window's thread after the job.
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(0, screen_.TakeBells());
}

// Files that are not what their names say, dropped beside good outputs:
// text and a PNG picture named as OTA bitmaps, prose with colons, a tune
// header without notes and a raw stream cut before its first note. Every
// output is left as it was, times and all, and nothing new is written.
TEST_F(WindowTest, LookAlikesLeaveTheOutputsBesideThemAsTheyWere) {
  const Bytes logo = Vkt(0, 72, 14, 8, 2);
  static const struct {
    const char* source;
    const char* bytes;  // hex
    const char* output;
  } kLookAlikes[] = {
      // "Notes: slides\n"
      {"notes.otb", "4E 6F 74 65 73 3A 20 73 6C 69 64 65 73 0A", "notes.vkt"},
      {"png.otb", "89 50 4E 47 0D 0A 1A 0A 00 00 00 0D 49 48 44 52", "png.vkt"},
      // "Agenda: budget\nTime: 10:00\n"
      {"meeting.txt",
       "41 67 65 6E 64 61 3A 20 62 75 64 67 65 74 0A 54 69 6D 65 3A 20 31 30 "
       "3A 30 30 0A",
       "meeting.dat"},
      // "Tune:d=4,o=5,b=100:"
      {"header.txt", "54 75 6E 65 3A 64 3D 34 2C 6F 3D 35 2C 62 3D 31 30 30 3A",
       "header.dat"},
      {"cut.rtx", "02 4A 3A 51 51 D5 B9 94", "cut.dat"},
  };
  std::vector<std::string> drop;
  std::vector<std::filesystem::file_time_type> times;
  const Bytes older(5000, 'x');
  for (const auto& file : kLookAlikes) {
    WriteFile(dir_.Path(file.source), HexBytes(file.bytes));
    WriteFile(dir_.Path(file.output), older);
    // An hour back, so that any write would show in the time.
    std::filesystem::last_write_time(
        dir_.Path(file.output),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    times.push_back(std::filesystem::last_write_time(dir_.Path(file.output)));
    drop.push_back(dir_.Path(file.source));
  }
  // The drop ends with a native file, whose output says the drop is done.
  WriteFile(dir_.Path("done.VKT"), logo);
  drop.push_back(dir_.Path("done.VKT"));
  std::vector<std::string> expected = dir_.Entries();
  expected.push_back("done.vkt");
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(0, Drop(kGroupBox, drop));
  EXPECT_EQ(logo, AwaitFile(dir_.Path("done.vkt"), logo));
  for (size_t i = 0; i < std::size(kLookAlikes); ++i) {
    SCOPED_TRACE(kLookAlikes[i].source);
    EXPECT_EQ(older, ReadFile(dir_.Path(kLookAlikes[i].output)));
    EXPECT_EQ(times[i], std::filesystem::last_write_time(
                            dir_.Path(kLookAlikes[i].output)));
  }
  // Nothing else was written.
  EXPECT_EQ(expected, dir_.Entries());
}

TEST_F(WindowTest, EveryPointTakesDropsAlsoAfterClicks) {
  // Clicks leave the pointer over a control, which would be the one asked
  // about a drop if the window did not take every drop itself.
  ASSERT_EQ(0, Click(kGroupGraphic));
  ASSERT_EQ(0, Click(kStretchToFit));
  ASSERT_EQ(0, Click(kStretchToFit));
  ASSERT_EQ(0, Click(kAuto));
  static const struct {
    const char* where;
    Box at;
  } kPoints[] = {
      {"top left corner", {0, 0, 1, 1}},
      {"bottom right corner", {kClientWidth - 1, kClientHeight - 1, 1, 1}},
      {"static text", kStatic},
      {"group box caption", {kGroupBox.x + 20, kGroupBox.y, 1, 8}},
      {"Auto", kAuto},
      {"Group graphic", kGroupGraphic},
      {"3210 logo", kLogo3210},
      {"Startup graphic", kStartupGraphic},
      {"Stretch to fit", kStretchToFit},
      {"Close", kClose},
      {"below Close", {kClose.x, kClose.y + kClose.height + 2, 20, 10}},
  };
  const Bytes logo = Vkt(0, 72, 14, 8, 2);
  int index = 0;
  for (const auto& point : kPoints) {
    SCOPED_TRACE(point.where);
    const std::string source = dir_.Path("p" + std::to_string(index) + ".VKT");
    const std::string output = dir_.Path("p" + std::to_string(index) + ".vkt");
    ++index;
    WriteFile(source, logo);
    // The pointer rests on the point too, as after a real drag.
    ASSERT_EQ(0,
              RunTool({"xdotool", "mousemove", "--window", WindowArg(window_),
                       std::to_string(point.at.CentreX()),
                       std::to_string(point.at.CentreY())}));
    ASSERT_EQ(0, Drop(point.at, {source}));
    EXPECT_EQ(logo, AwaitFile(output, logo));
  }
  // Nothing was pressed by the drops: the window is still open, and the
  // controls show what the clicks left.
  EXPECT_EQ(-1, WaitForChild(pid_, milliseconds(200)));
  EXPECT_EQ("10000", ShownStates("10000"));
}

TEST_F(WindowTest, ChoiceAndStretchReachTheNextBitmaps) {
  // A black 20 x 10 picture as an OTA bitmap, whose size and kind the
  // choice decides, and as a bitmap file, which "Stretch to fit" scales.
  const std::string otb = dir_.Path("ota.otb");
  const std::string bmp = dir_.Path("picture.bmp");
  const std::string otb_output = dir_.Path("ota.vkt");
  const std::string bmp_output = dir_.Path("picture.vkt");
  Bytes ota = {0x00, 20, 10, 1};  // info field, width, height, depth
  for (int row = 0; row < 10; ++row)
    ota.insert(ota.end(), {0xFF, 0xFF, 0xF0});
  WriteFile(otb, ota);
  WriteFile(bmp, BlackBmp(20, 10));

  static const struct {
    const Box* click;
    const char* states;
    Bytes otb;
    Bytes bmp;
  } kSteps[] = {
      // Under "Auto" the picture is small: a 72 x 14 network logo.
      {nullptr, "10000", Vkt(0, 72, 14, 20, 10), Vkt(0, 72, 14, 20, 10)},
      // A startup graphic, the picture at its own size.
      {&kStartupGraphic, "00010", Vkt(2, 84, 48, 20, 10),
       Vkt(2, 84, 48, 20, 10)},
      // Stretched over the whole logo; OTA bitmaps are never scaled.
      {&kStretchToFit, "00011", Vkt(2, 84, 48, 20, 10), Vkt(2, 84, 48, 84, 48)},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.states);
    if (step.click) {
      // A click changes only the control clicked, and converts nothing.
      const std::vector<std::string> entries = dir_.Entries();
      const Bytes before = ReadFile(otb_output);
      ASSERT_EQ(0, Click(*step.click));
      EXPECT_EQ(step.states, ShownStates(step.states));
      EXPECT_EQ(entries, dir_.Entries());
      EXPECT_EQ(before, ReadFile(otb_output));
    }
    ASSERT_EQ(0, Drop(kGroupBox, {otb, bmp}));
    EXPECT_EQ(step.otb, AwaitFile(otb_output, step.otb));
    EXPECT_EQ(step.bmp, AwaitFile(bmp_output, step.bmp));
  }
}

TEST_F(WindowTest, AccessKeysSetTheControlsThatTheNextDropReads) {
  const std::string bmp = dir_.Path("picture.bmp");
  const std::string output = dir_.Path("picture.vkt");
  WriteFile(bmp, BlackBmp(20, 10));
  // A letter without Alt is typed at no control.
  ASSERT_EQ(0, PressKey("g"));
  ASSERT_EQ(0, PressKey("f"));
  EXPECT_EQ("10000", ShownStates("10000"));
  static const struct {
    const char* key;
    const char* states;
  } kKeys[] = {
      {"alt+g", "01000"}, {"alt+3", "00100"}, {"alt+u", "00010"},
      {"alt+f", "00011"}, {"alt+a", "10001"}, {"alt+u", "00011"},
  };
  for (const auto& step : kKeys) {
    SCOPED_TRACE(step.key);
    ASSERT_EQ(0, PressKey(step.key));
    EXPECT_EQ(step.states, ShownStates(step.states));
  }
  // The drop reads the controls the keys set: a startup graphic, the
  // picture stretched over it.
  ASSERT_EQ(0, Drop(kGroupBox, {bmp}));
  EXPECT_EQ(Vkt(2, 84, 48, 84, 48), AwaitFile(output, Vkt(2, 84, 48, 84, 48)));
  // Alt+C presses Close: with nothing left to convert, the window closes
  // without asking.
  ASSERT_EQ(0, PressKey("alt+c"));
  EXPECT_EQ(0, WaitForExit());
}

TEST_F(WindowTest, PngAndGifPicturesConvertLikeBitmaps) {
  // A black 20 x 10 picture in each format, stretched over a startup
  // graphic.
  Bytes rows;
  for (int row = 0; row < 10; ++row) {
    rows.push_back(0);  // no filter
    rows.insert(rows.end(), 20, 0);
  }
  GifLayout gif{20, 10, {0x000000, 0xFFFFFF}, {}};
  GifFrame frame;
  frame.width = 20;
  frame.height = 10;
  frame.indices.assign(200, 0);
  gif.frames.push_back(frame);
  const std::string png_path = dir_.Path("picture.png");
  const std::string gif_path = dir_.Path("picture.GIF");
  WriteFile(png_path, MakePng(20, 10, 8, 0, false, rows));
  WriteFile(gif_path, MakeGif(gif));
  // In one drop the second picture does not take the first one's output.
  const Bytes small = Vkt(0, 72, 14, 20, 10);
  ASSERT_EQ(0, Drop(kGroupBox, {png_path, gif_path}));
  EXPECT_EQ(small, AwaitFile(dir_.Path("picture.vkt"), small));
  EXPECT_EQ(small, AwaitFile(dir_.Path("picture (2).vkt"), small));
  ASSERT_EQ(0, Click(kStartupGraphic));
  ASSERT_EQ(0, Click(kStretchToFit));
  // A new drop replaces it.
  const Bytes stretched = Vkt(2, 84, 48, 84, 48);
  ASSERT_EQ(0, Drop(kGroupBox, {gif_path}));
  EXPECT_EQ(stretched, AwaitFile(dir_.Path("picture.vkt"), stretched));
}

// The four ways out of the window.
enum class Ending { kCloseButton, kEscape, kEnter, kCloseBox };

class WindowEndingTest : public WindowTest,
                         public testing::WithParamInterface<Ending> {};

TEST_P(WindowEndingTest, EndsWithStatusZero) {
  switch (GetParam()) {
    case Ending::kCloseButton:
      ASSERT_EQ(0, Click(kClose));
      break;
    case Ending::kEscape:
      ASSERT_EQ(0, PressKey("Escape"));
      break;
    case Ending::kEnter:
      // Enter on a radio button presses nothing; Tab from "Stretch to
      // fit" takes the focus to "Close", where Enter presses it.
      ASSERT_EQ(0, Click(kGroupGraphic));
      ASSERT_EQ(0, PressKey("Return"));
      ASSERT_EQ(0, Click(kStretchToFit));
      ASSERT_EQ(0, PressKey("Tab"));
      ASSERT_EQ(0, PressKey("Return"));
      break;
    case Ending::kCloseBox:
      screen_.SendDeleteWindow(window_);
      break;
  }
  EXPECT_EQ(0, WaitForExit());
}

std::string EndingName(const testing::TestParamInfo<Ending>& info) {
  static const char* const kNames[] = {"CloseButton", "Escape", "Enter",
                                       "CloseBox"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways,
                         WindowEndingTest,
                         testing::Values(Ending::kCloseButton,
                                         Ending::kEscape,
                                         Ending::kEnter,
                                         Ending::kCloseBox),
                         EndingName);

}  // namespace
}  // namespace brassfinch
