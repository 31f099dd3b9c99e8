// The named questions and the on-screen question debugger (development
// program): a fixed table of twelve pages of six questions, each a name, a
// kind and a function, of which the debugger evaluates the chosen page every
// frame for two chosen players and prints the answers.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

class cBall;
class cFielder;
class cGame;
class cPlayer;
class cTeam;
class Goalie;

// The kind of a named question's function and the arguments it takes.
enum eFuzzyQuestionType : s32 {
  FQ_UNSPECIFIED = -1,
  FQ_NOPARAMS = 0,
  FQ_BALL = 1,
  FQ_TEAM = 2,
  FQ_GAME = 3,
  FQ_FIELDER = 4,
  FQ_PLAYER = 5,
  FQ_GOALIE = 6,
  FQ_TWOFIELDER = 7,
  FQ_TWOPLAYER = 8,
  FQ_V_NOPARAMS = 9,
  FQ_V_BALL = 10,
  FQ_V_TEAM = 11,
  FQ_V_FIELDER = 12,
  FQ_V_PLAYER = 13,
  FQ_V_TWOFIELDER = 14,
  FQ_V_TWOPLAYER = 15,
};

// One named question.
struct sFuzzyQuestion {
  sFuzzyQuestion();
  // The kind follows from the function; the name is cut at 31 characters.
  sFuzzyQuestion(f32 (*func)(), const char* name);
  sFuzzyQuestion(f32 (*func)(cBall*), const char* name);
  sFuzzyQuestion(f32 (*func)(cTeam*), const char* name);
  sFuzzyQuestion(f32 (*func)(cGame*), const char* name);
  sFuzzyQuestion(f32 (*func)(cFielder*), const char* name);
  sFuzzyQuestion(f32 (*func)(cPlayer*), const char* name);
  sFuzzyQuestion(f32 (*func)(Goalie*), const char* name);
  sFuzzyQuestion(f32 (*func)(cFielder*, cFielder*), const char* name);
  sFuzzyQuestion(f32 (*func)(cPlayer*, cPlayer*), const char* name);
  sFuzzyQuestion(FuzzyVariant (*func)(cFielder*), const char* name);
  sFuzzyQuestion(FuzzyVariant (*func)(cTeam*), const char* name);

  // The answer for the players, team and ball as a float, asked in a cleared
  // script context of t1 (and p1 when it is a field player); the caller's
  // context is put back.  0 without a call when the kind does not fit the
  // players.  t2 is not used.
  f32 Execute(cPlayer* p1, cPlayer* p2, cTeam* t1, cTeam* t2, cBall* ball) const;

  char m_sName[32];
  eFuzzyQuestionType m_eType;
  void (*m_pFunc)();
};

constexpr int FUZZY_QUESTION_SCREENS = 12;
constexpr int FUZZY_QUESTIONS_PER_SCREEN = 6;
// The pages, filled at program start.
extern sFuzzyQuestion g_pFuzzyConditionalScreens[FUZZY_QUESTION_SCREENS][FUZZY_QUESTIONS_PER_SCREEN];

// The debugger's settings ("Fuzziness", "Debug Questions").
extern u8 g_bFuzzyQuestionDebuggerOn;   // off
extern s16 g_iFuzzyCurrentScreen;       // 1 to 12
extern s16 g_iFuzzyDebugFielders[2];    // 0 to 10: 0-4 first team, 5-9 second, 10 the ball's owner

// The two players the settings pick.
void FuzzyQuestionsDebuggerPlayers(cPlayer*& first, cPlayer*& second);
// Draws the current page's answers in the debug view when switched on; the
// match's debug drawing calls it once a frame, before the teams'.
void UpdateFuzzyQuestionsDebugger();
