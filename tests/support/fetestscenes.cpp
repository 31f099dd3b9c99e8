// The test stack's scenes and its runtime.
#include "tests/support/fetestscenes.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/function.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/font/fontmanager.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/fe/feslidemenu.h"
#include "sdk/pad/pad.h"
#include "tests/support/fetestframe.h"

namespace fetestscenes {

namespace {

// The front-end view's orthographic box, as the game frame makes it.
constexpr f32 kOrthoWidth = 640.0f;
constexpr f32 kOrthoHeight = 480.0f;
constexpr f32 kOrthoNear = 0.0f;
constexpr f32 kOrthoFar = 5000.0f;

// Reads the global at each call, so nothing may go through it before TestStack::Start has run
// FEInput::Initialize.
FEInput* Input() { return g_pFEInput; }

}  // namespace

// ---- the menu ----------------------------------------------------------------------------

TestMenuScene::~TestMenuScene() { delete m_pMenu; }

// Runs the lookups first, because the slide menu is built over the component found here, and
// Update then works through m_pMenu without a check.
void TestMenuScene::SceneCreated() {
  m_pMenuComponent = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_pFEPresentation, "main", "menu");
  m_pHeader = FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation, "main", "header");
  m_pMenu = new FESlideMenu(m_pMenuComponent);
  // Slide names count from one while the loop counts from zero: i = 0 adds "entry1" and i = 8 adds
  // "entry9".
  for (int i = 0; i < TEST_MENU_ENTRIES; ++i) {
    const std::string slide = "entry" + std::to_string(i + 1);
    // Every entry gets the same action, bound to this scene's address; the menu holding these
    // bindings is deleted in the scene's destructor.
    m_pMenu->AddMenuItem(slide.c_str(), Function0<void>(Bind<void>(MemFun(&TestMenuScene::PushPanel), this)));
  }
  m_pMenu->UpdatePresentation();
  Input()->SetAutoRepeatParams(FE_ALL_PADS, PAD_DPAD_DOWN, TEST_MENU_REPEAT_DELAY, TEST_MENU_REPEAT_RATE);
  Input()->SetAutoRepeatParams(FE_ALL_PADS, PAD_DPAD_UP, TEST_MENU_REPEAT_DELAY, TEST_MENU_REPEAT_RATE);
}

// Down and up are tested separately, so both in one frame move the highlight on and back. A comes
// last and therefore acts on the entry highlighted after this frame's move.
void TestMenuScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (Input()->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_DOWN, true)) m_pMenu->NextItem();
  if (Input()->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_UP, true)) m_pMenu->PrevItem();
  if (Input()->JustPressed(FE_ALL_PADS, PAD_BUTTON_A, false)) m_pMenu->ApplyFunction();
}

// Reached through ApplyFunction from any entry. An accepted panel is left to the scene manager,
// while a refused one is still owned here and must be deleted. The count covers accepted pushes
// only, and goes up when the push is queued.
void TestMenuScene::PushPanel() {
  auto* panel = new TestPanelScene();
  if (FESceneManager::s_pInstance->QueueScenePush(panel, TEST_PANEL_PACKAGE)) {
    ++m_nPanelsPushed;
  } else {
    delete panel;
  }
}

// ---- the panel ---------------------------------------------------------------------------

void TestPanelScene::SceneCreated() {
  m_pBody = FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation, "appear", "body");
  Input()->PushExclusiveInputLock(this, TEST_PANEL_LOCK_TAG);
}

void TestPanelScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (Input()->JustPressed(FE_ALL_PADS, PAD_BUTTON_B, false)) {
    // The lock is keyed by the scene's address, so it is given back with the same pointer that
    // took it, while this scene still exists; the pop after it is only queued.
    Input()->PopExclusiveInputLock(this);
    FESceneManager::s_pInstance->QueueScenePop();
  }
}

// ---- the stack ----------------------------------------------------------------------------

