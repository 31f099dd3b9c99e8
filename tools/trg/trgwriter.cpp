/*
 * Turns a trigger list and the program it names into the bytes of one trigger file. BuildTrg
 * drives the steps: ParseTriggerList makes clips and triggers from the text, the program is read
 * and assembled, and WriteTrg looks up each trigger's label among the assembled symbols and lays
 * out the result. All steps append to one error vector that is never cleared, so BuildTrg and
 * WriteTrg judge success by whether it has grown since they began. Parser and writer go on after
 * an error to report as many as they can, but BuildTrg goes no further once a step has failed.
 */
#include "tools/trg/trgwriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "tools/chunk/chunkwriter.h"
#include "tools/common/toolio.h"

namespace tools::trg {

namespace {

using tools::chunk::PutF32;
using tools::chunk::PutU16;
using tools::chunk::PutU32;

std::string At(const std::string& name, int line) {
  return line > 0 ? name + ":" + std::to_string(line) + ": error: " : name + ": error: ";
}

// The casts to unsigned char are needed because the ctype functions are undefined for negative
// values, which bytes over 0x7F can be in a plain char.
bool IsWord(const std::string& word) {
  if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_')) return false;
  return std::all_of(word.begin(), word.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A frame: a decimal number, fractions and exponents allowed.
bool ParseFrame(const std::string& word, double* frame) {
  if (word.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(word.c_str(), &end);
  // The whole word must be consumed, so "12.5x" is refused, and so are "inf" and "nan", which
  // strtod accepts. Negative numbers pass here and are reported by WriteTrg.
  if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) return false;
  *frame = value;
  return true;
}

}  // namespace

// ---- the trigger list ----------------------------------------------------------------------

bool ParseTriggerId(const std::string& word, std::uint32_t* id) {
  // A bare "0x" does not enter this branch and then fails as a word too, since it starts with a
  // digit.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    const std::string digits = word.substr(2);
    // Testing every digit first keeps strtoul from accepting a sign, and eight digits at most keep
    // the value in 32 bits: "0x1F" gives 31.
    if (digits.size() > 8 || !std::all_of(digits.begin(), digits.end(),
                                          [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
      return false;
    *id = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    return true;
  }
  if (!IsWord(word)) return false;
  *id = LowerNameHash(word);
  return true;
}

// The list is returned even when lines were refused, so the caller must look at errors before
// using it. A trigger belongs to the last clip line accepted above it.
TriggerList ParseTriggerList(const std::string& text, const std::string& name, std::vector<std::string>* errors) {
  TriggerList list;
  for (const tools::ListLine& line : tools::SplitListText(text)) {
    const std::vector<std::string>& w = line.words;
    const std::string at = At(name, line.number);
    if (w[0] == "program") {
      if (w.size() != 2) {
        errors->push_back(at + "program takes one file");
      } else if (list.programLine != 0) {
        // programLine doubles as the mark that a program was given. A malformed program line
        // leaves it 0, so the missing program is reported at the end as well.
        errors->push_back(at + "a second program (the first is at line " + std::to_string(list.programLine) +
                          "); a trigger file carries one");
      } else {
        list.program = w[1];
        list.programLine = line.number;
      }
    } else if (w[0] == "clip") {
      if (w.size() != 2) {
        errors->push_back(at + "clip takes one name");
        continue;
      }
      // A name given twice makes two clips here; WriteTrg refuses them if both have triggers.
      list.clips.push_back(Clip{w[1], LowerNameHash(w[1]), {}, line.number});
    } else {
      Trigger trigger;
      trigger.line = line.number;
      // The order of these tests matters: clips.back() needs a clip, and w[1] needs the word count
      // checked.
      if (list.clips.empty()) {
        errors->push_back(at + "a trigger before the first clip");
      } else if (w.size() < 2 || w.size() > 3) {
        errors->push_back(at + "a trigger is FRAME ID [LABEL]");
      } else if (!ParseFrame(w[0], &trigger.frame)) {
        errors->push_back(at + "'" + w[0] + "' is not a frame");
      } else if (!ParseTriggerId(w[1], &trigger.id)) {
        errors->push_back(at + "'" + w[1] + "' is not an identifier (0x and up to eight hex digits, or a word)");
      } else {
        if (w.size() == 3) trigger.label = w[2];
        list.clips.back().triggers.push_back(trigger);
      }
    }
  }
  if (list.programLine == 0) errors->push_back(At(name, 0) + "no program line");
  return list;
}

// ---- writing -------------------------------------------------------------------------------

std::vector<std::uint8_t> WriteTrg(const std::vector<Clip>& clips, const bcasm::Result& program,
                                   const std::string& where, std::vector<std::string>* errors) {
  // Messages the caller already had must not make this call return an empty result.
  const std::size_t errorsBefore = errors->size();
  std::map<std::string, std::uint32_t> labels;
  for (const bcasm::Symbol& label : program.labels) labels[label.name] = label.offset;
  std::map<std::string, bool> functions;
  for (const bcasm::Symbol& function : program.functions) functions[function.name] = true;

  // Clips by hash; two of one hash could not be told apart by the game.
  std::map<std::uint32_t, const Clip*> byHash;
  for (const Clip& clip : clips) {
    // Skipped before the hash is entered, so an empty clip can neither clash with another nor take
    // up a record.
    if (clip.triggers.empty()) continue;
    // The map's key order gives the ascending records the format asks for. On a clash emplace
    // keeps the first clip, which the message then names.
    const auto [it, added] = byHash.emplace(clip.hash, &clip);
    if (!added)
      errors->push_back(At(where, clip.line) + "clip " + clip.name + " has the hash of clip " + it->second->name +
                        (it->second->line > 0 ? " (line " + std::to_string(it->second->line) + ")" : ""));
  }

  std::vector<std::uint8_t> records, triggers;
  std::uint32_t triggerCount = 0;
  for (const auto& [hash, clip] : byHash) {
    // Earliest first, ties in the order written, then stored reversed.
    std::vector<Trigger> sorted = clip->triggers;
    // The sort must be stable for ties to survive. Triggers A at 5, B at 2 and C at 5 sort to B,
    // A, C and are stored as C, A, B; a reader that puts each at the head gets B, A, C back.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Trigger& a, const Trigger& b) { return a.frame < b.frame; });
    std::reverse(sorted.begin(), sorted.end());
    // At this point triggerCount is the index of this clip's first trigger. It is tested before
    // the casts below, which would cut it to 16 bits silently.
    if (triggerCount > kMax16 || sorted.size() > kMax16)
      errors->push_back(At(where, clip->line) + "clip " + clip->name + ": its first trigger index " +
                        std::to_string(triggerCount) + " or its " + std::to_string(sorted.size()) +
                        " triggers do not fit 16 bits");
    PutU32(records, hash);
    PutU16(records, static_cast<std::uint16_t>(sorted.size()));
    PutU16(records, static_cast<std::uint16_t>(triggerCount));
    for (const Trigger& t : sorted) {
      // Kept for a trigger without a label. A label that is not found also leaves it, but the
      // error then discards the whole output.
      std::uint32_t offset = kNoFunction;
      if (!std::isfinite(t.frame) || t.frame < 0.0)
        errors->push_back(At(where, t.line) + "clip " + clip->name + ": frame " + std::to_string(t.frame) +
                          " (frames count from 0)");
      // Labels are looked up before functions, so a name that is both resolves to the label's
      // offset.
      if (!t.label.empty()) {
        const auto label = labels.find(t.label);
        if (label != labels.end())
          offset = label->second;
        else if (functions.count(t.label) != 0)
          errors->push_back(At(where, t.line) + "'" + t.label + "' is a function, not a label: put a label " +
                            "where the trigger's code starts");
        else
          errors->push_back(At(where, t.line) + "the program has no label '" + t.label + "'");
      }
      PutF32(triggers, static_cast<float>(t.frame));
      PutU32(triggers, t.id);
      PutU32(triggers, offset);
    }
    // Counts triggers, not bytes, and advances only after the clip's record has stored the old
    // value.
    triggerCount += static_cast<std::uint32_t>(sorted.size());
  }

  // For 2 clips with 5 triggers in all this is 12 + 16 + 60 = 88. The sum must match the order and
  // sizes of the pieces joined below.
  const std::uint64_t programOffset = kHeaderBytes + records.size() + triggers.size();
  if (byHash.size() > kMax16)
    errors->push_back(At(where, 0) + std::to_string(byHash.size()) + " clips do not fit 16 bits");
  if (programOffset > kMax16)
    errors->push_back(At(where, 0) + "the program would start at byte " + std::to_string(programOffset) +
                      ", over 16 bits: too many clips and triggers for one file");
  if (!program.ok || program.image.empty()) errors->push_back(At(where, 0) + "no assembled program");
  // Nothing is assembled into a file after an error, so values truncated by the casts above never
  // reach the caller.
  if (errors->size() != errorsBefore) return {};

  std::vector<std::uint8_t> out;
  PutU32(out, kThumbprint);
  PutU16(out, kVersion);
  PutU16(out, static_cast<std::uint16_t>(byHash.size()));
  PutU16(out, static_cast<std::uint16_t>(programOffset));
  // The closing zero field brings the header to the 12 bytes that programOffset counts on.
  PutU16(out, 0);
  out.insert(out.end(), records.begin(), records.end());
  out.insert(out.end(), triggers.begin(), triggers.end());
  out.insert(out.end(), program.image.begin(), program.image.end());
  return out;
}

bool BuildTrg(const std::string& text, const std::filesystem::path& listPath, const bcasm::NativeTable& natives,
              std::vector<std::uint8_t>* out, std::vector<std::string>* errors) {
  const std::string name = listPath.string();
  const std::size_t errorsBefore = errors->size();
  const TriggerList list = ParseTriggerList(text, name, errors);
  // Stops before the program is touched, since list.program may be empty after a bad list.
  if (errors->size() != errorsBefore) return false;

  // Relative to the list's folder, not the working directory; an absolute program path replaces
  // the folder.
  const std::filesystem::path programPath = listPath.parent_path() / list.program;
  std::string source;
  if (!tools::ReadWholeFile(programPath, &source)) {
    errors->push_back(At(name, list.programLine) + "cannot read the program " + programPath.string());
    return false;
  }
  const bcasm::Result program = bcasm::Assemble(source, programPath.string(), natives);
  errors->insert(errors->end(), program.messages.begin(), program.messages.end());
  if (!program.ok) return false;
  *out = WriteTrg(list.clips, program, name, errors);
  // Compares with the count at entry. When WriteTrg reports an error, *out has been replaced by an
  // empty vector.
  return errors->size() == errorsBefore;
}

}  // namespace tools::trg
