// The per-frame step of a running stage: scrolling, chaining and retiring sections, pruning,
// the best-score marker, progress, and the end of the run.
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/SpriteBatchNode.h>
#include <engine/SpriteFrameCache.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "actors/GameEnemy.h"
#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "services/PrivateUserDefault.h"
#include "services/SoundManager.h"
#include "stage/GameMapLayer.h"

namespace {

constexpr int GOAL_PROGRESS = 10000;
constexpr float GOAL_RUN_SPEED = 2.0f;
constexpr float BEST_LINE_BELOW_TOP = 100.0f;
constexpr float BEST_HEAD_ABOVE_FOOT = 22.5f;
constexpr float RETIRE_DELAY = 1.0f;

engine::Sprite* createSprite(const char* frameName) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}

// Whole hundredths of a percent, dropping the fraction; kept inside the int range whatever the
// geometry.
int progressOf(float total, float remaining) {
    if (!(total > 0.0f)) return 0;
    const double progress = static_cast<double>((total - remaining) / total * 100.0f * 100.0f);
    if (!std::isfinite(progress)) return 0;
    return static_cast<int>(std::clamp(progress, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

}  // namespace

// --- the best-score marker -------------------------------------------------------------------

void GameMapLayer::addBestScoreMarker() {
    using namespace engine;
    const int64_t best = PrivateUserDefault::getNormalStageBestScore(stageNumber, 1);
    // No record yet, or the stage is already cleared: nothing to aim for.
    if (best < 1 || best > 9999) return;
    const float total = std::fabs(goalPos.x - startPos.x);
    const float x = static_cast<float>(best) / 10000.0f * total + getStartPos().x;
    const float y = TILEDMAP_VISIBLE_HEIGHT * firstTileHeight() - BEST_LINE_BELOW_TOP;

    if (Sprite* line = createSprite("main_check_point.png")) {
        line->setAnchorPoint(Vec2(0.5f, 1.0f));
        line->setPosition(x, y);
        line->setOpacity(64);
        line->setName("bestScoreLine");
        addChild(line, ZBestLine);
    }
    if (Sprite* foot = createSprite("main_bast_1.png")) {
        foot->setAnchorPoint(Vec2(0.5f, 0.0f));
        foot->setPosition(x, y);
        addChild(foot, ZBestLine);
    }
    if (Sprite* head = createSprite("main_bast_2.png")) {
        head->setAnchorPoint(Vec2(0.5f, 0.5f));
        head->setPosition(x, y + BEST_HEAD_ABOVE_FOOT);
        addChild(head, ZBestLine);
        Sequence* pulse = Sequence::create({
            Spawn::create({EaseOut::create(ScaleTo::create(0.15f, 0.8f), 0.3f), FadeOut::create(0.15f)}),
            Spawn::create({EaseIn::create(ScaleTo::create(0.3f, 1.2f), 0.3f), FadeIn::create(0.15f)}),
            EaseInOut::create(ScaleTo::create(0.3f, 1.0f), 0.3f),
        });
        if (pulse) head->runAction(RepeatForever::create(pulse));
    }
}

// --- listeners -------------------------------------------------------------------------------

void GameMapLayer::onGameStart() {
    scheduleUpdate();
    if (GamePlayer* player = getPlayer()) {
        player->setRunSpeed(1.0f);
        player->setStatus(GamePlayer::Run);
    }
}

void GameMapLayer::startSectionEnemies(engine::TMXTiledMap* section) {
    if (!section) return;
    engine::Node* batch = sectionObjectNamed(section, "BatchNodeForEnemy");
    if (!batch) return;
    for (engine::Node* child : std::vector<engine::Node*>(batch->getChildren())) {
        if (child->getName() != "enemy") continue;
        auto* enemy = dynamic_cast<GameEnemy*>(child);
        if (enemy && !enemy->getStringActionInfo().empty()) enemy->doAction();
    }
}

// --- the per-frame step ----------------------------------------------------------------------

void GameMapLayer::update(float dt) {
    // Frozen while a pick-up effect plays.
    if (flagWaitScroll) return;
    updateForStageScroll(dt);
    updateForCollision(dt);
    // A step that ended the run sent its progress with the end.
    if (runEnded) return;
    reportProgress();
}

void GameMapLayer::reportProgress() {
    if (getFlagGoal()) return;
    GamePlayer* player = getPlayer();
    if (!player) return;

    const float px = player->getPositionX();
    const float remaining = std::fabs(goalPos.x - px);
    const float total = std::fabs(goalPos.x - startPos.x);
    int progress = 0;
    if (getGoalPos().x <= px) {
        flagGoal = true;
        player->setRunSpeed(GOAL_RUN_SPEED);
        SoundManager::getInstance()->playSound("Jingle_HighScore.mp3");
        progress = GOAL_PROGRESS;
    } else {
        progress = progressOf(total, remaining);
    }
    GameEvents::dispatchInt(GameEvents::SCORE, progress);
}

void GameMapLayer::updateForStageScroll(float dt) {
    using namespace engine;
    const float step = GamePlayer::clampStep(dt);
    GamePlayer* player = getPlayer();
    const float s = getScale();
    // The view (the course window) in stage-layer space, taken before anything moves this frame.
    const Size& window = getCourseWindow();
    const Rect view(convertToNodeSpace(Vec2()), Size(window.width / s, window.height / s));
    const float W = window.width;

    float delta = -(step * getScrollSpeed());
    if (getFlagGoal()) delta *= player ? player->getRunSpeed() : 1.0f;

    if (getFlagStageScroll()) {
        setPositionX(getPositionX() + delta * s);
        // The view stops at the goal.
        if (view.getMidX() >= getGoalPos().x) flagStageScroll = false;
    }

    if (player) {
        // The player advances exactly as far as the course scrolled, so it keeps its place on
        // the screen; once the scroll has stopped it runs across.
        player->setPositionX(player->getPositionX() - delta);
        const Rect box = player->getBoundingBox();
        const Vec2 left = convertToWorldSpace(box.origin);
        if (left.x > W) {
            player->stopAllActions();
            gameEnd(true);
            return;
        }
    }

    if (!getFlagBest() && player) {
        auto* line = dynamic_cast<Sprite*>(getChildByName("bestScoreLine"));
        if (line && line->getPositionX() <= player->getPositionX()) {
            flagBest = true;
            SoundManager::getInstance()->playSound("SE_Bestscore.mp3");
        }
    }

    // Without the section in front, chaining and pruning wait for a later frame.
    if (TMXTiledMap* pre = sectionWithTag(getStagePre())) {
        chainSections(pre, W);
        pruneSections(W);
    }

    if (player && player->getStatus() != GamePlayer::Die) {
        const float centre = player->getBoundingBox().getMidY();
        if (centre > view.getMaxY() || centre < view.getMinY()) gameEnd(false);
    }
}

void GameMapLayer::chainSections(engine::TMXTiledMap* pre, float W) {
    using namespace engine;
    const float s = getScale();
    const Rect box = pre->getBoundingBox();
    const Vec2 corner = convertToWorldSpace(box.origin);
    const float width = box.size.width * s;
    const float right = corner.x + width;
    const float bottom = corner.y;
    if (getStageCurrent() == -1) {
        if (right <= W + W * (s - 0.7f)) {
            const int next = TILEDMAP_COUNT >= 2 ? (getStagePre() % TILEDMAP_COUNT) + 1 : 1;
            // A position beyond the loaded sections attaches nothing; so does a section
            // that is still on the layer waiting for its removal.
            TMXTiledMap* following = getTiledMapAt(next);
            if (following && !following->getParent()) {
                following->setPosition(convertToNodeSpace(Vec2(right, bottom)));
                addChild(following, next, next);
                stageCurrent = next;
                startSectionEnemies(following);
            }
        }
    } else if (right <= -0.05f * width) {
        pre->runAction(Sequence::create({DelayTime::create(RETIRE_DELAY), CallFunc::create([this, pre]() {
                                             pre->removeFromParentAndCleanup(true);
                                             stageOld = -1;
                                         })}));
        stageOld = stagePre;
        stagePre = stageCurrent;
        stageCurrent = -1;
    }
}

void GameMapLayer::pruneSections(float W) {
    using namespace engine;
    const int prunedSlots[] = {getStageCurrent(), getStagePre(), getStageOld()};
    for (int tag : prunedSlots) {
        if (tag < 0) continue;
        TMXTiledMap* section = sectionWithTag(tag);
        if (!section) continue;
        if (convertToWorldSpace(section->getPosition()).x >= -W) continue;
        const float factor = enemyPruningFactor();
        // Removing children moves neither the section nor its batch node: their world transforms
        // hold for the whole walk.
        const AffineTransform sectionToWorld = section->getNodeToWorldTransform();
        for (const RefPtr<Node>& child :
             std::vector<RefPtr<Node>>(section->getChildren().begin(), section->getChildren().end())) {
            if (child->getParent() != section) continue;
            // Tile layers are the engine's drawing of the map, not objects of it: each is as wide
            // as its section and draws only the tiles in view, and pruning it by the rule below
            // would take the ground away while most of the section is still on the screen.
            if (isTileLayer(child.get())) continue;
            // A right edge here is the box's left edge in world units plus its width unscaled, so
            // at a stage scale above 1 a wide child goes while a quarter of its width or more may
            // still lie right of that edge: maps lay their ground in blocks for this reason.
            if (std::string_view(child->getName()) != "BatchNodeForEnemy") {
                const Rect box = child->getBoundingBox();
                if (sectionToWorld.apply(box.origin).x + box.size.width < -0.1f * W)
                    section->removeChild(child.get(), true);
                continue;
            }
            Node* batch = child.get();
            const AffineTransform batchToWorld = batch->getNodeToWorldTransform();
            for (const RefPtr<Node>& enemy :
                 std::vector<RefPtr<Node>>(batch->getChildren().begin(), batch->getChildren().end())) {
                if (std::string_view(enemy->getName()) != "enemy" || enemy->getParent() != batch) continue;
                const Rect box = enemy->getBoundingBox();
                if (batchToWorld.apply(box.origin).x + box.size.width < -(W * factor)) {
                    enemy->stopAllActions();
                    enemy->unscheduleAllCallbacks();
                    batch->removeChild(enemy.get(), true);
                }
            }
        }
    }
}

float GameMapLayer::enemyPruningFactor() const {
    switch (stageNumber) {
        case 1:
            return 0.25f;
        case 2:
            return 0.75f;
        case 3:
            return 0.5f;
        default:
            return 0.5f;  // stages beyond the three have no factor of their own yet
    }
}

void GameMapLayer::gameEnd(bool clear) {
    unscheduleUpdate();
    // The progress of the frame the run ends on goes out before the end, so the score the play
    // scene holds at "gameEnd" is the run's final one.
    if (!runEnded) {
        runEnded = true;
        reportProgress();
    }
    if (!clear) {
        if (GamePlayer* player = getPlayer()) player->setStatus(GamePlayer::Die);
    }
    GameEvents::dispatchBool(GameEvents::GAME_END, clear);
}
