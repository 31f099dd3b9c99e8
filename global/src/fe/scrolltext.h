// FEScrollText: one text instance moved from right to left across a band of
// the screen, like a news ticker.  When a message has left the band the
// owner's callback is called (every update until it gives a new message);
// without a callback the message runs again.  Every ticker and help line of
// the front end owns one.
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/function.h"
#include "engine/global/src/core/types.h"

class TLTextInstance;
class tzFont;

// Seconds the text takes to travel the band's width.
constexpr f32 TEXT_TIME = 3.5f;
// Characters the control text is handed, with the terminator.
constexpr s32 SCROLL_TEXT_BUFFER = 256;
// The layout box a scrolled text gets, so that it never wraps.
constexpr f32 SCROLL_TEXT_BOX_WIDTH = 8000.0f;
constexpr f32 SCROLL_TEXT_BOX_HEIGHT = 100.0f;
// The text instance's flag for its own box size.
constexpr u32 TL_TEXT_OVERLOAD_BOX_SIZE = 0x4;

class FEScrollText {
public:
  using Callback = Function<void (*)()>;

  // Over the text, in the band of `width` centred on `pos`; hidden, clipped to
  // the band.
  FEScrollText(TLTextInstance* text, int pos, int width);
  FEScrollText(const FEScrollText&) = delete;
  FEScrollText& operator=(const FEScrollText&) = delete;

  // Starts the message at the right end of the band.  A message longer than
  // the buffer is cut to it, and shown and measured so.
  void SetDisplayMessage(const BasicString<unsigned short>& message);
  // The same with a localised string.
  void SetDisplayMessage(unsigned long id);
#if TZ_RELEASE
  // The localised string whose id is the lower-case hash of `id`.
  void SetDisplayMessage(const char* id);
#endif
  // Once a frame from the owner.
  void Update(float dt);
  // Moves the scroll text onto another text instance with that box.
  void ApplyNewTextInstancePointer(TLTextInstance* text, float boxWidth, float boxHeight);

  TLTextInstance* m_controlText = nullptr;
  BasicString<unsigned short> m_message;
  s32 m_messageWidth = 0;
  s32 m_pos = 0;
  s32 m_width = 0;
  f32 m_leftEdge = 0.0f;
  f32 m_msgTime = 0.0f;
  unsigned short m_textBuffer[SCROLL_TEXT_BUFFER] = {};
  Callback m_messageFinishedCB;
  u8 m_visible = 0;
  tzFont* m_textFont = nullptr;

private:
  void Measure(bool report);
};
