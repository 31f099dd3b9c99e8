// The named questions and the question debugger.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glview.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/fuzzystate.h"
#include "global/src/ai/scripts/questiondebugger.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/scripts/threatscripts.h"
#include "global/src/ai/team.h"
#include "global/src/debug/tweakermenu.h"

// Holds a table of named questions and draws one page of their answers as debug text. During
// static initialisation the pages are filled and the settings are registered with the tweak menu.
// Each update then turns the settings into two players, runs the six questions of the chosen page
// once from each player's side, and prints both answers beside the name. A question stores its
// function with the type erased, so the kind set by its constructor decides how it is called back.
// Running one replaces the shared script context for a moment and then restores it.
u8 g_bFuzzyQuestionDebuggerOn = 0;
// Counted from 1 as the menu shows it; the drawing code subtracts 1 to index the pages.
s16 g_iFuzzyCurrentScreen = 1;
// By default player 0 of the first team and player 0 of the second, since 5 to 9 map to the second
// team's 0 to 4.
s16 g_iFuzzyDebugFielders[2] = {0, 5};

// ---- the named question -------------------------------------------------------------------

sFuzzyQuestion::sFuzzyQuestion() : m_sName{}, m_eType(FQ_UNSPECIFIED), m_pFunc(nullptr) {}

// Defines one constructor per function signature, so the kind cannot disagree with the pointer it
// was made from. type_identity_t lets a bare function pointer type stand before the parameter
// name. strncpy writes no terminator when the name fills the buffer, hence the explicit one in the
// last byte.
#define FQ_CONSTRUCTOR(kind, ...)                                                         \
  sFuzzyQuestion::sFuzzyQuestion(std::type_identity_t<__VA_ARGS__> func, const char* name) \
      : m_sName{}, m_eType(kind), m_pFunc(reinterpret_cast<void (*)()>(func)) {           \
    if (name != nullptr) std::strncpy(m_sName, name, sizeof(m_sName));                    \
    m_sName[sizeof(m_sName) - 1] = '\0';                                                  \
  }
// A new signature needs a line here, a declaration in the header and a case in Execute that casts
// back to the same type.
FQ_CONSTRUCTOR(FQ_NOPARAMS, f32 (*)())
FQ_CONSTRUCTOR(FQ_BALL, f32 (*)(cBall*))
FQ_CONSTRUCTOR(FQ_TEAM, f32 (*)(cTeam*))
FQ_CONSTRUCTOR(FQ_GAME, f32 (*)(cGame*))
FQ_CONSTRUCTOR(FQ_FIELDER, f32 (*)(cFielder*))
FQ_CONSTRUCTOR(FQ_PLAYER, f32 (*)(cPlayer*))
FQ_CONSTRUCTOR(FQ_GOALIE, f32 (*)(Goalie*))
FQ_CONSTRUCTOR(FQ_TWOFIELDER, f32 (*)(cFielder*, cFielder*))
FQ_CONSTRUCTOR(FQ_TWOPLAYER, f32 (*)(cPlayer*, cPlayer*))
FQ_CONSTRUCTOR(FQ_V_FIELDER, FuzzyVariant (*)(cFielder*))
FQ_CONSTRUCTOR(FQ_V_TEAM, FuzzyVariant (*)(cTeam*))
#undef FQ_CONSTRUCTOR

namespace {

// Undoes the constructor's cast. Calling is defined only if F is the exact type the pointer had
// before it was erased, so each case in Execute must name the signature its kind was built from.
template <typename F>
F As(void (*p)()) {
  return reinterpret_cast<F>(p);
}
bool IsFielder(const cPlayer* p) { return p != nullptr && p->IsFielderType(); }
bool IsGoalie(const cPlayer* p) { return p != nullptr && p->IsGoalieType(); }
// Unchecked downcast: callers test IsFielder first, which also rules out null.
cFielder* Fielder(cPlayer* p) { return static_cast<cFielder*>(p); }
// Reduces a script's answer to one number: the float it carries, or for another type of value the
// confidence it was given with.
f32 Value(const FuzzyVariant& v) { return v.mType == FT_FLOAT ? v.mData.f : v.Confidence; }

}  // namespace

