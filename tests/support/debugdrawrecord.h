// Records what the debug views draw while a test runs: the shape renderer's
// lines and the debug font's prints.  Recording is on for the lifetime of a
// DebugDrawRecording and off again after it; Clear starts a new frame's record.
// The release program keeps no record: there both lists stay empty.
#pragma once

#include <string>
#include <vector>

#include "engine/global/src/debug/shaperender.h"
#include "engine/global/src/gl/glfont.h"

#if !TZ_RELEASE
class DebugDrawRecording {
public:
  DebugDrawRecording() {
    g_pShapeRenderRecord = &m_Shapes;
    g_pglFontRecord = &m_Font;
  }
  ~DebugDrawRecording() {
    g_pShapeRenderRecord = nullptr;
    g_pglFontRecord = nullptr;
  }
  DebugDrawRecording(const DebugDrawRecording&) = delete;
  DebugDrawRecording& operator=(const DebugDrawRecording&) = delete;

  void Clear() {
    m_Shapes.lines.clear();
    m_Font.prints.clear();
  }
  const std::vector<ShapeRenderLine>& Lines() const { return m_Shapes.lines; }
  const std::vector<glFontPrintCall>& Prints() const { return m_Font.prints; }
  int NumLines() const { return static_cast<int>(m_Shapes.lines.size()); }
  int NumTexts() const { return static_cast<int>(m_Font.prints.size()); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const glFontPrintCall& print : m_Font.prints) texts.push_back(print.text);
    return texts;
  }

private:
  ShapeRenderRecord m_Shapes;
  glFontRecord m_Font;
};
#else
class DebugDrawRecording {
public:
  void Clear() {}
  int NumLines() const { return 0; }
  int NumTexts() const { return 0; }
  std::vector<std::string> Texts() const { return {}; }
};
#endif
