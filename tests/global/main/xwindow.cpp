// md_xwindow: what the window test asks of the X server that xdotool does
// not do.
//   md_xwindow close WINDOW     asks the window to close, as a window
//                               manager's close button does (WM_DELETE_WINDOW)
//   md_xwindow picture WINDOW   prints "picture X Y W H in WIDTH HEIGHT": the
//                               bounding box of the pixels that are not black
//                               in the window's contents ("picture none WIDTH
//                               HEIGHT" when all are black).  The software
//                               renderer under Xvfb leaves the window black
//                               between some frames, so the contents are read
//                               up to 200 times, 20 ms apart, until one read
//                               is not all black.
// WINDOW is the decimal id xdotool prints.  Exit status 0, or 1 with a
// message when the display or the window cannot be used.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

int g_XError = 0;
int RecordError(Display*, XErrorEvent* e) {
  g_XError = e->error_code;
  return 0;
}

int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return g_XError == 0 ? 0 : 1;
}

int Picture(Display* display, Window window) {
  XWindowAttributes attributes{};
  int left = 0, top = 0, right = -1, bottom = -1;
  for (int read = 0; read < 200 && right < 0; ++read) {
    if (read > 0) usleep(20000);
    if (!XGetWindowAttributes(display, window, &attributes) || g_XError != 0) return 1;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    left = attributes.width;
    top = attributes.height;
    for (int y = 0; y < attributes.height; ++y) {
      for (int x = 0; x < attributes.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        // A few levels of the darkest grey still count as black.
        const unsigned long r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        if (r <= 8 && g <= 8 && b <= 8) continue;
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
    }
    XDestroyImage(image);
  }
  if (right < 0) {
    std::printf("picture none %d %d\n", attributes.width, attributes.height);
  } else {
    std::printf("picture %d %d %d %d in %d %d\n", left, top, right - left + 1, bottom - top + 1, attributes.width,
                attributes.height);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "close") != 0 && std::strcmp(argv[1], "picture") != 0)) {
    std::fprintf(stderr, "usage: md_xwindow close|picture WINDOW\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "md_xwindow: no X display\n");
    return 1;
  }
  XSetErrorHandler(&RecordError);
  const Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 10));
  const int status = std::strcmp(argv[1], "close") == 0 ? Close(display, window) : Picture(display, window);
  if (status != 0) std::fprintf(stderr, "md_xwindow: window %s cannot be used (X error %d)\n", argv[2], g_XError);
  XCloseDisplay(display);
  return status;
}