// Runs in three steps: save and clear the script context, ask the question with the arguments its
// kind takes, then clear again and restore. The answer starts at 0 and stays there if no case
// makes a call.
f32 sFuzzyQuestion::Execute(cPlayer* p1, cPlayer* p2, cTeam* t1, cTeam* t2, cBall* ball) const {
  (void)t2;
  // Saved before the clear below, which would otherwise lose what the caller had set.
  cFielder* savedFielder = g_pScriptCurrentFielder;
  cTeam* savedTeam = g_pScriptCurrentTeam;
  // Clearing comes before the new team and fielder are set, so nothing cached for the caller's
  // context can answer for this player.
  FuzzyScriptClearGlobals();
  FuzzyScriptSetCurrentTeam(t1);
  // A goalie or a null player leaves the context with a team but no current fielder.
  if (IsFielder(p1)) FuzzyScriptSetCurrentFielder(Fielder(p1));
  f32 answer = 0.0f;
  if (m_pFunc != nullptr) {
    switch (m_eType) {
      case FQ_NOPARAMS: answer = As<f32 (*)()>(m_pFunc)(); break;
      case FQ_BALL: answer = As<f32 (*)(cBall*)>(m_pFunc)(ball); break;
      case FQ_TEAM: answer = As<f32 (*)(cTeam*)>(m_pFunc)(t1); break;
      case FQ_GAME: answer = As<f32 (*)(cGame*)>(m_pFunc)(g_pGame); break;
      case FQ_FIELDER:
        if (IsFielder(p1)) answer = As<f32 (*)(cFielder*)>(m_pFunc)(Fielder(p1));
        break;
      // Passed on without a type check, because goalies are valid players too; a null p1 also
      // reaches the question.
      case FQ_PLAYER: answer = As<f32 (*)(cPlayer*)>(m_pFunc)(p1); break;
      case FQ_GOALIE:
        if (IsGoalie(p1)) answer = As<f32 (*)(Goalie*)>(m_pFunc)(static_cast<Goalie*>(p1));
        break;
      case FQ_TWOFIELDER:
        // Both must be field players; with a goalie in either place the answer stays 0.
        if (IsFielder(p1) && IsFielder(p2))
          answer = As<f32 (*)(cFielder*, cFielder*)>(m_pFunc)(Fielder(p1), Fielder(p2));
        break;
      case FQ_TWOPLAYER: answer = As<f32 (*)(cPlayer*, cPlayer*)>(m_pFunc)(p1, p2); break;
      // The value kinds return a FuzzyVariant rather than a float, so they need their own casts
      // and go through Value.
      case FQ_V_TEAM: answer = Value(As<FuzzyVariant (*)(cTeam*)>(m_pFunc)(t1)); break;
      case FQ_V_FIELDER:
        if (IsFielder(p1)) answer = Value(As<FuzzyVariant (*)(cFielder*)>(m_pFunc)(Fielder(p1)));
        break;
      // No constructor makes the other value kinds; they answer nothing.
      default: break;
    }
  }
  // Drops what the question cached for the debugged player before the caller's context returns.
  FuzzyScriptClearGlobals();
  // A saved fielder is restored by itself; the team is set directly only when the caller had no
  // current fielder.
  if (savedFielder != nullptr)
    FuzzyScriptSetCurrentFielder(savedFielder);
  else
    FuzzyScriptSetCurrentTeam(savedTeam);
  return answer;
}

// ---- the table ----------------------------------------------------------------------------

