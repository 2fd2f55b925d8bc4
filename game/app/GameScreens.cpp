#include "app/GameScreens.h"

#include <engine/SpriteFrameCache.h>
#include <engine/TextureCache.h>

#include "navigation/Navigation.h"
#include "play/GameScene.h"
#include "screens/ClearLayer.h"
#include "screens/SelectStageLayer.h"
#include "screens/TitleLayer.h"

void registerGameScreens() {
    Navigation::Screens screens;
    screens.title = []() { return TitleLayer::scene(); };
    screens.stageSelect = []() { return SelectStageLayer::scene(); };
    screens.practice = [](int stage, int section) -> engine::Scene* {
        return GameScene::sceneForPractice(stage, section);
    };
    screens.play = [](GameMode mode, int stage) -> engine::Scene* { return GameScene::sceneWithGameMode(mode, stage); };
    screens.result = [](GameMode mode, int64_t score, int stage, bool isClear) {
        return ClearLayer::sceneWithResult(mode, score, stage, isClear);
    };
    // Its sheet is decoded on a worker during the delay before it, so showing it does not stall.
    // The launch sheets that the ended run no longer shows (the help pictures) give up their
    // pixels first, so the result sheet does not come on top of them; they are read back when
    // the result screen is left.
    screens.preloadResult = []() {
        engine::SpriteFrameCache::getInstance()->unloadUnusedSheetPixels();
        engine::TextureCache::getInstance()->preloadImage(ClearLayer::SHEET_TEXTURE);
    };
    Navigation::registerScreens(std::move(screens));
}
