// The collision pass of a running stage (enemies, ground, deadly rectangles, items and trigger
// lines), the pick-ups with their smoke, and the landing test behind a jump request.
//
// Boxes: B is the player's bounding box moved into the section's space; B60 is B shrunk to 60 %
// of its width and height about its centre, Bn to 60 % of its width only; both have their corner
// rounded down to whole units. Two rectangles overlap when they share a point: touching counts.
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/SpriteFrameCache.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "actors/GameEnemy.h"
#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "services/SoundManager.h"
#include "stage/GameMapLayer.h"
#include "ui/AnimateCreator.h"

namespace {

using engine::Rect;
using engine::Vec2;

// The ground correction leaves the player this deep in a block, so a steady run keeps landing.
constexpr float REST_DEPTH = 3.0f;
constexpr float JET_SCROLL_RATE = 0.7f;
constexpr const char* SE_TUNNEL = "SE_Tunnel.mp3";
constexpr const char* SE_ITEM = "SE_Item.mp3";

bool overlaps(const Rect& a, const Rect& b) {
    return a.getMinX() <= b.getMaxX() && b.getMinX() <= a.getMaxX() && a.getMinY() <= b.getMaxY() &&
           b.getMinY() <= a.getMaxY();
}

Rect shrunk(const Rect& box, float widthRate, float heightRate) {
    const float w = box.size.width * widthRate;
    const float h = box.size.height * heightRate;
    const float x = box.getMinX() + (box.size.width - w) * 0.5f;
    const float y = box.getMinY() + (box.size.height - h) * 0.5f;
    return Rect(std::floor(x), std::floor(y), w, h);
}

struct PlayerBoxes {
    Rect b;    // the whole box
    Rect b60;  // 60 % each way
    Rect bn;   // 60 % of the width, full height
};

// An enemy's hit box: half its width, and half its height, or for a fire line its height less
// one width (half a width spared at each end); centred on its box.
Rect enemyHitBox(const GameEnemy* enemy, const Rect& box) {
    const float w = box.size.width;
    const float h = box.size.height;
    engine::Size size(w * 0.5f, h * 0.5f);
    // A fire line wider than tall would get a negative height; it keeps the plain box instead.
    if (enemy->getEnemyType() == GameEnemy::TYPE_SIZED_BY_OBJECT && h >= w) size = engine::Size(w * 0.5f, h - w);
    if (size.width == 0.0f && size.height == 0.0f) size = engine::Size(w * 0.5f, h * 0.5f);
    return Rect(box.getMidX() - size.width * 0.5f, box.getMidY() - size.height * 0.5f, size.width, size.height);
}

void playSound(const char* file) { SoundManager::getInstance()->playSound(file); }

}  // namespace

std::vector<engine::TMXTiledMap*> GameMapLayer::sectionsInPlay(const engine::Rect& box) const {
    std::vector<engine::TMXTiledMap*> sections;
    for (int tag : {getStagePre(), getStageCurrent()}) {
        if (tag < 1) continue;
        engine::TMXTiledMap* section = sectionWithTag(tag);
        if (section && overlaps(section->getBoundingBox(), box)) sections.push_back(section);
    }
    return sections;
}

namespace {

// B, B60 and Bn of the player for one section.
PlayerBoxes boxesIn(const engine::Node* layer, const engine::Node* section, const Rect& playerBox) {
    PlayerBoxes boxes;
    boxes.b = Rect(section->convertToNodeSpace(layer->convertToWorldSpace(playerBox.origin)), playerBox.size);
    boxes.b60 = shrunk(boxes.b, GamePlayer::COLLISION_RATE_W, GamePlayer::COLLISION_RATE_W);
    boxes.bn = shrunk(boxes.b, GamePlayer::COLLISION_RATE_W, 1.0f);
    return boxes;
}

}  // namespace

// --- the pass --------------------------------------------------------------------------------