namespace {

// The lambda's parameter types select the sFuzzyQuestion constructor and so the kind. The unary
// plus turns the captureless lambda into the plain function pointer that constructor takes.
#define FQ_TWO_PLAYERS(name, fn) sFuzzyQuestion(+[](cPlayer* a, cPlayer* b) -> f32 { return fn(a, b); }, name)
#define FQ_TWO_FIELDERS(name, fn) sFuzzyQuestion(+[](cFielder* a, cFielder* b) -> f32 { return fn(a, b); }, name)
#define FQ_ONE_PLAYER(name, fn) sFuzzyQuestion(+[](cPlayer* a) -> f32 { return fn(a); }, name)
#define FQ_ONE_FIELDER(name, fn) sFuzzyQuestion(+[](cFielder* a) -> f32 { return fn(a); }, name)
#define FQ_ONE_BALL(name, fn) sFuzzyQuestion(+[](cBall* a) -> f32 { return fn(a); }, name)
#define FQ_ONE_TEAM(name, fn) sFuzzyQuestion(+[](cTeam* a) -> f32 { return fn(a); }, name)
#define FQ_ONE_GAME(name, fn) sFuzzyQuestion(+[](cGame* a) -> f32 { return fn(a); }, name)
#define FQ_NONE(name, fn) sFuzzyQuestion(+[]() -> f32 { return fn(); }, name)

// Exists only for its constructor, which fills the pages as a static object is initialised.
struct ScreensFiller {
  ScreensFiller() {
    // Six consecutive entries make a page, so inserting or removing one shifts every later
    // question, possibly onto another page. Names starting with F or B tell apart the player and
    // ball versions of the same question.
    const sFuzzyQuestion table[FUZZY_QUESTION_SCREENS * FUZZY_QUESTIONS_PER_SCREEN] = {
        FQ_TWO_PLAYERS("CloseTo", CloseTo), FQ_TWO_PLAYERS("NearTo", NearTo), FQ_TWO_PLAYERS("FarTo", FarTo),
        FQ_TWO_PLAYERS("Facing", Facing), FQ_TWO_PLAYERS("FaceToFace", FaceToFace),
        FQ_TWO_FIELDERS("AtIdealDistanceForTackling", AtIdealDistanceForTackling),

        FQ_ONE_FIELDER("CloseToMark", CloseToMark), FQ_ONE_FIELDER("NearToMark", NearToMark),
        FQ_ONE_FIELDER("FarToMark", FarToMark), FQ_ONE_PLAYER("CloseToBall", CloseToBall),
        FQ_ONE_PLAYER("NearToBall", NearToBall), FQ_ONE_PLAYER("FarToBall", FarToBall),

        FQ_ONE_PLAYER("F CloseToMyNet", CloseToMyNet), FQ_ONE_PLAYER("F NearToMyNet", NearToMyNet),
        FQ_ONE_PLAYER("F FarToMyNet", FarToMyNet), FQ_ONE_PLAYER("F CloseToTheirNet", CloseToTheirNet),
        FQ_ONE_PLAYER("F NearToTheirNet", NearToTheirNet), FQ_ONE_PLAYER("F FarToTheirNet", FarToTheirNet),

        FQ_ONE_BALL("B CloseToMyNet", CloseToMyNetB), FQ_ONE_BALL("B NearToMyNet", NearToMyNetB),
        FQ_ONE_BALL("B FarToMyNet", FarToMyNetB), FQ_ONE_BALL("B CloseToTheirNet", CloseToTheirNetB),
        FQ_ONE_BALL("B NearToTheirNet", NearToTheirNetB), FQ_ONE_BALL("B FarToTheirNet", FarToTheirNetB),

        FQ_ONE_PLAYER("F BallOwner", BallOwner), FQ_ONE_FIELDER("Striker", Striker),
        FQ_ONE_FIELDER("Winger", Winger), FQ_ONE_FIELDER("Midfield", Midfield), FQ_ONE_FIELDER("Defence", Defence),
        FQ_ONE_TEAM("GonnaGetBall", GonnaGetBall),

        FQ_ONE_FIELDER("InPassingLane", InPassingLane), FQ_ONE_FIELDER("InShotLane", InShotLane),
        FQ_NONE("IsPassInPlay", IsPassInPlay), FQ_NONE("IsShotInPlay", IsShotInPlay),
        FQ_NONE("IsPerfectPassInPlay", IsPerfectPassInPlay), FQ_ONE_BALL("ReallyHigh", ReallyHigh),

        FQ_TWO_PLAYERS("OpenTo", OpenTo), FQ_TWO_PLAYERS("ClosingTo", ClosingTo),
        FQ_TWO_PLAYERS("SeparatingFrom", SeparatingFrom),
        FQ_ONE_FIELDER("CloseToFormationPosition", CloseToFormationPosition),
        FQ_ONE_FIELDER("NearToFormationPosition", NearToFormationPosition),
        FQ_ONE_FIELDER("FarToFormationPosition", FarToFormationPosition),

        FQ_TWO_FIELDERS("UpfieldFrom", UpfieldFrom), FQ_TWO_FIELDERS("DownfieldFrom", DownfieldFrom),
        FQ_ONE_FIELDER("Pressured", Pressured), FQ_ONE_FIELDER("Attacked", Attacked), FQ_ONE_FIELDER("Open", Open),
        FQ_ONE_FIELDER("WideOpen", WideOpen),

        FQ_ONE_FIELDER("OpenToTheirNet", OpenToTheirNet), FQ_ONE_FIELDER("LikelyToScore", LikelyToScore),
        FQ_ONE_FIELDER("InFrontOfTheirNet", InFrontOfTheirNet),
        FQ_ONE_PLAYER("CloseToTheirGoalie", CloseToTheirGoalie), FQ_ONE_PLAYER("NearToTheirGoalie", NearToTheirGoalie),
        FQ_ONE_PLAYER("FarToTheirGoalie", FarToTheirGoalie),

        FQ_ONE_FIELDER("ClosestToBall", ClosestToBall),
        FQ_ONE_FIELDER("ClosestToBallAmongstMyTeam", ClosestToBallAmongstMyTeam),
        FQ_ONE_FIELDER("AbleToInterceptBall", AbleToInterceptBall), FQ_ONE_FIELDER("OnBreakaway", OnBreakaway),
        sFuzzyQuestion(&Fuzzy::GetThreatIntensity, "Fuzzy::GetThreatIntensity"),
        sFuzzyQuestion(&Fuzzy::GoodToShoot, "Fuzzy::GoodToShoot"),

        FQ_ONE_TEAM("Winning", Winning), FQ_ONE_TEAM("Tied", Tied), FQ_ONE_TEAM("Losing", Losing),
        FQ_ONE_GAME("TimeCloseToOver", TimeCloseToOver), FQ_ONE_GAME("TimeNearlyOver", TimeNearlyOver),
        FQ_ONE_GAME("TimeFarFromOver", TimeFarFromOver),

        sFuzzyQuestion(+[](Goalie* g) -> f32 { return OutOfNet(g); }, "OutOfNet"),
        FQ_ONE_FIELDER("CloseToSideline", CloseToSideline), FQ_ONE_FIELDER("NearToSideline", NearToSideline),
        FQ_ONE_FIELDER("FarFromSideline", FarFromSideline),
        FQ_ONE_FIELDER("AtIdealDistanceForShooting", AtIdealDistanceForShooting),
        FQ_ONE_FIELDER("WindingUp", WindingUp),
    };
    // Splits the flat index into page and row: entry 13, "F NearToMyNet", goes to page 13 / 6 = 2,
    // row 13 % 6 = 1, and is shown when the list setting is 3.
    for (int i = 0; i < FUZZY_QUESTION_SCREENS * FUZZY_QUESTIONS_PER_SCREEN; ++i)
      g_pFuzzyConditionalScreens[i / FUZZY_QUESTIONS_PER_SCREEN][i % FUZZY_QUESTIONS_PER_SCREEN] = table[i];
  }
};

}  // namespace

