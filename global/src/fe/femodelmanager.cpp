// The front end's animated models.
#include "global/src/fe/femodelmanager.h"

#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/sanim.h"

// Owns the front end's loaded models and the inventory of their animations, and frees both when
// destroyed. While mTweak3dModels is set, Update lets a pad pick a model from a linked list, shift
// and turn it, and read its placement on screen.
FEAnimModelManager::FEAnimModelManager() = default;

FEAnimModelManager::~FEAnimModelManager() {
  for (FEBasic3dModel*& model : mLoadedModels) {
    delete model;
    model = nullptr;
  }
  while (!mAnimInventory.m_lItemList.IsEmpty()) delete mAnimInventory.m_lItemList.RemoveStart();
  while (!mAnimInventory.m_lMemList.IsEmpty()) tzFree(mAnimInventory.m_lMemList.RemoveStart());
  mAnimInventory.m_nItemCount = 0;
}

void FEAnimModelManager::Update(float dt) {
  if (!mTweak3dModels) return;
  cGlobalPad* pad = cPadManager::GetPad(FE_MODEL_TWEAK_PAD);
  // The button counts only while the hold input is pressed far enough. Stepping past the last
  // model gives null, which selects none; the next press starts again at the head of the list.
  if (pad != nullptr && pad->JustPressed(FE_MODEL_TWEAK_NEXT_BUTTON, true) &&
      pad->GetPressure(FE_MODEL_TWEAK_HOLD_INPUT, true) > FE_MODEL_TWEAK_HOLD_LEVEL) {
    mCurrentTweakModel = mCurrentTweakModel == nullptr ? mFEAnimModelTweakList : mCurrentTweakModel->next;
  }
  FEBasic3dModel* model = mCurrentTweakModel;
  if (model == nullptr) return;
  if (pad != nullptr) {
    model->mPosition.x -= FE_MODEL_TWEAK_MOVE_RATE * pad->AnalogLeftX();
    model->mPosition.z += FE_MODEL_TWEAK_MOVE_RATE * pad->AnalogLeftY();
    model->mPosition.y += FE_MODEL_TWEAK_MOVE_RATE * pad->AnalogRightY();
    model->mRotation.z -= pad->GetPressure(FE_MODEL_TWEAK_ROTATE_DOWN_INPUT, true);
    model->mRotation.z += pad->GetPressure(FE_MODEL_TWEAK_ROTATE_UP_INPUT, true);
  }
  glFontBegin(/*shadow=*/true);
  glFontPrintf(GLV_Debug, 0.0f, 0.0f, "pos: %3.2f, %3.2f, %3.2f -- rot-z: %3.2f", model->mPosition.x,
               model->mPosition.y, model->mPosition.z, model->mRotation.z);
  glFontEnd();
}
