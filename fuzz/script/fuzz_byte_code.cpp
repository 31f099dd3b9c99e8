// Fuzz target of the ".byte_code" loader and the machine: any bytes either are
// refused at load or run every function of the table, and every code offset,
// to a stop, without touching memory outside the stack and the image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/global/src/script/interpretercore.h"

namespace {

// Takes its arguments as every game dispatcher might: words, integers, floats
// and texts; waits now and then so that resuming is exercised too.
class FuzzInterpreter : public InterpreterCore {
public:
  FuzzInterpreter() : InterpreterCore(BC_GAME_STACK_WORDS) {}

  void DoFunctionCall(u32 function) override {
    ScriptWord w = 0;
    s32 i = 0;
    f32 f = 0.0f;
    const char* text = nullptr;
    switch (function % 6) {
      case 0: PopWord(&w); break;
      case 1: PopInt(&i); break;
      case 2: PopFloat(&f); break;
      case 3:
        if (PopString(&text)) m_Sum += static_cast<u32>(std::strlen(text));
        break;
      case 4:
        if (++m_Waits % 3 != 0) StopWithUndo();
        break;
      default:
        StopWithoutUndo();
        break;
    }
  }

  u32 m_Sum = 0;
  u32 m_Waits = 0;
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1u << 16) return 0;
  // An exact-size copy, so that any read past the image is caught.
  std::vector<u8> image(data, data + size);
  FuzzInterpreter vm;
  // Every refusal and fault is reported on stderr; run with -close_fd_mask=2
  // to keep the fuzzer's own output readable.
  if (!vm.LoadByteCode(image.empty() ? nullptr : image.data(), static_cast<u32>(size), "fuzz.byte_code")) return 0;
  vm.Run();
  for (int resume = 0; resume < 4 && !vm.IsFinished(); ++resume) vm.Run();
  const u32 n = tzReadBigU32(image.data() + BC_OFFSET_NUM_FUNCTIONS);
  for (u32 e = 0; e < n && e < 16; ++e) {
    const u32 hash = tzReadBigU32(image.data() + BC_HEADER_SIZE + e * BC_FUNCTION_ENTRY_SIZE);
    vm.FunctionExists(hash);
    vm.CallFunction(hash);
    for (int resume = 0; resume < 4 && !vm.IsFinished(); ++resume) vm.Run();
  }
  const u32 code = tzReadBigU32(image.data() + BC_OFFSET_CODE_SIZE);
  for (u32 at = 0; at < code && at < 64; at += 2) vm.CallFunctionAt(at);
  vm.CallFunctionAt(code);   // refused
  return 0;
}