bool TestStack::Start(const char* padScript, std::string* error) {
  // The fonts' pages and the permanent textures go with this mark.
  m_GraphicsMark = glResourceMark();
  FontManager::CreateInstance();
  // The second font is not tried when the first fails, and the one message covers both.
  if (!FontManager::s_pInstance->LoadFont(TEST_TEXT_FONT_BUNDLE, TEST_TEXT_FONT_FILE, TEST_TEXT_FONT) ||
      !FontManager::s_pInstance->LoadFont(TEST_HEADING_FONT_BUNDLE, TEST_HEADING_FONT_FILE, TEST_HEADING_FONT)) {
    *error = "the English fonts do not load";
    return false;
  }
  tzLocalization::Initialize();
  if (!g_pLocalization->Load(tzLocalization::LangEnglish, /*game=*/false)) {
    *error = "the English string table does not load";
    return false;
  }
  FEResourceManager::CreateInstance();
  FEResourceManager::s_pInstance->LoadPermanentResourceBundle(TEST_PERMANENT_BUNDLE);
  // The load call's outcome is judged by the count: a single loaded texture is enough to go on,
  // none is a failure.
  if (FEResourceManager::s_pInstance->GetLoadedCount() == 0) {
    *error = std::string("no texture loads from ") + TEST_PERMANENT_BUNDLE;
    return false;
  }
  // Must precede any scene, since both scenes' SceneCreated use the input.
  FEInput::Initialize();
  g_pFEInput->Reset();
  FESceneManager::CreateInstance();
  // The same view whose matrices SetViewMatrices sets; the two must agree for the scenes to be
  // drawn with that projection.
  FESceneManager::s_pInstance->m_uDefaultRenderView = GLV_Anark;
  glViewSetSortMode(GLV_Anark, GLVSort_Reverse);

  Config::Global().Set("enable_pad_monkey", false);
  cPadManager::m_Transitions = true;
  if (!PADLoadScriptText(padScript, "test stack")) {
    *error = "the pad script is refused";
    return false;
  }
  InitPads();
  // Set only after the last failure exit, so a first Start that returns false leaves it false.
  m_bStarted = true;
  return true;
}

// Takes things down roughly in reverse of Start: scenes go first, while the textures, strings and
// fonts they were built over still exist. The null checks cover a Start that returned before
// creating those parts.
void TestStack::Stop() {
  FESceneManager* manager = FESceneManager::s_pInstance;
  if (manager != nullptr) {
    PopAllScenes(*manager);
    if (g_pFEInput != nullptr) g_pFEInput->Reset();
    FESceneManager::DestroyInstance();
  }
  if (FEResourceManager::s_pInstance != nullptr) FEResourceManager::s_pInstance->UnloadPermanentResourceBundle();
  FEResourceManager::DestroyInstance();
  if (g_pLocalization != nullptr) g_pLocalization->Free();
  FontManager::DestroyInstance();
  // Comes after the font and resource managers are destroyed, because the mark was taken before
  // either was created and releasing it gives up the memory behind both.
  glResourceRelease(m_GraphicsMark);
  PADClearScript();
  m_bStarted = false;
}

// The result is null when the push is refused. Otherwise the scene is only queued, and its m_pMenu
// stays null until SceneCreated has run.
TestMenuScene* TestStack::PushMenu() {
  auto* menu = new TestMenuScene();
  if (FESceneManager::s_pInstance->QueueScenePush(menu, TEST_MENU_PACKAGE)) return menu;
  delete menu;
  return nullptr;
}

// The order matters: pads are sampled first so that scenes react to this frame's buttons, file
// completions are serviced before the resource manager looks at its loads, and drawing follows the
// update so it shows the new state.
void TestStack::Frame(float dt) {
  PadFrame(dt);
  tzServiceFileSystem();
  FEResourceManager::s_pInstance->Update(dt);
  FESceneManager::s_pInstance->Update(dt);
  FESceneManager::s_pInstance->RenderActiveScenes();
}

void TestStack::SetViewMatrices() {
  tzMatrix4 projection;
  glMatrixOrthographicCentered(projection, kOrthoWidth, kOrthoHeight, kOrthoNear, kOrthoFar);
  tzMatrix4 identity;
  identity.SetIdentity();
  // Matrices are allocated anew at each call and handed to the view by handle, so call this within
  // every frame that draws rather than once at the start.
  const u32 p = glAllocMatrix();
  glSetMatrix(p, projection);
  glViewSetProjectionMatrix(GLV_Anark, p);
  const u32 v = glAllocMatrix();
  glSetMatrix(v, identity);
  glViewSetViewMatrix(GLV_Anark, v);
}

// Finds the scene by the lower-case hash of its package path. The cast is unchecked and holds only
// while that package is pushed with a TestMenuScene, as PushMenu does.
TestMenuScene* TestStack::Menu() {
  return static_cast<TestMenuScene*>(FESceneManager::s_pInstance->GetSceneHandler(tzStringLowerHash(TEST_MENU_PACKAGE)));
}

// The same lookup for the panel, relying on PushPanel pairing this package with a TestPanelScene.
TestPanelScene* TestStack::Panel() {
  return static_cast<TestPanelScene*>(FESceneManager::s_pInstance->GetSceneHandler(tzStringLowerHash(TEST_PANEL_PACKAGE)));
}

}  // namespace fetestscenes