// Must stay above s_ScreensFiller: objects in one source file are initialised in order of
// definition, and default construction after the fill would empty the pages again.
sFuzzyQuestion g_pFuzzyConditionalScreens[FUZZY_QUESTION_SCREENS][FUZZY_QUESTIONS_PER_SCREEN];

namespace {

const ScreensFiller s_ScreensFiller;

// The limits repeat what the code accepts: lists 1 to 12, matching FUZZY_QUESTION_SCREENS, and
// player choices 0 to 10. Changing the number of pages means changing the limit here too.
const Tweakable FuzzyQuestionDebuggerTweaks[] = {
    {TWEAK_Title, nullptr, "Debug Questions", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bFuzzyQuestionDebuggerOn, "Display Questions", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Short, &g_iFuzzyCurrentScreen, "Current List", 1.0f, 12.0f, 1.0f, nullptr},
    {TWEAK_Short, &g_iFuzzyDebugFielders[0], "Fielder1", 0.0f, 10.0f, 1.0f, nullptr},
    {TWEAK_Short, &g_iFuzzyDebugFielders[1], "Fielder2", 0.0f, 10.0f, 1.0f, nullptr},
};

// The variable is there to make the registration run during static initialisation; the comma
// operator discards the call's result and stores true.
const bool s_bFuzzyQuestionTweaksRegistered =
    (TweakRegister("Fuzziness", FuzzyQuestionDebuggerTweaks,
                   static_cast<int>(std::size(FuzzyQuestionDebuggerTweaks)), /*runtime=*/false),
     true);

constexpr tzColour kQuestionText = {{160, 200, 100, 255}};
constexpr tzColour kQuestionBackground = {{20, 20, 100, 140}};

// Treats one character as one column, so "CloseTo" at column -2 gets a box from -2 to 5. The box
// is drawn first so that the text lies on top of it.
void DrawQuestionText(f32 column, f32 row, const char* text) {
  const f32 length = static_cast<f32>(std::strlen(text));
  DrawTextRectangle(GLV_Debug, column, row, column + length, row + 1.0f, 0.0f, kQuestionBackground, false);
  glFontBegin(/*shadow=*/false);
  glFontPrint(GLV_Debug, column, row, kQuestionText, text);
  glFontEnd();
}

// Anything but the first team, null included, gives the first team, so callers check for null
// beforehand.
cTeam* OtherOf(const cTeam* team) { return team == g_pTeams[0] ? g_pTeams[1] : g_pTeams[0]; }

}  // namespace

