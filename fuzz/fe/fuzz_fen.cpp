// Fuzz target: front-end packages ".fen" over arbitrary files.  An accepted
// package is run: its presentation and every slide advanced through looping
// and held ends, every component instance switched between its slides, and
// names looked up along paths.
#include <cstddef>
#include <cstdint>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackagereader.h"

void FEAudio::PlayAnimAudioEvent(u32 hash) {}

namespace {

// Switches every component instance below the ring to each of its slides
// and back to none, and runs it.
void RunComponents(TLInstance* ring, int depth) {
  if (ring == nullptr || depth > FE_MAX_NESTING) return;
  TLInstance* inst = ring->next;
  for (;;) {
    if (inst->type == TLAT_COMPONENT) {
      auto* comp = static_cast<TLComponentInstance*>(inst);
      TLSlide* first = comp->GetComponent()->pChildren;
      if (first != nullptr) {
        TLSlide* slide = first->next;
        for (;;) {
          comp->SetActiveSlide(slide->m_hashID);
          comp->Update(0.4f);
          comp->Update(10.0f);
          RunComponents(slide->pChildren, depth + 1);
          if (slide == first) break;
          slide = slide->next;
        }
      }
      comp->SetActiveSlide(0u);
      comp->Update(0.1f);
    }
    RunComponents(inst->pChildren, depth + 1);
    if (inst == ring) break;
    inst = inst->next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FE_FILE_HEADER header = {};
  if (!FEReadPackageHeader(data, size, "fuzz.fen", &header)) return 0;
  const u8* image = data + FE_FILE_HEADER_SIZE;
  FEPackage* package =
      FEBuildPackage(image, header.DataLength, image + header.DataLength, header.PointerTableLength, "fuzz.fen");
  if (package == nullptr) return 0;
  FEPresentation* pres = package->GetPresentation();
  package->Update(0.016f);
  package->Update(100.0f);
  if (TLSlide* last = pres->pChildren) {
    TLSlide* slide = last->next;
    for (;;) {
      pres->SetActiveSlide(slide->m_hashID);
      package->Update(0.5f);
      package->Update(3.0f);
      RunComponents(slide->pChildren, 1);
      // The first instances' names as a path, and a name no package has.
      TLInstance* a = slide->pChildren != nullptr ? slide->pChildren->next : nullptr;
      TLInstance* b = a != nullptr && a->pChildren != nullptr ? a->pChildren->next : nullptr;
      FEFinder<TLTextInstance, TLAT_TEXT>::_Find(pres, slide->m_hashID, a != nullptr ? a->m_hashID : 0,
                                                 b != nullptr ? b->m_hashID : 0);
      FEFinder<TLInstance, TLAT_LAYER>::Find(slide, "nothing", "here");
      if (slide == last) break;
      slide = slide->next;
    }
  }
  FEFreePackage(package);
  return 0;
}
