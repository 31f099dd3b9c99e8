// The save debugging: the selected save's point and grid cell, its links to
// its neighbours, the stick's choice of a neighbour, the point where the last
// save met the ball, the ball's trail during a save, and the grid printed;
// then the goalkeepers' debug display.  Drawn once per rendered frame; none
// of it changes play.
#include <cstdio>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/shaperender.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/debugtext.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/goaliesave.h"

namespace {

constexpr tzColour kEvenCell = {{10, 10, 250, 255}};
constexpr tzColour kOddCell = {{250, 250, 10, 255}};
constexpr tzColour kActualSave = {{250, 250, 60, 255}};
constexpr tzColour kLink = {{20, 20, 250, 255}};
constexpr tzColour kTrail = {{250, 50, 250, 250}};
constexpr tzColour kNameBackground = {{0, 0, 0, 255}};
constexpr f32 kPointRadius = 0.05f;
constexpr f32 kTrailHalfSize = 0.03f;
// The links reach this many steps out from the selection.
constexpr int kLinkDepth = 3;
// The stick picks a neighbour beyond this and may pick again once back
// within the release.
constexpr f32 kStickPick = 0.7f;
constexpr f32 kStickRelease = 0.3f;
// The selection's name, at this text cell.
constexpr f32 kNameColumn = 2.0f;
constexpr f32 kNameRow = 26.0f;

// The stick's latches, one an axis.
bool s_bHorizontalLatched = false;
bool s_bVerticalLatched = false;

tzMatrix4 SaveDebugAt(const tzVector3& p) {
  tzMatrix4 m;
  m.SetIdentity();
  m.SetTranslation(p);
  return m;
}

// Whether the axis picks (+1 or -1) this frame; the latch follows.
int StickPick(f32 value, bool& latched) {
  if (latched) {
    if (value <= kStickRelease && value >= -kStickRelease) latched = false;
    return 0;
  }
  if (value > kStickPick) {
    latched = true;
    return 1;
  }
  if (value < -kStickPick) {
    latched = true;
    return -1;
  }
  return 0;
}

void SelectRecord(SaveData* save) {
  if (save != nullptr && save != gSaveData) SelectDebugSave(save->muIndex);
}

// The stick moves the selection to a neighbour, the vertical choice last.
void PickNeighbourByStick() {
  cGlobalPad* pad = cPadManager::GetPad(0);
  if (pad == nullptr || gSaveData == nullptr) return;
  SaveData* choice = nullptr;
  bool chosen = false;
  if (const int h = StickPick(pad->AnalogLeftX(), s_bHorizontalLatched)) {
    choice = gSaveData->GetConnectedData(h > 0 ? SAVE_CONNECT_RIGHT : SAVE_CONNECT_LEFT);
    chosen = true;
  }
  if (const int v = StickPick(pad->AnalogLeftY(), s_bVerticalLatched)) {
    choice = gSaveData->GetConnectedData(v > 0 ? SAVE_CONNECT_UP : SAVE_CONNECT_DOWN);
    chosen = true;
  }
  if (chosen) SelectRecord(choice);
}

#if !TZ_RELEASE
void DrawBallTrail(float dt) {
  for (tzDLListIterator<SaveBallData*> it = gSaveBallList.GetIterator(); !it.Done();) {
    SaveBallData* point = it.Value();
    point->mfTimeLeft -= dt;
    if (point->mfTimeLeft <= 0.0f) {
      gSaveBallList.RemoveCurrent(it);
      delete point;
      continue;
    }
    g_ShapeRenderer.DrawBoxPrimitive(SaveDebugAt(point->mv3PosMain), kTrailHalfSize, kTrailHalfSize, kTrailHalfSize, kTrail);
    it.Next();
  }
}
#endif

}  // namespace

tzVector3 DebugSaveWorldPoint(const tzVector3& v3SavePos) {
  tzVector3 turned;
  RotateVectorZAxis(turned, v3SavePos, gaSaveStartDir);
  tzVector3 p = gv3SaveStartPos;
  p.x += turned.x;
  p.y += turned.y;
  p.z += v3SavePos.z;
  return p;
}

void DrawConnections(SaveData* save, SaveData* from, int depth) {
  if (save == nullptr || depth >= kLinkDepth) return;
  const eSaveConnectDir dirs[NUM_SAVE_CONNECTIONS] = {SAVE_CONNECT_UP, SAVE_CONNECT_DOWN, SAVE_CONNECT_RIGHT,
                                                      SAVE_CONNECT_LEFT};
  for (eSaveConnectDir dir : dirs) {
    SaveData* next = save->GetConnectedData(dir);
    if (next == nullptr || next == from) continue;
    g_ShapeRenderer.DrawLine3D(DebugSaveWorldPoint(save->mv3SavePos), DebugSaveWorldPoint(next->mv3SavePos), kLink,
                               true);
    DrawConnections(next, save, depth + 1);
  }
}

void TweakSaveToggle(eTweakDirection direction) {
  if (direction == TWEAK_Left) SelectDebugSave(gnSaveIndex - 1);
  if (direction == TWEAK_Right) SelectDebugSave(gnSaveIndex + 1);
}

std::string SaveGridText() {
  std::string text = "\t";
  char cell[16];
  for (int col = 0; col < SAVE_GRID_COLUMNS; ++col) {
    std::snprintf(cell, sizeof cell, "%d\t", col);
    text += cell;
  }
  text += "\n";
  for (int row = 0; row < SAVE_GRID_ROWS; ++row) {
    std::snprintf(cell, sizeof cell, "%d:\t", row);
    text += cell;
    for (int col = 0; col < SAVE_GRID_COLUMNS; ++col) text += gSaveGrid[col][row].IsEmpty() ? "-\t" : "#\t";
    text += "\n";
  }
  return text;
}

void PrintSaveGrid() { tzPrintf("%s", SaveGridText().c_str()); }

void GoalieSave::Update(float dt) {
  if (gbSaveDebug) {
    int col = 0, row = 0;
    Local2GridCoords(gv3SavePos.y, gv3SavePos.z, col, row);
    g_ShapeRenderer.DrawSpherePrimitive(SaveDebugAt(DebugSaveWorldPoint(gv3SavePos)), kPointRadius,
                                        (col + row) % 2 == 0 ? kEvenCell : kOddCell);
    if (gSaveData != nullptr) {
      PickNeighbourByStick();
      DrawConnections(gSaveData, nullptr, 0);
    }
    char line[112];
    std::snprintf(line, sizeof line, "Save: %s", gSaveName);
    AIDebugTextAtCell(kNameColumn, kNameRow, line, kNameBackground);
    g_ShapeRenderer.DrawSpherePrimitive(SaveDebugAt(gv3ActualSavePos), kPointRadius, kActualSave);
#if !TZ_RELEASE
    if (gbShowBallTrail) DrawBallTrail(dt);
#else
    (void)dt;
#endif
  }
  Goalie::DebugDraw();
}
