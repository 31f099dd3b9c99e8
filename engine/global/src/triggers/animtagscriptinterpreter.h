// The animation-tag interpreter: the byte-code machine that reads the
// characters' trigger files (".trg"), hangs each trigger on its animation as a
// timed callback, and, when an animation's controller passes a trigger, runs
// the trigger's compiled function and then reports the trigger's identifier.
//
// One interpreter takes the trigger file of every character template.  Each
// trigger remembers the file it came from and runs its function in that file's
// compiled program; files that carry the same program share one stored copy,
// so the usual case (every template with the same program) never switches
// programs while the match plays.
//
// Lifetime: the callbacks belong to the animations, their records to this
// interpreter.  Destroy the interpreter only together with the animations it
// set up (the characters' teardown deletes it first, then the templates), and
// load no other program into it: its current program is the trigger files'.
#pragma once

#include <cstdint>

#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/script/interpretercore.h"
#include "engine/global/src/triggers/triggerfile.h"

// ---- constants ------------------------------------------------------------------------

// Trigger files one interpreter takes (each brings one compiled program).
constexpr u32 ANIMTAG_MAX_SCRIPTS = 32;
// Trigger records per block of the interpreter's record pool.
constexpr u32 ANIMTAG_CB_POOL_BLOCK = 16;
constexpr u32 ANIMTAG_CB_POOL_GROWTH = 16;

// ---- records ---------------------------------------------------------------------------

class AnimTagScriptInterpreter;

// What a trigger record of the file says, in host order.
struct AnimTagInfo {
  u32 Trigger;            // the trigger's identifier
  u32 ScriptFuncOffset;   // code offset of its function, or TRG_NO_SCRIPT
};

// One registered trigger: the parameter of its animation callback.
struct AnimTagCBInfo {
  AnimTagScriptInterpreter* m_pInterpreter;
  AnimTagInfo m_TagInfo;
  u32 m_uProgram;         // the interpreter's stored program the function lies in
};

// ---- callbacks ---------------------------------------------------------------------------

// The callback every trigger is registered with; record is its AnimTagCBInfo.
// Runs the trigger's function, if it has one, then the interpreter's TriggerFired.
void AnimControllerCB(std::uintptr_t record);

// The trigger behind one of an animation's callbacks, or null when the callback
// is not a trigger's (other parts hang callbacks of their own on animations).
// The character triggers walk an animation's triggers with it.
const AnimTagCBInfo* GetAnimTagCBInfo(const cSAnimCallback* callback);

// ---- the interpreter ---------------------------------------------------------------------

class AnimTagScriptInterpreter : public InterpreterCore {
public:
  // An interpreter with a stack of stackWords words, no program and no triggers.
  explicit AnimTagScriptInterpreter(u32 stackWords);
  // Frees the trigger records and every stored program.
  ~AnimTagScriptInterpreter() override;

  // Called after a trigger's function (if any) has run, with the trigger's
  // identifier; does nothing here.
  virtual void TriggerFired(u32 trigger) {}

  // set-up
  // Reads the trigger file from the disc and registers its triggers on the
  // animations of the inventory.  A file that cannot be read, is malformed
  // (see triggerfile.h), carries a program the byte-code check refuses, or
  // would be the 33rd is refused with the reason on the report channel; then
  // nothing is registered and false is returned.
  bool SetupAnimationTriggers(const char* fileName, cInventory<cSAnim>* inventory);
  // The same for a file already in memory (size bytes, named fileName in
  // reports); the bytes are copied where kept and may be freed afterwards.
  bool SetupAnimationTriggersFromMemory(const void* data, u32 size, const char* fileName,
                                        cInventory<cSAnim>* inventory);

  // firing
  // What AnimControllerCB does with a record of this interpreter: runs the
  // record's function in its own file's program to its end, then calls
  // TriggerFired with the record's identifier.
  void FireTrigger(const AnimTagCBInfo& record);

  // inspection
  // Trigger files taken, and distinct programs stored for them.
  u32 GetNumFiles() const { return m_nNumFiles; }
  u32 GetNumScripts() const { return m_nNumScripts; }
  // Triggers registered so far.
  u32 GetNumTriggers() const { return m_nNumTriggers; }

private:
  // Makes stored program `program` the current one; false (reported) when it
  // cannot be loaded.
  bool SelectProgram(u32 program);
  // The stored program equal to the bytes, or ANIMTAG_MAX_SCRIPTS.
  u32 FindProgram(const u8* code, u32 size) const;
  // Registers the checked file's triggers on every animation of the inventory
  // that has a record.
  void RegisterTriggers(const BinaryTriggerFile& file, const char* fileName, u32 program,
                        cInventory<cSAnim>* inventory);

  BasicSlotPool<AnimTagCBInfo> m_CBInfoPool{ANIMTAG_CB_POOL_BLOCK, ANIMTAG_CB_POOL_GROWTH};
  u8* m_pScripts[ANIMTAG_MAX_SCRIPTS] = {};        // the stored programs (owned)
  u32 m_aScriptSizes[ANIMTAG_MAX_SCRIPTS] = {};
  char m_aScriptNames[ANIMTAG_MAX_SCRIPTS][BC_NAME_SIZE] = {};   // the file each came from
  u32 m_nNumScripts = 0;
  u32 m_nNumFiles = 0;
  u32 m_nNumTriggers = 0;
  s32 m_nCurrentProgram = -1;                      // the stored program loaded, or -1
};
