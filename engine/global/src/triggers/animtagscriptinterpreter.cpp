// The animation-tag interpreter: setting up a template's triggers from its
// trigger file, and firing them as the animations pass them.
#include "engine/global/src/triggers/animtagscriptinterpreter.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "sdk/os/os.h"

// ---- callbacks -------------------------------------------------------------------------------------

void AnimControllerCB(std::uintptr_t record) {
  const AnimTagCBInfo* info = reinterpret_cast<const AnimTagCBInfo*>(record);
  if (info == nullptr || info->m_pInterpreter == nullptr) return;
  info->m_pInterpreter->FireTrigger(*info);
}

const AnimTagCBInfo* GetAnimTagCBInfo(const cSAnimCallback* callback) {
  if (callback == nullptr || callback->m_funcCallback != &AnimControllerCB) return nullptr;
  return reinterpret_cast<const AnimTagCBInfo*>(callback->m_nParam1);
}

// ---- construction ----------------------------------------------------------------------------------

AnimTagScriptInterpreter::AnimTagScriptInterpreter(u32 stackWords) : InterpreterCore(stackWords) {}

AnimTagScriptInterpreter::~AnimTagScriptInterpreter() {
  for (u32 i = 0; i < m_nNumScripts; ++i) tzFree(m_pScripts[i]);
  // The record pool gives its blocks back as it goes.
}

// ---- set-up ------------------------------------------------------------------------------------------

bool AnimTagScriptInterpreter::SetupAnimationTriggers(const char* fileName, cInventory<cSAnim>* inventory) {
  unsigned long size = 0;
  // From the far end of the heap: the file goes again once its triggers are set up.
  void* data = tzLoadEntireFile(fileName, &size, 0, AllocateEnd);
  if (data == nullptr) {
    OSReport("trigger file \"%s\" refused: it cannot be read or is empty\n", fileName != nullptr ? fileName : "");
    return false;
  }
  bool taken = false;
  if (size > 0xFFFFFFFFul)
    OSReport("trigger file \"%s\" refused: %lu bytes\n", fileName, size);
  else
    taken = SetupAnimationTriggersFromMemory(data, static_cast<u32>(size), fileName, inventory);
  tzFree(data);
  return taken;
}

bool AnimTagScriptInterpreter::SetupAnimationTriggersFromMemory(const void* data, u32 size, const char* fileName,
                                                                cInventory<cSAnim>* inventory) {
  const char* name = fileName != nullptr ? fileName : "(unnamed)";
  if (m_nNumFiles >= ANIMTAG_MAX_SCRIPTS) {
    OSReport("trigger file \"%s\" refused: the animation-tag interpreter already holds %u trigger files\n", name,
             ANIMTAG_MAX_SCRIPTS);
    return false;
  }
  BinaryTriggerFile file;
  if (!trgCheckFile(data, size, name, &file)) return false;

  // Files that carry the same program share one copy.
  u32 program = FindProgram(file.GetProgram(), file.GetProgramSize());
  if (program == ANIMTAG_MAX_SCRIPTS) {
    program = m_nNumScripts;
    u8* copy = static_cast<u8*>(TZ_MALLOC(file.GetProgramSize(), 4, false, "Triggers/ByteCode"));
    std::memcpy(copy, file.GetProgram(), file.GetProgramSize());
    m_pScripts[program] = copy;
    m_aScriptSizes[program] = file.GetProgramSize();
    std::snprintf(m_aScriptNames[program], BC_NAME_SIZE, "%s", name);
    ++m_nNumScripts;
  }
  if (inventory != nullptr) RegisterTriggers(file, name, program, inventory);
  ++m_nNumFiles;
  // The file's program becomes the current one, as each file's load leaves it.
  SelectProgram(program);
  return true;
}

u32 AnimTagScriptInterpreter::FindProgram(const u8* code, u32 size) const {
  for (u32 i = 0; i < m_nNumScripts; ++i) {
    if (m_aScriptSizes[i] == size && std::memcmp(m_pScripts[i], code, size) == 0) return i;
  }
  return ANIMTAG_MAX_SCRIPTS;
}

void AnimTagScriptInterpreter::RegisterTriggers(const BinaryTriggerFile& file, const char* fileName, u32 program,
                                                cInventory<cSAnim>* inventory) {
  for (tzListIterator<cSAnim*> it = inventory->m_lItemList.GetIterator(); !it.Done(); it.Next()) {
    cSAnim* anim = it.Value();
    if (anim == nullptr) continue;
    const s32 index = file.FindAnimRecord(anim->GetHashID());
    if (index < 0) continue;
    const TriggerAnimRecord record = file.GetAnimRecord(static_cast<u32>(index));
    const u32 keys = anim->GetNumKeys();
    if (keys == 0) {
      // Nothing to place a trigger on (and the times would divide by zero).
      OSReport("trigger file \"%s\": animation \"%s\" has no keys; its %u triggers are left out\n", fileName,
               anim->GetName(), record.TriggerCount);
      continue;
    }
    for (u32 t = 0; t < record.TriggerCount; ++t) {
      const TriggerRecord trigger = file.GetTriggerRecord(record.TriggerOffset + t);
      const f32 time = trigger.Frame / static_cast<f32>(keys);
      if (time > 1.0f) {
        // Past the last key the controller never reaches it.
        OSReport("trigger file \"%s\": trigger 0x%08X at frame %g lies past the %u keys of \"%s\"; left out\n",
                 fileName, trigger.Trigger, static_cast<double>(trigger.Frame), keys, anim->GetName());
        continue;
      }
      AnimTagCBInfo* info = m_CBInfoPool.Allocate();
      if (info == nullptr) continue;   // reported by the pool
      new (info) AnimTagCBInfo{this, AnimTagInfo{trigger.Trigger, trigger.ScriptFuncOffset}, program};
      anim->CreateCallback(time, reinterpret_cast<std::uintptr_t>(info), &AnimControllerCB);
      ++m_nNumTriggers;
    }
  }
}

// ---- firing ------------------------------------------------------------------------------------------

bool AnimTagScriptInterpreter::SelectProgram(u32 program) {
  if (program >= m_nNumScripts) return false;
  if (m_nCurrentProgram == static_cast<s32>(program) && HasByteCode()) return true;
  m_nCurrentProgram = -1;
  // Checked when its file was read; a refusal here would mean the copy changed.
  if (!LoadByteCode(m_pScripts[program], m_aScriptSizes[program], m_aScriptNames[program])) return false;
  m_nCurrentProgram = static_cast<s32>(program);
  return true;
}

void AnimTagScriptInterpreter::FireTrigger(const AnimTagCBInfo& record) {
  if (record.m_TagInfo.ScriptFuncOffset != TRG_NO_SCRIPT && SelectProgram(record.m_uProgram)) {
    CallFunctionAt(record.m_TagInfo.ScriptFuncOffset);
    // The trigger natives never stop the machine; a function that did would
    // leave a run that nothing continues.
    if (!IsFinished()) {
      OSReport("animation-tag function at 0x%X of \"%s\" stopped before its end; dropped\n",
               record.m_TagInfo.ScriptFuncOffset, Name());
    }
  }
  TriggerFired(record.m_TagInfo.Trigger);
}