void GameMapLayer::updateForCollision(float) {
    GamePlayer* player = getPlayer();
    if (collisionWithEnemy(player) == Dead) {
        gameEnd(false);
        return;
    }
    const HitTest result = collision(player);
    if (result == NoHit && player &&
        (player->getStatus() == GamePlayer::Run || player->getStatus() == GamePlayer::Fall)) {
        player->setStatus(GamePlayer::Fall);
    }
    if (result == Dead || result == Wall) gameEnd(false);
}

GameMapLayer::HitTest GameMapLayer::collisionWithEnemy(GamePlayer* player) {
    if (!player) return NoHit;
    const Rect playerBox = player->getBoundingBox();
    for (engine::TMXTiledMap* section : sectionsInPlay(playerBox)) {
        const PlayerBoxes boxes = boxesIn(this, section, playerBox);
        engine::Node* batch = sectionObjectNamed(section, "BatchNodeForEnemy");
        if (!batch) continue;
        // Enemies live in the batch node, whose space is mapped into the section's here.
        const engine::AffineTransform toSection = batch->getNodeToParentTransform();
        // Nothing here changes the children, so they are walked in place.
        for (engine::Node* child : batch->getChildren()) {
            if (std::string_view(child->getName()) != "enemy") continue;
            auto* enemy = dynamic_cast<GameEnemy*>(child);
            if (!enemy) continue;
            const Rect box = engine::transformRect(enemy->getBoundingBox(), toSection);
            if (!overlaps(enemyHitBox(enemy, box), boxes.b60)) continue;
            enemy->setName("collisioned");
            return Dead;
        }
    }
    return NoHit;
}

namespace {

bool isPickUp(std::string_view name) {
    return name == "item_kick_line_on" || name == "item_kick_line_off" || name == "item_jet_line_on" ||
           name == "item_jet_line_off" || name == "item_doubleJump";
}

// Whether the feet crossed the top of G, under the narrow box, since the previous pass left them
// `drop` higher: a landing however far the player fell in between, so no falling speed carries
// it through the ground. Feet that were more than the resting depth inside G were not above it.
bool crossedTopFromAbove(const PlayerBoxes& boxes, const Rect& G, float drop, float restDepth) {
    const Rect& B = boxes.b;
    return drop > 0.0f && B.getMinY() < G.getMaxY() && B.getMinY() + drop >= G.getMaxY() - restDepth &&
           boxes.bn.getMinX() <= G.getMaxX() && G.getMinX() <= boxes.bn.getMaxX();
}

}  // namespace

