// Fuzz target: any UTF-16 message, escapes and all, through a scroll text and
// a pop-up.  The input's bytes are the message's characters in pairs (high
// byte first).  On the development disc's ticker package the message goes
// into a scroll text over the ticker's text (measured, cut to its buffer and
// moved until it has left the band); on its pop-up package it is a pop-up's
// message and a pattern formatted with a name, drawn and laid out.  The
// packages' texts use a small font of a few letters, so most characters are
// ones the font lacks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/fepackagereader.h"
#include "engine/global/src/font/tzfont.h"
#include "fuzz/fuzz_graphics.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/scrolltext.h"

namespace {

constexpr std::size_t kMaxCharacters = 1200;
constexpr float kDt = 0.05f;

// A font of a few glyphs with kerning, 20 high.
const char kFont[] =
    "P 256 - 01 - greyscale - english\r\n"
    "H 20 - 20 - 16 - 16 - 00\r\n"
    "C 100 - 2400\r\n"
    "G A - 12 12 00\r\n"
    "G B - 11 11 01\r\n"
    "G V - 12 12 00\r\n"
    "G 0 - 10 10 00\r\n"
    "G a - 09 09 00\r\n"
    "K A V -03 B 01\r\n"
    "E\r\n";

struct Package {
  explicit Package(const char* path) {
    std::ifstream in(path, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (file.empty()) std::abort();
  }
  FEPackage* Build() const {
    FE_FILE_HEADER header = {};
    if (!FEReadPackageHeader(file.data(), file.size(), "fuzz", &header)) std::abort();
    const std::uint8_t* data = file.data() + FE_FILE_HEADER_SIZE;
    FEPackage* package = FEBuildPackage(data, header.DataLength, data + header.DataLength, header.PointerTableLength, "fuzz");
    if (package == nullptr) std::abort();
    return package;
  }
  std::vector<std::uint8_t> file;
};

tzFont* g_Font = nullptr;
Package* g_Ticker = nullptr;
Package* g_Popup = nullptr;

void SetUpOnce() {
  if (!fuzzgraphics::StartOnce(fuzzgraphics::Drawing::kMatricesAndViews)) return;
  g_Font = new tzFont();
  if (!g_Font->Load("fe/fonts/fuzz", kFont, sizeof(kFont) - 1, 1)) std::abort();
  g_Ticker = new Package(MD_DISC_DIR "/art/fe/ticker.fen");
  g_Popup = new Package(MD_DISC_DIR "/art/fe/popup_menu.fen");
}

// Every font the package names is the fuzz font.
void UseFont(FEPackage* package) {
  FEResourceHandle* head = package->m_pResourceList;
  if (head == nullptr) return;
  FEResourceHandle* r = head;
  do {
    if (r->type == FERT_FONT) {
      static_cast<FEFontResource*>(r)->SetFontReference(g_Font);
      r->m_bValid = 1;
    }
    r = r->next;
  } while (r != head);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  std::vector<unsigned short> text;
  for (std::size_t i = 0; i + 1 < size && text.size() < kMaxCharacters; i += 2) {
    const unsigned short c = static_cast<unsigned short>((data[i] << 8) | data[i + 1]);
    if (c == 0) break;
    text.push_back(c);
  }
  text.push_back(0);
  const BasicString<unsigned short> message(text.data());

  {
    FEPackage* package = g_Ticker->Build();
    UseFont(package);
    TLTextInstance* control =
        FEFinder<TLTextInstance, TLAT_TEXT>::Find(package->GetPresentation(), "open", "Layer", "Text");
    if (control == nullptr) std::abort();
    FEScrollText scroll(control, 0, 540);
    scroll.SetDisplayMessage(message);
    if (scroll.m_messageWidth < 0) std::abort();
    if (scroll.m_textBuffer[SCROLL_TEXT_BUFFER - 1] != 0) std::abort();
    // Until it has left the band (its time is bounded by its width).
    for (int i = 0; i < 100 && scroll.m_msgTime != 0.0f; ++i) scroll.Update(kDt * 10.0f);
    scroll.SetDisplayMessage(message);
    scroll.Update(kDt);
    FEFreePackage(package);
  }
  {
    FEPackage* package = g_Popup->Build();
    UseFont(package);
    FEPopupMenu popup;
    popup.SetPresentation(package->GetPresentation());
    popup.Create(static_cast<ePopupMenu>(data[0] % NUM_POPUP_MENUS));
    if (popup.mMenuCreated) {
      delete popup.mPopup.pMessage;
      const unsigned short name[] = {'C', 'u', 'p', 0};
      popup.mPopup.pMessage = new BasicString<unsigned short>(Format(message, BasicString<unsigned short>(name)));
      popup.SceneCreated();
      tzMatrix4 identity;
      identity.SetIdentity();
      for (int frame = 0; frame < 3; ++frame) {
        for (const char* name : {"Message", "Option1", "Option2", "Option3", "Option4"}) {
          TLTextInstance* t = FEFinder<TLTextInstance, TLAT_TEXT>::Find(package->GetPresentation(), "Slide1", "Layer", name);
          if (t == nullptr || !t->IsVisible()) continue;
          t->SetMatrix(&identity);
          tzColour white;
          white.Set(255, 255, 255, 255);
          t->Render(GLV_Anark, white);
          t->SetMatrix(nullptr);
        }
        popup.Update(kDt);
      }
    }
    popup.SetPresentation(nullptr);
    FEFreePackage(package);
  }
  gl_ViewReset();
  for (u32 pool = 0; pool < GLXPool_Num; ++pool) n_frame[i_frame][pool] = 0;
  return 0;
}