// Slots are resolved in order and choice 10 writes both of them, so a later write wins. With
// settings 0 and 10 and an owned ball, slot 0 first gets the first team's player 0, then slot 1
// takes the owner and slot 0 is replaced by the owner's counterpart. Either result may be null.
void FuzzyQuestionsDebuggerPlayers(cPlayer*& first, cPlayer*& second) {
  cPlayer* slots[2] = {nullptr, nullptr};
  for (int s = 0; s < 2; ++s) {
    const int n = g_iFuzzyDebugFielders[s];
    if (n >= 0 && n <= 4) {
      slots[s] = g_pTeams[0] != nullptr ? g_pTeams[0]->GetPlayer(n) : nullptr;
    } else if (n >= 5 && n <= 9) {
      slots[s] = g_pTeams[1] != nullptr ? g_pTeams[1]->GetPlayer(n - 5) : nullptr;
    } else if (n == 10) {
      cPlayer* owner = g_pBall != nullptr ? g_pBall->GetOwner() : nullptr;
      if (owner != nullptr) {
        slots[s] = owner;
        cTeam* other = owner->m_pTeam != nullptr ? OtherOf(owner->m_pTeam) : nullptr;
        // The counterpart is the other team's player with the same m_ID as the owner.
        slots[1 - s] = other != nullptr ? other->GetPlayer(owner->m_ID) : nullptr;
      } else {
        // With no owner, slot 0 falls back to the first team's player 0 and slot 1 to the second
        // team's.
        cTeam* team = g_pTeams[s];
        slots[s] = team != nullptr ? team->GetPlayer(0) : nullptr;
      }
    }
  }
  first = slots[0];
  second = slots[1];
}

void UpdateFuzzyQuestionsDebugger() {
  if (g_bFuzzyQuestionDebuggerOn == 0) return;
  const int screen = g_iFuzzyCurrentScreen - 1;
  // Checked here as well as in the menu limits, since the value indexes the table directly.
  if (screen < 0 || screen >= FUZZY_QUESTION_SCREENS) return;
  cPlayer* first = nullptr;
  cPlayer* second = nullptr;
  FuzzyQuestionsDebuggerPlayers(first, second);
  for (int row = 0; row < FUZZY_QUESTIONS_PER_SCREEN; ++row) {
    const sFuzzyQuestion& q = g_pFuzzyConditionalScreens[screen][row];
    if (q.m_sName[0] == '\0') continue;
    cTeam* firstTeam = first != nullptr ? first->m_pTeam : nullptr;
    cTeam* secondTeam = second != nullptr ? second->m_pTeam : nullptr;
    const f32 a = q.Execute(first, second, firstTeam, firstTeam != nullptr ? OtherOf(firstTeam) : nullptr, g_pBall);
    // The same question with the roles swapped, asked for the second player's own team, so a
    // two-player question shows both directions side by side.
    const f32 b = q.Execute(second, first, secondTeam, secondTeam != nullptr ? OtherOf(secondTeam) : nullptr, g_pBall);
    // Rows are two lines apart, from 28 for the first question to 38 for the sixth.
    const f32 y = 28.0f + 2.0f * static_cast<f32>(row);
    char text[32];
    DrawQuestionText(-2.0f, y, q.m_sName);
    std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(a));
    DrawQuestionText(18.0f, y, text);
    std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(b));
    DrawQuestionText(28.0f, y, text);
  }
}