GameMapLayer::HitTest GameMapLayer::collision(GamePlayer* player) {
    if (!player) return NoHit;
    HitTest result = NoHit;
    // How far the feet went down since the last pass (nothing known before the first one).
    const float drop = hasLastPlayerBottom ? lastPlayerBottom - player->getBoundingBox().getMinY() : 0.0f;
    for (engine::TMXTiledMap* section : sectionsInPlay(player->getBoundingBox())) {
        // Each section sees the box as the section before it left it: ground on both sides of
        // a junction lifts the player once, not once per section.
        const PlayerBoxes boxes = boxesIn(this, section, player->getBoundingBox());
        const Rect& B = boxes.b;
        Vec2 offset;
        // A pick-up is taken once the ground of this section has been examined, so the frame
        // of a pick-up still lands the player, and a landing cannot undo what it hands out.
        // Nothing in the walk changes the children, so they are walked in place.
        engine::RefPtr<engine::Node> pickUp;
        for (engine::Node* child : section->getChildren()) {
            if (child->getParent() != section || isTileLayer(child)) continue;
            const std::string_view name = child->getName();
            // The goal sprite and the two ability pictures are never touched.
            if (name.empty() || name == "god" || name == "item_kick" || name == "item_jet") continue;
            // After a pick-up only the ground is examined.
            if (pickUp && name != "collision") continue;
            const Rect G = child->getBoundingBox();
            const bool fromAbove = name == "collision" && crossedTopFromAbove(boxes, G, drop, REST_DEPTH);
            Rect contact = G;
            // The double-jump item is reached through the lower half of its box.
            if (name == "item_doubleJump") contact.size.height *= 0.5f;
            if (!overlaps(contact, B) && !fromAbove) continue;

            if (name == "collision" && (overlaps(boxes.bn, G) || fromAbove)) {
                bool wallTest = true;
                if (B.getMaxY() > G.getMaxY() || fromAbove) {
                    if (B.getMinY() < G.getMaxY()) {
                        // In the block from above: push up to the resting depth, never down.
                        offset.y = std::max(offset.y, G.getMaxY() - B.getMinY() - REST_DEPTH);
                        result = Land;
                        wallTest = false;
                    }
                } else if (B.getMinY() < G.getMinY() && player->getStatus() == GamePlayer::Jump) {
                    // Feet below the block in a jump: falling passes it, rising bumps the head.
                    if (player->getJumpAccel() < 0.0f) {
                        result = FallBelow;
                        wallTest = false;
                    } else if (boxes.b60.getMinY() < G.getMinY()) {
                        offset.y = G.getMinY() - boxes.b60.getMaxY();
                        result = HeadBump;
                        wallTest = false;
                    }
                }
                if (wallTest && B.getMidX() < G.getMinX() && B.getMaxX() > G.getMinX() && overlaps(G, boxes.b60))
                    return Wall;
                continue;
            }
            if (!overlaps(boxes.b60, G)) continue;
            if (name == "ng") {
                child->setName("collisioned");
                return Dead;
            }
            if (isPickUp(name)) pickUp = child;  // the only pick-up of this section this frame
        }
        if (result != NoHit && offset != Vec2()) {
            player->setPositionY(player->getPositionY() + offset.y);
            if (player->getStatus() == GamePlayer::Fall || player->getStatus() == GamePlayer::Jump)
                player->setStatus(GamePlayer::Run);
            // Landing ends a jet glide's fall as it ends a fall on foot.
            if (offset.y > 0.0f) player->stopJetFall();
        }
        if (pickUp) {
            // Held by pickUp: the pick-up's events may drop it from the section; it renames it.
            const std::string name = pickUp->getName();
            result = takeItem(section, pickUp.get(), name, player);
        }
    }
    lastPlayerBottom = player->getBoundingBox().getMinY();
    hasLastPlayerBottom = true;
    return result;
}

// --- pick-ups --------------------------------------------------------------------------------

GameMapLayer::HitTest GameMapLayer::takeItem(engine::TMXTiledMap* section, engine::Node* item, const std::string& name,
                                             GamePlayer* player) {
    using namespace engine;
    HitTest result = NoHit;
    const char* abilityPicture = nullptr;
    if (name == "item_kick_line_on") {
        result = KickLineOn;
        GameEvents::dispatchInt(GameEvents::HELP_KICK, 2);
        abilityPicture = "item_kick";
    } else if (name == "item_kick_line_off") {
        result = KickLineOff;
    } else if (name == "item_jet_line_on") {
        result = JetLineOn;
        GameEvents::dispatchInt(GameEvents::HELP_JET, 3);
        scrollSpeed = SCROLL_SPEED * JET_SCROLL_RATE;
        abilityPicture = "item_jet";
    } else if (name == "item_jet_line_off") {
        result = JetLineOff;
        scrollSpeed = SCROLL_SPEED;
    } else {
        result = DoubleJumpItem;
        player->setStatus(GamePlayer::DoubleJump);
    }
    item->setName("got_item");
    if (result == KickLineOff || result == JetLineOff) playSound(SE_TUNNEL);

    if (result == DoubleJumpItem) {
        // The item shows its taken frames once and stays on the last one.
        Animate* taken = AnimateCreator::createAnimate("main_jump_%d.png", 1, 2, 0.1f);
        if (!taken) return result;
        flagWaitScroll = false;
        item->runAction(taken);
        return result;
    }

    Node* picture = abilityPicture ? sectionObjectNamed(section, abilityPicture) : nullptr;
    if (picture && !dynamic_cast<Sprite*>(picture)) picture = nullptr;
    flagWaitScroll = false;
    if (addSmoke(result)) {
        flagWaitScroll = true;
        player->setStatus(GamePlayer::Stay);
    }
    if (picture) {
        // The ability picture flies up and away.
        playSound(SE_ITEM);
        picture->runAction(Sequence::create({
            EaseIn::create(MoveBy::create(0.1f, Vec2(0.0f, 50.0f)), 0.3f),
            ScaleBy::create(0.2f, 1.2f),
            Spawn::create(
                {ScaleBy::create(0.2f, 0.8f), Sequence::create({DelayTime::create(0.1f), FadeOut::create(0.1f)})}),
            RemoveSelf::create(),
        }));
    }
    return result;
}

