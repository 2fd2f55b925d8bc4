// The action-info string of a scripted enemy ("duration s delay s dx , dy [, step]"): parsed
// for every action type, then the motion it describes built from engine actions and run for a
// second of frames on a running scene, with the Rolling circle's control points.
#include <engine/Director.h>
#include <engine/Node.h>
#include <engine/Ref.h>
#include <engine/Scene.h>
#include <engine/SpriteFrame.h>
#include <engine/SpriteFrameCache.h>
#include <engine/Texture2D.h>

#include "FuzzSupport.h"
#include "actors/GameEnemy.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const FRAME_NAME = "fuzz_enemy.png";
constexpr int FRAMES = 60;
constexpr float FRAME_DT = 1.0f / 60.0f;
engine::Scene* scene = nullptr;

void runScript(GameObject::ActionType type, const std::string& text) {
    // The stage's layout: a section holding an enemy layer holding the enemy. A MoveOnce enemy
    // sits straight on the scene instead, where it has no section to play its approach sound for.
    engine::Node* section = engine::Node::create();
    section->setContentSize(engine::Size(480, 320));
    engine::Node* layer = engine::Node::create();
    section->addChild(layer);
    scene->addChild(section);
    GameEnemy* enemy = GameEnemy::createGameEnemyWithName(FRAME_NAME);
    if (!enemy) __builtin_trap();
    enemy->setPosition(engine::Vec2(200, 160));
    (type == GameObject::MoveOnce ? static_cast<engine::Node*>(scene) : layer)->addChild(enemy);

    enemy->setActionFirstDelayTime(0.05f);
    enemy->setActionWait2DelayTime(0.1f);
    enemy->setActionEndDelayTime(0.1f);
    enemy->setActionType(type);
    enemy->setStringActionInfo(text);
    const bool kept = !text.empty() && enemy->getStringActionInfo() == text;
    if (kept) {
        if (!std::isfinite(enemy->getActionDuration()) || !std::isfinite(enemy->getActionDelayTime()) ||
            !std::isfinite(enemy->getActionPos().x) || !std::isfinite(enemy->getActionPos().y) ||
            enemy->getActionRollingInc() == 0)
            __builtin_trap();
        if (type == GameObject::Rolling && enemy->createRollingPointArray().size() > 360) __builtin_trap();
        enemy->doAction();
        for (int frame = 0; frame < FRAMES; ++frame) engine::Director::getInstance()->mainLoop(FRAME_DT);
    }
    enemy->removeFromParent();
    section->removeFromParent();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::setUpEngine();
    engine::Texture2D* texture = engine::Texture2D::createWithPixels(64, 64, nullptr, nullptr);
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(engine::SpriteFrame::createWithTexture(texture),
                                                            FRAME_NAME);
    scene = engine::Scene::create();
    scene->retain();
    engine::Director::getInstance()->runWithScene(scene);
    engine::Director::getInstance()->mainLoop(FRAME_DT);
    fuzzsupport::finishInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (GameObject::ActionType type :
         {GameObject::BackAndForth, GameObject::MoveOnce, GameObject::Rolling, GameObject::MoveLoop})
        runScript(type, text);
    fuzzsupport::finishInput();
    return 0;
}
