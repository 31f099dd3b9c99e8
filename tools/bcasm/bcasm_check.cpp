// The assembler's second pass: resolve calls and natives, lay out the function
// table, and prove each function's stack use.
//
// The machine has no jumps, so a function is one straight path from its first
// unit to its ret, and a call's stack use is the caller's depth plus the
// callee's; the proof is a walk of that path.  Depths count words above the
// return position that the call pushed (a run's bottom word stands for it when
// a function is started from the game).  A function's frame:
//   enter n:  saved frame base at depth 1, locals at 2..n+1, frame base after it;
//   args:     below the return position, last argument = local -3.
#include <algorithm>
#include <map>

#include "tools/bcasm/bcasm_internal.h"

namespace bcasm {

namespace {

class Checker {
public:
  explicit Checker(Program& program) : m_Program(program) {}
  bool Run();

private:
  bool Shape(Function& f);
  void Walk(Function& f);
  bool CheckLocal(const Function& f, const Instr& in, bool frameOpen);
  void Error(int line, const std::string& text) { m_Program.Error(line, text); }

  Program& m_Program;
  std::map<std::string, Function*> m_ByName;
};

// Counts and form: one ret, last; at most one enter; declared and written
// counts agree.
bool Checker::Shape(Function& f) {
  size_t last = f.code.size();
  while (last > 0 && f.code[last - 1].op == Op::Label) --last;
  if (last == 0 || f.code[last - 1].op != Op::Return || last != f.code.size()) {
    Error(f.line, "function " + f.name + " does not end with ret");
    return false;
  }
  bool ok = true;
  int enters = 0;
  for (size_t i = 0; i < f.code.size(); ++i) {
    const Instr& in = f.code[i];
    if (in.op == Op::Return && i + 1 != f.code.size()) {
      Error(in.line, "ret in the middle of " + f.name + ": what follows is never reached");
      ok = false;
    }
    if (in.op == Op::Enter && ++enters > 1) {
      Error(in.line, "a second enter in " + f.name + ": a function opens one frame");
      ok = false;
    }
  }
  const Instr& ret = f.code.back();
  f.argCount = static_cast<u32>(f.args.size());
  if (!ret.defaulted) {
    if (f.argsDeclared && ret.value != f.args.size()) {
      Error(ret.line, "ret drops " + std::to_string(ret.value) + " arguments but " + f.name + " declares " +
                          std::to_string(f.args.size()));
      ok = false;
    }
    f.argCount = ret.value;
  }
  f.localCount = static_cast<u32>(f.locals.size());
  for (Instr& in : f.code) {
    if (in.op != Op::Enter && in.op != Op::Leave) continue;
    if (!in.defaulted) {
      if (f.localsDeclared && in.value != f.locals.size()) {
        Error(in.line, std::string(in.op == Op::Enter ? "enter" : "leave") + " " + std::to_string(in.value) +
                           " but " + f.name + " declares " + std::to_string(f.locals.size()) + " locals");
        ok = false;
      }
      if (in.op == Op::Enter) f.localCount = in.value;
    }
  }
  // Fill in the counts written without one.
  for (Instr& in : f.code) {
    if (!in.defaulted) continue;
    in.value = in.op == Op::Return ? f.argCount : f.localCount;
    in.defaulted = false;
  }
  if (f.localsDeclared && enters == 0 && !f.locals.empty()) {
    Error(f.line, f.name + " declares locals but has no enter");
    ok = false;
  }
  if (f.argCount + 2 > static_cast<u32>(-kMinLocal)) {
    Error(f.line, f.name + " takes more arguments than a local index reaches");
    ok = false;
  }
  return ok;
}

bool Checker::CheckLocal(const Function& f, const Instr& in, bool frameOpen) {
  const s32 s = in.local;
  std::string why;
  if (!frameOpen)
    why = "locals are reached only inside the frame (between enter and leave)";
  else if (s == -1)
    why = "local -1 is the saved frame base";
  else if (s == -2)
    why = "local -2 is the return position";
  else if (s < -static_cast<s32>(2 + f.argCount))
    why = "local " + std::to_string(s) + " lies below the " + std::to_string(f.argCount) + " arguments of " + f.name;
  else if (s >= static_cast<s32>(f.localCount))
    why = "local " + std::to_string(s) + " is past the " + std::to_string(f.localCount) + " locals of " + f.name;
  if (why.empty()) return true;
  Error(in.line, why);
  return false;
}

// Follows the function's one path, counting depth, and records its peak.
void Checker::Walk(Function& f) {
  f.state = 1;
  s64 d = 0;
  s64 floor = 0;
  s64 peak = 0;
  u64 steps = 0;
  bool frameOpen = false;
  // Labels seen so far, with the peak of the path after each.
  std::vector<std::pair<Instr*, s64>> labels;

  auto need = [&](s64 words, int line, const std::string& what) {
    if (d - words >= floor) return true;
    Error(line, what + " takes " + std::to_string(words) + " words but only " + std::to_string(d - floor) +
                    " were pushed here");
    return false;
  };

  for (Instr& in : f.code) {
    s64 high = d;   // the deepest point inside this instruction
    switch (in.op) {
      case Op::Label:
        if (frameOpen || d != 0 || f.argCount != 0)
          Error(in.line, "label " + in.text + ": an entry point must lie outside the frame, with nothing pushed, "
                         "in a function without arguments");
        labels.push_back({&in, 0});
        continue;
      case Op::PushData:
      case Op::PushByte:
      case Op::PushString:
      case Op::PushReturn:
        ++d;
        break;
      case Op::PushLocal:
        CheckLocal(f, in, frameOpen);
        ++d;
        break;
      case Op::PopLocal:
        if (need(1, in.line, "popl")) --d;
        CheckLocal(f, in, frameOpen);
        break;
      case Op::PopReturn:
        if (need(1, in.line, "popr")) --d;
        break;
      case Op::StoreReturn:
      case Op::LoadReturn:
        CheckLocal(f, in, frameOpen);
        break;
      case Op::Enter:
        if (d != 0) Error(in.line, "enter must come before anything is pushed, or the arguments move");
        frameOpen = true;
        d += 1 + in.value;
        floor = d;
        break;
      case Op::Leave:
        if (!frameOpen) {
          Error(in.line, "leave without enter");
          break;
        }
        if (in.value != f.localCount)
          Error(in.line, "leave " + std::to_string(in.value) + " after enter " + std::to_string(f.localCount));
        if (d != floor) Error(in.line, std::to_string(d - floor) + " words are left above the locals at leave");
        frameOpen = false;
        d = 0;
        floor = 0;
        break;
      case Op::Return:
        if (frameOpen) Error(in.line, "ret inside the frame: leave first");
        else if (d != 0) Error(in.line, std::to_string(d) + " words are left on the stack at ret");
        break;
      case Op::Call: {
        const auto g = m_ByName.find(in.text);
        if (g == m_ByName.end()) {
          Error(in.line, "call of " + in.text + ", which is not a function of this source");
          break;
        }
        Function& callee = *g->second;
        if (callee.index > kMaxCallIndex) {
          Error(in.line, "call of " + in.text + ": it is function-table entry " + std::to_string(callee.index) +
                             " and a call reaches only entries 0 to 255");
        }
        in.operand = callee.index;
        if (callee.state == 1) {
          Error(in.line, "call of " + in.text + " from within itself: with no branches it never returns");
          break;
        }
        if (callee.state == 0) Walk(callee);
        if (!need(callee.argCount, in.line, "call of " + in.text)) break;
        high = d + 1 + callee.peak;
        steps += callee.steps;
        d -= callee.argCount;
        break;
      }
      case Op::CallNative: {
        const auto n = m_Program.natives.find(in.text);
        if (n == m_Program.natives.end()) {
          Error(in.line, "calln " + in.text + ": no native of that name in the native table");
          break;
        }
        in.operand = n->second.number;
        if (need(n->second.pops, in.line, "native " + in.text)) d = d - n->second.pops + n->second.pushes;
        break;
      }
    }
    ++steps;
    high = std::max(high, d);
    peak = std::max(peak, high);
    for (auto& label : labels) label.second = std::max(label.second, high);
  }
  f.peak = static_cast<u32>(std::max<s64>(peak, 0));
  f.steps = steps;
  f.state = 2;

  const u64 words = 1 + static_cast<u64>(f.argCount) + f.peak;
  if (words > m_Program.options.stackWords)
    Error(f.line, "function " + f.name + " needs " + std::to_string(words) + " stack words (with its " +
                      std::to_string(f.argCount) + " arguments and the return position); the interpreter has " +
                      std::to_string(m_Program.options.stackWords));
  if (f.steps > kMaxSteps)
    Error(f.line, "function " + f.name + " executes " + std::to_string(f.steps) +
                      " instructions in one call, more than a run allows");
  // A run started at a label has only the bottom word beneath it.
  for (auto& label : labels) label.first->value = static_cast<u32>(1 + label.second);
}

bool Checker::Run() {
  for (Function& f : m_Program.functions) m_ByName[f.name] = &f;

  // The table is sorted by hash, and a call names its entry by number.
  std::vector<Function*> sorted;
  for (Function& f : m_Program.functions) sorted.push_back(&f);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Function* a, const Function* b) { return a->hash < b->hash; });
  for (size_t i = 0; i < sorted.size(); ++i) {
    sorted[i]->index = static_cast<u32>(i);
    if (i > 0 && sorted[i - 1]->hash == sorted[i]->hash)
      Error(sorted[i]->line, "functions " + sorted[i - 1]->name + " and " + sorted[i]->name +
                                 " have the same name hash; rename one");
  }

  for (Function& f : m_Program.functions)
    if (!Shape(f)) f.state = 2;   // not walked: its counts cannot be trusted
  for (Function& f : m_Program.functions)
    if (f.state == 0) Walk(f);

  std::map<std::string, int> labels;
  for (const Function& f : m_Program.functions)
    for (const Instr& in : f.code) {
      if (in.op != Op::Label) continue;
      if (!labels.emplace(in.text, in.line).second)
        Error(in.line, "label " + in.text + " defined twice (first at line " + std::to_string(labels[in.text]) + ")");
    }
  return !m_Program.failed;
}

}   // namespace

bool CheckProgram(Program& program) {
  Checker checker(program);
  return checker.Run();
}

}   // namespace bcasm