bool GameMapLayer::addSmoke(HitTest hit) {
    using namespace engine;
    SpriteFrame* first = SpriteFrameCache::getInstance()->getSpriteFrameByName("main_effect_smoke_1.png");
    Sprite* smoke = first ? Sprite::createWithSpriteFrame(first) : nullptr;
    if (!smoke) return false;
    if (GamePlayer* player = getPlayer()) smoke->setPosition(player->getPosition());
    Animate* puff =
        AnimateCreator::createAnimate(AnimateCreator::frameNames("main_effect_smoke_%d.png", {2, 3, 2, 3, 2}), 0.1f);
    if (!puff) return false;
    // The ability is handed out when the puff is over, and the stage moves on.
    CallFunc* giveAbility = CallFunc::create([this, hit]() {
        flagWaitScroll = false;
        GamePlayer* player = getPlayer();
        if (!player) return;
        if (hit == KickLineOn)
            player->setStatus(GamePlayer::Kick);
        else if (hit == JetLineOn)
            player->setStatus(GamePlayer::Jet);
        else
            player->setStatus(GamePlayer::Jump);
    });
    Sequence* sequence = Sequence::create(
        {puff, giveAbility, Spawn::create({FadeOut::create(0.2f), ScaleBy::create(0.2f, 0.7f)}), RemoveSelf::create()});
    if (!sequence) return false;
    addChild(smoke, ZEffect);
    smoke->runAction(sequence);
    return true;
}

// --- jump requests ---------------------------------------------------------------------------

void GameMapLayer::onJumpJudge() {
    GamePlayer* player = getPlayer();
    if (!player || landingTest(player) != Land) return;
    // A jump in progress is restarted from Stay.
    if (player->getStatus() == GamePlayer::Jump) player->setStatus(GamePlayer::Stay);
    player->setStatus(GamePlayer::Jump);
}

GameMapLayer::HitTest GameMapLayer::landingTest(GamePlayer* player) {
    if (!player) return NoHit;
    const GamePlayer::Status status = player->getStatus();
    if ((status == GamePlayer::Jump || status == GamePlayer::DoubleJump) && player->getJumpAccel() > 0.0f) return NoHit;
    // The foot box: the left 60 % of the player, from 15 % of its height below the feet to 40 %
    // above them.
    const Rect p = player->getBoundingBox();
    const Rect foot(p.getMinX(), p.getMinY() - 0.15f * p.size.height, 0.6f * p.size.width, 0.55f * p.size.height);
    for (engine::TMXTiledMap* section : sectionsInPlay(foot)) {
        const Rect footInSection(section->convertToNodeSpace(convertToWorldSpace(foot.origin)), foot.size);
        for (const engine::Node* child : section->getChildren()) {
            if (std::string_view(child->getName()) != "collision" || isTileLayer(child)) continue;
            const Rect block = child->getBoundingBox();
            if (overlaps(block, footInSection) && footInSection.getMaxY() > block.getMaxY()) return Land;
        }
    }
    return NoHit;
}
