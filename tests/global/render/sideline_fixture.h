// What the side-line explosion and fence cases share: a side-line object of a
// test kind standing where the case puts it, with fragment drawables of a
// known box, and effect groups by hand that the fence and the explosions play.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "global/src/gamerender/sidelineexplodable.h"
#include "global/src/render/drawableobject.h"
#include "global/src/world/world.h"

namespace sidelinetest {

// A fragment drawable without a model: a box of the given size.
class BoxDrawable : public DrawableObject {
public:
  explicit BoxDrawable(const tzVector3& size) : m_Size(size) {}
  void Draw() override {}
  void GetAABBDimensions(AABBDimensions& out) const override {
    out.mMin = tzVector3{-0.5f * m_Size.x, -0.5f * m_Size.y, -0.5f * m_Size.z};
    out.mMax = tzVector3{0.5f * m_Size.x, 0.5f * m_Size.y, 0.5f * m_Size.z};
    out.mDim = m_Size;
  }
  tzVector3 m_Size;
};

// The fragment model hashes of object n: 0x5100 + 64 n + i.
inline u32 FragmentHash(int object, int i) { return 0x5100u + 64u * static_cast<u32>(object) + static_cast<u32>(i); }

// A side-line object of the test kind: `fragments` fragment models (the first
// `stationary` of them stay), each placed at the object, raised by 0.5.
class TestExplodable : public SidelineExplodable {
public:
  TestExplodable(int number, const tzVector3& at, int fragments, int stationary) {
    m_Matrix.SetIdentity();
    m_Matrix.SetTranslation(at);
    m_Data.mNumFragmentModels = fragments;
    m_Data.mNumStationaryFragments = stationary;
    m_Data.mUnexplodedModel = 0x5000u + static_cast<u32>(number);
    for (int i = 0; i < fragments && i < EXPLODABLE_MAX_FRAGMENT_MODELS; ++i) {
      m_Data.mFragmentModelList[i] = FragmentHash(number, i);
      m_Data.mInitialTransforms[i].SetIdentity();
      m_Data.mInitialTransforms[i].SetTranslation(tzVector3{0.0f, 0.0f, 0.5f});
    }
    Initialize(fragments);
  }
  const ExplodableCategoryData* GetCategoryData() const override { return &m_Data; }
  void SetUnexplodedModelVisibility(bool visible) override { m_Shown.push_back(visible); }
  const tzMatrix4& GetWorldMatrix() const override { return m_Matrix; }

  ExplodableCategoryData m_Data;
  tzMatrix4 m_Matrix;
  std::vector<bool> m_Shown;
};

// Adds the drawables of object n's fragments to the world (owned by it).
inline void AddFragmentDrawables(World& world, int object, int fragments, const tzVector3& size) {
  for (int i = 0; i < fragments; ++i) {
    BoxDrawable* d = new BoxDrawable(size);
    d->m_uHashID = FragmentHash(object, i);
    world.AddDrawableObject(d->m_uHashID, d);
  }
}

// Effect groups of these names, each one system of one particle that emits
// for `life` seconds, for the lifetime of the record.
class HandEffects {
public:
  HandEffects(std::initializer_list<const char*> names, f32 life) {
    fxParticleStartup(256);
    EmissionManager::Startup(GLV_Particles);
    const std::string templates = "begin sideline_test_glow\nnumber 1 0\nparticlelife 0.05 0\nfountainlife " +
                                  std::to_string(life) + "\nend\n";
    fxLoadTemplateBundle(Copy(templates), u32(templates.size()), "templates");
    std::string scripts;
    for (const char* g : names) scripts += std::string("begin ") + g + "\nplay sideline_test_glow at emitter\nend\n";
    fxLoadGroupBundle(Copy(scripts), u32(scripts.size()), "scripts.fx");
  }
  ~HandEffects() {
    EmissionManager::Shutdown();
    fxUnloadGroups();
    fxUnloadTemplates();
    fxParticleShutdown();
  }
  HandEffects(const HandEffects&) = delete;
  HandEffects& operator=(const HandEffects&) = delete;

  // The live effects of the group.
  static int Playing(const char* group) {
    const EffectsGroup* g = fxGetGroup(group);
    int n = 0;
    efList<EmissionController>& all = EmissionManager::GetContainer();
    for (const EmissionController* c = all.Head(); c != nullptr; c = efList<EmissionController>::Next(c))
      n += c->m_pGroup == g ? 1 : 0;
    return n;
  }

private:
  static void* Copy(const std::string& text) {
    void* block = tzMalloc(u32(text.size()));
    std::memcpy(block, text.data(), text.size());
    return block;
  }
};

}  // namespace sidelinetest
