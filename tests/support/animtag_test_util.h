// Shared by the animation-tag tests: an inventory of small animations made by
// the animation writer, trigger files laid out byte by byte (so that any field
// can be damaged), programs from the assembler, and the report capture.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/sanim/chunkfit.h"
#include "engine/global/src/sanim/sanim.h"
#include "tools/bcasm/bcasm.h"
#include "tools/sanim/sanimwriter.h"

namespace animtagtest {

// ---- report capture ----------------------------------------------------------------------

template <class F>
std::string Reported(F&& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// ---- animations ----------------------------------------------------------------------------

struct ClipSpec {
  const char* name;
  u32 keys;
};

// Animations of one constant node, loaded into an inventory in the order given.
class AnimSet {
public:
  explicit AnimSet(const std::vector<ClipSpec>& clips) {
    tools::sanim::ChunkBuilder out;
    std::vector<std::string> errors;
    for (const ClipSpec& c : clips) {
      tools::sanim::Animation a;
      a.name = c.name;
      a.numKeys = c.keys;
      a.hierarchySignature = 0x5EED;
      tools::sanim::NodeChannels node;
      node.properties = tools::sanim::kPropRotConstant | tools::sanim::kPropTransConstant |
                        tools::sanim::kPropScaleConstant;
      node.rotQuats = {0.0f, 0.0f, 0.0f, 1.0f};
      node.trans = {0.0f, 0.0f, 0.0f};
      node.scale = {1.0f, 1.0f, 1.0f};
      a.nodes.push_back(node);
      tools::sanim::WriteAnimation(out, a, &errors);
    }
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    const std::vector<uint8_t>& bytes = out.Bytes();
    m_Words.assign((bytes.size() + 7) / 8 + 1, 0);
    std::memcpy(m_Words.data(), bytes.data(), bytes.size());
    u8* start = reinterpret_cast<u8*>(m_Words.data());
    const u8* end = start + bytes.size();
    for (tzChunk* c = reinterpret_cast<tzChunk*>(start); reinterpret_cast<u8*>(c) != end; c = c->GetNext()) {
      if (!sanimChunkFits(c, end)) break;
      cSAnim* anim = cSAnim::Initialize(c, "test.sanim");
      EXPECT_NE(anim, nullptr);
      if (anim == nullptr) continue;
      m_Inventory.m_lItemList.AddEnd(anim);
      ++m_Inventory.m_nItemCount;
    }
  }

  cInventory<cSAnim>* Inventory() { return &m_Inventory; }
  // The animation of that name, or null.
  cSAnim* Find(const char* name) {
    for (auto it = m_Inventory.m_lItemList.GetIterator(); !it.Done(); it.Next())
      if (it.Value()->GetHashID() == tzStringHash(name)) return it.Value();
    return nullptr;
  }
  // Callbacks of the animation, in list order.
  static std::vector<const cSAnimCallback*> Callbacks(const cSAnim* anim) {
    std::vector<const cSAnimCallback*> out;
    for (const cSAnimCallback* cb = anim->GetCallbackList(); cb != nullptr; cb = cb->next) out.push_back(cb);
    return out;
  }

private:
  std::vector<u64> m_Words;           // the file, 8-aligned; outlives the animations
  cInventory<cSAnim> m_Inventory;     // declared after: destroyed first
};

// ---- trigger files --------------------------------------------------------------------------

struct RawTrigger {
  f32 frame;
  u32 id;
  u32 offset;   // code offset, or 0xFFFFFFFF
};

struct RawClip {
  u32 hash;
  std::vector<RawTrigger> triggers;
};

// Byte offsets of a laid-out file's parts, for damaging it.
struct RawLayout {
  u32 records = 0;    // first animation record
  u32 triggers = 0;   // first trigger record
  u32 program = 0;    // BytecodeOffset
};

inline void PutU16(std::vector<u8>& out, u32 v) {
  out.push_back(static_cast<u8>(v >> 8));
  out.push_back(static_cast<u8>(v));
}
inline void PutU32(std::vector<u8>& out, u32 v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<u8>(v >> s));
}
inline void SetU16(std::vector<u8>& out, u32 at, u32 v) {
  out[at] = static_cast<u8>(v >> 8);
  out[at + 1] = static_cast<u8>(v);
}
inline void SetU32(std::vector<u8>& out, u32 at, u32 v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<u8>(v >> (24 - 8 * i));
}

// A trigger file with the clips' records in the order given (sort them
// yourself) and each clip's triggers in the order given.
inline std::vector<u8> RawTrg(const std::vector<RawClip>& clips, const std::vector<u8>& program,
                              RawLayout* layout = nullptr) {
  std::vector<u8> records, triggers;
  u32 index = 0;
  for (const RawClip& clip : clips) {
    PutU32(records, clip.hash);
    PutU16(records, static_cast<u32>(clip.triggers.size()));
    PutU16(records, index);
    for (const RawTrigger& t : clip.triggers) {
      u32 bits;
      std::memcpy(&bits, &t.frame, sizeof(bits));
      PutU32(triggers, bits);
      PutU32(triggers, t.id);
      PutU32(triggers, t.offset);
      ++index;
    }
  }
  std::vector<u8> out = {'T', 'E', 'S', 'T'};
  PutU16(out, 1);
  PutU16(out, static_cast<u32>(clips.size()));
  const u32 programOffset = static_cast<u32>(12 + records.size() + triggers.size());
  PutU16(out, programOffset);
  PutU16(out, 0);
  out.insert(out.end(), records.begin(), records.end());
  out.insert(out.end(), triggers.begin(), triggers.end());
  out.insert(out.end(), program.begin(), program.end());
  if (layout != nullptr) *layout = RawLayout{12, static_cast<u32>(12 + records.size()), programOffset};
  return out;
}

// ---- programs --------------------------------------------------------------------------------

// The tests' one native: Mark pops its argument and records it.
inline constexpr const char* kTestNatives = "native Mark 0 1\n";

// Assembles source against the tests' natives; the labels' offsets by name.
struct Program {
  std::vector<u8> image;
  std::vector<bcasm::Symbol> labels;
  u32 Label(const std::string& name) const {
    for (const bcasm::Symbol& l : labels)
      if (l.name == name) return l.offset;
    ADD_FAILURE() << "no label " << name;
    return 0xFFFFFFFFu;
  }
};

inline Program Assemble(const std::string& source) {
  bcasm::NativeTable natives;
  std::vector<std::string> messages;
  EXPECT_TRUE(bcasm::ParseNativeTable(kTestNatives, "test.natives", natives, messages));
  const bcasm::Result result = bcasm::Assemble(source, "test.bcs", natives);
  for (const std::string& m : result.messages) ADD_FAILURE() << m;
  return Program{result.image, result.labels};
}

// Entry points "mark_N" that each mark N, for N in marks.
inline Program MarkProgram(const std::vector<int>& marks) {
  std::string source;
  for (int n : marks) {
    const std::string s = std::to_string(n);
    source += "function Mark" + s + "\nmark_" + s + ":\n push " + s + "\n calln Mark\n ret\nend\n";
  }
  return Assemble(source);
}

}  // namespace animtagtest
