// Every screen at every portrait shape from 3:4 to 9:21: its buttons, labels, logo and titles lie
// inside the part of the design area the frame shows and apart from each other, and the titles
// keep their proportions. Boxes are taken from the node tree in world space.
#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>
#include <engine/View.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppWorld.h"
#include "TestSupport.h"
#include "play/GameScene.h"
#include "play/PauseLayer.h"
#include "play/PracticeRun.h"
#include "screens/ClearLayer.h"
#include "screens/HelpLayer.h"
#include "screens/SelectStageLayer.h"
#include "screens/SettingsLayer.h"
#include "screens/TitleLayer.h"
#include "services/PlayRecords.h"
#include "services/PrivateUserDefault.h"
#include "ui/GameViewHelper.h"
#include "ui/MeterSprite.h"

using apptest::AppWorld;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// The name appears in failure messages and is matched against the `together` pairs. The node may
// be null: expectLaidOut then reports the element as missing.
struct Element {
    std::string name;
    const Node* node;
};

// Goes through the full node-to-world transform, so the scales and offsets of all ancestors count
// and nodes from different parents can be compared.
Rect worldBox(const Node* node) {
    return engine::transformRect(Rect(Vec2(), node->getContentSize()), node->getNodeToWorldTransform());
}

// The part of the design area the frame shows.
Rect shownArea() { return Rect(Vec2(), GameViewHelper::getShownVisibleSize()); }

// Passes a null parent on as null, so nested lookups such as a menu's item need no check at each
// level; the gap surfaces in expectLaidOut.
Node* child(const Node* parent, int tag) { return parent ? parent->getChildByTag(tag) : nullptr; }

// The first child of a menu: the item it holds.
Node* itemOf(const Node* menu) { return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr; }

// Looks at direct children only and compares frame pointers, so it finds a sprite that uses the
// cache's own frame object. A name the cache does not hold gives null, not the first sprite
// without a frame.
const engine::Sprite* spriteShowing(const Node* parent, const char* frameName) {
    const engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    for (const Node* node : parent->getChildren()) {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        if (sprite && frame && sprite->getSpriteFrame() == frame) return sprite;
    }
    return nullptr;
}

// What a node draws, for the overlap test: a picture is opaque where its pixels are, anything
// else (labels, the meter) over its whole box.
class Drawn {
public:
    explicit Drawn(const Node* node) {
        // The toggle is resolved first because its selected item may itself be a sprite item,
        // which the next step replaces with its normal image. An item without such an image is
        // kept as it is.
        if (auto* toggle = dynamic_cast<const engine::MenuItemToggle*>(node)) node = toggle->getSelectedItem();
        if (auto* item = dynamic_cast<const engine::MenuItemSprite*>(node)) {
            if (item->getNormalImage()) node = item->getNormalImage();
        }
        node_ = node;
        // Inverted once here, since opaqueAt is called for every sample point.
        toNode_ = node->getNodeToWorldTransform().inverse();
        auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        // For a node without a usable frame image_ stays null and opaqueAt treats the whole box as
        // drawn. A trimmed or rotated frame does not map straight onto the node's box, so it is
        // handled the same, stricter way.
        const engine::SpriteFrame* frame = sprite ? sprite->getSpriteFrame() : nullptr;
        // Only whole, upright frames are read pixel by pixel.
        if (!frame || frame->isRotated() || frame->getRectInPixels().size != frame->getOriginalSizeInPixels() ||
            !frame->getTexture())
            return;
        // The pointer stays valid while further images are decoded, because std::map does not move
        // its entries on insertion.
        image_ = &imageAt(frame->getTexture()->getPath());
        rect_ = frame->getRectInPixels();
        flipX_ = sprite->isFlippedX();
        flipY_ = sprite->isFlippedY();
    }

    // Takes a world point back into the node's own space and from there to a pixel of the texture.
    // Outside the box nothing is drawn; inside it, a missing or undecoded image counts as solid.
    bool opaqueAt(const Vec2& world) const {
        const Vec2 local = toNode_.apply(world);
        const Size size = node_->getContentSize();
        if (local.x < 0 || local.y < 0 || local.x >= size.width || local.y >= size.height) return false;
        if (!image_ || image_->pixels.empty()) return true;
        // Node space has y pointing up and image rows run down, hence the 1 - for v. In a 100x100
        // node, local (10, 90) gives u = 0.1 and v = 0.1; with a 200x200 frame at pixel (50, 0)
        // that is pixel (70, 20), or (230, 20) when flipped in x.
        float u = local.x / size.width, v = 1.0f - local.y / size.height;
        if (flipX_) u = 1.0f - u;
        if (flipY_) v = 1.0f - v;
        const int x = static_cast<int>(rect_.getMinX() + u * rect_.size.width);
        const int y = static_cast<int>(rect_.getMinY() + v * rect_.size.height);
        // At local y = 0, v is 1 and the row lies one past the frame, which is past the image when
        // the frame sits at its bottom edge.
        if (x < 0 || y < 0 || x >= image_->width || y >= image_->height) return false;
        // Four bytes per pixel with alpha last; any alpha above zero counts as drawn, so soft
        // edges and shadows do too.
        return image_->pixels[(static_cast<size_t>(y) * image_->width + x) * 4 + 3] > 0;
    }

private:
    // Each path is decoded once per process and shared by all screens and shapes. The entry is
    // made before the file is read, so a failed read is remembered as an image without pixels,
    // which opaqueAt takes as solid.
    static const engine::ImageRGBA& imageAt(const std::string& path) {
        static std::map<std::string, engine::ImageRGBA> decoded;
        auto found = decoded.find(path);
        if (found != decoded.end()) return found->second;
        engine::ImageRGBA& image = decoded[path];
        std::vector<uint8_t> bytes;
        std::string full = engine::FileUtils::getInstance()->fullPathForFilename(path, true);
        // A path the search does not find is tried as it stands.
        if (full.empty()) full = path;
        if (engine::FileUtils::readFileAtPath(full, bytes))
            engine::decodeImage(bytes.data(), bytes.size(), image, nullptr);
        return image;
    }

    const Node* node_ = nullptr;
    engine::AffineTransform toNode_;
    const engine::ImageRGBA* image_ = nullptr;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
};

// Whether two nodes draw on a common patch deeper than TOUCH each way, sampled every half point
// over their common box. Outlines that merely touch pass: on the reference screen the design's
// own layout lets the sound icon's rim meet the logo's letters over 2.4 points.
constexpr float TOUCH = 3.0f;

// Samples the common part of the two boxes and measures the extent of the points where both nodes
// draw. `where` is left alone when the boxes do not meet, and is written otherwise even if the
// result is false.
bool drawnOverlap(const Node* a, const Node* b, Rect* where) {
    const Rect boxA = worldBox(a), boxB = worldBox(b);
    const float x0 = std::max(boxA.getMinX(), boxB.getMinX()), x1 = std::min(boxA.getMaxX(), boxB.getMaxX());
    const float y0 = std::max(boxA.getMinY(), boxB.getMinY()), y1 = std::min(boxA.getMaxY(), boxB.getMaxY());
    if (x1 - x0 <= 0.01f || y1 - y0 <= 0.01f) return false;
    const Drawn drawnA(a), drawnB(b);
    // Starts inside out, minimum at the far edge and maximum at the near one, so the first hit
    // sets all four. Without a hit maxX stays below minX, and the final test returns false.
    float minX = x1, maxX = x0, minY = y1, maxY = y0;
    // Samples sit in the middle of half-point cells, a quarter point in from the edge, so points
    // exactly on a box's border are avoided.
    for (float y = y0 + 0.25f; y < y1; y += 0.5f) {
        for (float x = x0 + 0.25f; x < x1; x += 0.5f) {
            if (!drawnA.opaqueAt(Vec2(x, y)) || !drawnB.opaqueAt(Vec2(x, y))) continue;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    *where = Rect(minX, minY, maxX - minX, maxY - minY);
    // Each sample stands for half a point, so the span between outer samples is half a point
    // short. Hits from x = 10.25 to 12.75 span 2.5 and count as 3.0, which still passes; one more
    // at 13.25 makes 3.5 and fails if the height is as large. Only the smaller side counts, so a
    // long contact 2 points high passes.
    return maxX >= minX && std::min(maxX - minX, maxY - minY) + 0.5f > TOUCH;
}

std::string describe(const std::string& name, const Rect& r) {
    return name + " (" + std::to_string(r.getMinX()) + ", " + std::to_string(r.getMinY()) + ") - (" +
           std::to_string(r.getMaxX()) + ", " + std::to_string(r.getMaxY()) + ")";
}

// Each element present and visible, its box inside the shown area, and no two drawing on the
// same point. `together` names pairs meant to overlap, such as a badge on its button.
void expectLaidOut(const std::string& screen, const std::vector<Element>& elements,
                   const std::vector<std::pair<std::string, std::string>>& together = {}) {
    SCOPED_TRACE(screen);
    const Rect area = shownArea();
    // Less than a frame pixel does not show.
    const float SLACK = 1.0f / engine::Director::getInstance()->getOpenGLView()->getScale();
    for (const Element& e : elements) {
        // Being fatal, this leaves the helper at the first null node, so neither the box below nor
        // the pair loop dereferences one. The calling test itself goes on.
        ASSERT_NE(e.node, nullptr) << e.name << " is missing";
        EXPECT_TRUE(e.node->isVisible()) << e.name << " is hidden";
        const Rect box = worldBox(e.node);
        // A box without area would fit the screen and overlap nothing, so a label without text or
        // a picture that did not load would otherwise pass.
        EXPECT_GT(box.size.width * box.size.height, 0.0f) << e.name << " is empty";
        EXPECT_TRUE(box.getMinX() >= area.getMinX() - SLACK && box.getMaxX() <= area.getMaxX() + SLACK &&
                    box.getMinY() >= area.getMinY() - SLACK && box.getMaxY() <= area.getMaxY() + SLACK)
            << describe(e.name, box) << " leaves the screen " << describe("", area);
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        for (size_t j = i + 1; j < elements.size(); ++j) {
            const std::pair<std::string, std::string> pair(elements[i].name, elements[j].name);
            // Pairs are matched in the order of `elements`: {"meter", "percentage"} has an effect
            // only where the meter is listed before the percentage. A pair whose names are not on
            // the screen is harmless.
            if (std::find(together.begin(), together.end(), pair) != together.end()) continue;
            Rect at;
            EXPECT_FALSE(drawnOverlap(elements[i].node, elements[j].node, &at))
                << describe(elements[i].name, worldBox(elements[i].node)) << " and "
                << describe(elements[j].name, worldBox(elements[j].node)) << " both draw over " << describe("", at);
        }
    }
}

// The result titles keep the proportions they have on the reference screen, whatever the screen.
void expectReferenceProportions(const std::string& name, const Node* node) {
    ASSERT_NE(node, nullptr) << name;
    const Vec2 reference = GameViewHelper::getReferenceBGScaleRate();
    // The ratio is compared and not the scales, so a title may shrink or grow as a whole. With a
    // reference of (1, 1.2), a scale of (0.5, 0.6) passes and (0.5, 0.5) does not.
    EXPECT_FLOAT_EQ(node->getScaleY() / node->getScaleX(), reference.y / reference.x) << name << " is stretched";
}

}  // namespace

class ScreenLayout : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        world = std::make_unique<AppWorld>(GetParam());
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the world without checking it.
        ASSERT_TRUE(world->launched());
        // The longest texts the screens can show.
        PrivateUserDefault::setNormalBestScore(1, 10000);
        for (int stage = 1; stage <= 3; ++stage) {
            PrivateUserDefault::setNormalStageBestScore(stage, 1, 10000);
            // Five digits for the run counts beneath the death strips; the 10000 points above are
            // a full 100 percent, as scores are in hundredths of a percent.
            PrivateUserDefault::setValue(PrivateUserDefault::getKeyName("Stage_%d_Runs", stage), 99999);
        }
    }
    std::unique_ptr<AppWorld> world;
};

TEST_P(ScreenLayout, TitleAndHelp) {
    world->show(TitleLayer::scene());
    world->step(2);
    auto* title = world->screen<TitleLayer>();
    ASSERT_NE(title, nullptr);
    const Node* main = child(title, TitleLayer::TAG_MAIN_MENU);
    const Node* icons = child(title, TitleLayer::TAG_ICON_MENU);
    // The new mark is a badge on the maker's apps button, so that one pair may overlap; every
    // other pair must stay apart.
    expectLaidOut(
        "title",
        {{"logo", child(title, TitleLayer::TAG_TITLE)},
         {"start", child(main, TitleLayer::TAG_START_ITEM)},
         {"ranking", child(main, TitleLayer::TAG_RANKING_ITEM)},
         {"maker's apps", child(child(title, TitleLayer::TAG_MORE_APPS_MENU), TitleLayer::TAG_MORE_APPS_ITEM)},
         {"new mark", child(title, TitleLayer::TAG_NEW_MARK)},
         {"sound", child(icons, TitleLayer::TAG_SOUND_ITEM)},
         {"help", child(icons, TitleLayer::TAG_HELP_ITEM)},
         {"settings", child(icons, TitleLayer::TAG_SETTINGS_ITEM)},
         {"best", title->getBestLabel()}},
        {{"maker's apps", "new mark"}});

    world->tapNode(child(icons, TitleLayer::TAG_HELP_ITEM));
    world->step();
    const Node* help = child(title, TitleLayer::TAG_HELP);
    ASSERT_NE(help, nullptr);
    // The help page lies over the title screen, so its picture is checked against the screen area
    // alone and not against the buttons beneath.
    expectLaidOut("help", {{"help page", child(help, HelpLayer::TAG_PICTURE)}});
}

TEST_P(ScreenLayout, SettingsPage) {
    world->show(TitleLayer::scene());
    world->step(2);
    auto* title = world->screen<TitleLayer>();
    ASSERT_NE(title, nullptr);
    // Opened through the icon itself, so the test also fails if the settings button cannot be
    // tapped at this shape.
    world->tapNode(child(child(title, TitleLayer::TAG_ICON_MENU), TitleLayer::TAG_SETTINGS_ITEM));
    world->step();
    const Node* page = child(title, TitleLayer::TAG_SETTINGS);
    ASSERT_NE(page, nullptr);
    const Node* menu = child(page, SettingsLayer::TAG_MENU);
    expectLaidOut("settings", {{"heading", child(page, SettingsLayer::TAG_HEADING)},
                               {"one-switch jet", child(menu, SettingsLayer::TAG_ONE_SWITCH_ITEM)},
                               {"slow speed", child(menu, SettingsLayer::TAG_SLOW_ITEM)},
                               {"back", child(menu, SettingsLayer::TAG_BACK_ITEM)}});
}

TEST_P(ScreenLayout, SelectAndLoading) {
    world->show(SelectStageLayer::scene());
    auto* select = world->screen<SelectStageLayer>();
    ASSERT_NE(select, nullptr);
    const Node* stages = child(select, SelectStageLayer::TAG_STAGE_MENU);
    std::vector<Element> elements = {
        {"heading", child(select, SelectStageLayer::TAG_HEADING)},
        {"easy", child(stages, SelectStageLayer::STAGE_ITEM_TAG_BASE + 1)},
        {"normal", child(stages, SelectStageLayer::STAGE_ITEM_TAG_BASE + 2)},
        {"hard", child(stages, SelectStageLayer::STAGE_ITEM_TAG_BASE + 3)},
        {"back", child(child(select, SelectStageLayer::TAG_BACK_MENU), SelectStageLayer::TAG_BACK_ITEM)},
        {"practice switch",
         child(child(select, SelectStageLayer::TAG_PRACTICE_MENU), SelectStageLayer::TAG_PRACTICE_ITEM)},
        {"ghost switch", child(child(select, SelectStageLayer::TAG_GHOST_MENU), SelectStageLayer::TAG_GHOST_ITEM)}};
    // Each stage's death strip: its ten cells and its run count.
    for (int stage = 1; stage <= 3; ++stage) {
        // A missing strip makes all its cells null through child(), and the first of them is then
        // reported by name.
        const Node* strip = child(select, SelectStageLayer::TAG_DEATH_STRIP_BASE + stage);
        for (int cell = 0; cell < PlayRecords::DEATH_CELLS; ++cell)
            elements.push_back(
                {"stage " + std::to_string(stage) + " cell " + std::to_string(cell), child(strip, cell)});
    }
    int runCounts = 0;
    for (const Node* node : select->getChildren()) {
        auto* label = dynamic_cast<const engine::Label*>(node);
        // The run counts are looked up by their text among the screen's direct children. The count
        // below keeps a changed wording from quietly dropping them out of the layout check.
        if (label && label->getString().find("RUNS") != std::string::npos) {
            elements.push_back({"runs " + std::to_string(++runCounts), label});
        }
    }
    EXPECT_EQ(runCounts, 3);
    expectLaidOut("stage select", elements);

    world->tapNode(child(stages, SelectStageLayer::STAGE_ITEM_TAG_BASE + 1));
    const PauseLayer* loading = nullptr;
    // The loading overlay is found by type. No frame is stepped after the tap, so it must already
    // have been added by the time the tap returns.
    for (const Node* node : select->getChildren())
        if (auto* overlay = dynamic_cast<const PauseLayer*>(node)) loading = overlay;
    ASSERT_NE(loading, nullptr);
    expectLaidOut("loading", {{"gauge", child(loading, PauseLayer::TAG_GAUGE)},
                              {"start", child(child(loading, PauseLayer::TAG_START_MENU), PauseLayer::TAG_START_ITEM)},
                              {"loading text", child(loading, PauseLayer::TAG_LOADING_TEXT)}});
}

TEST_P(ScreenLayout, PlayHudTapToStartAndPause) {
    GameScene* play = GameScene::sceneWithGameMode(GAME_MODE_NORMAL, 1);
    ASSERT_NE(play, nullptr);
    world->show(play);
    world->step();
    // Collects the nodes anew on each call, so every check sees the ones the scene holds at that
    // moment. The meter comes before the percentage, as the `onMeter` pair needs.
    auto hud = [&]() -> std::vector<Element> {
        return {{"meter", play->getScoreMeter()},
                {"percentage", play->getScoreLabel()},
                {"pause", itemOf(play->getPauseMenu())}};
    };
    std::vector<Element> waiting = hud();
    waiting.push_back({"how to play", child(play, GameScene::TAG_HELP)});
    waiting.push_back({"tap to start", child(play, GameScene::TAG_TAP_TO_START)});
    // The percentage is written over its meter.
    const std::vector<std::pair<std::string, std::string>> onMeter = {{"meter", "percentage"}};
    expectLaidOut("tap to start", waiting, onMeter);

    world->tap(Vec2(160, 200));
    // Half a second lets the tap take effect and the run begin; the prompt is no longer listed,
    // but the help node is still expected on screen.
    world->stepSeconds(0.5f);
    std::vector<Element> running = hud();
    running.push_back({"help 1", child(play, GameScene::TAG_HELP)});
    expectLaidOut("run", running, onMeter);

    // Called directly and not by tapping, since only the overlay's layout matters here.
    play->pauseGame(false);
    const Node* pause = child(play, GameScene::TAG_PAUSE_LAYER);
    ASSERT_NE(pause, nullptr);
    const Node* menu = child(pause, PauseLayer::TAG_MAIN_MENU);
    expectLaidOut("pause", {{"back to game", child(menu, PauseLayer::TAG_BACK_TO_GAME_ITEM)},
                            {"back to title", child(menu, PauseLayer::TAG_BACK_TO_TITLE_ITEM)},
                            {"maker's apps",
                             child(child(pause, PauseLayer::TAG_MORE_APPS_MENU), PauseLayer::TAG_MORE_APPS_ITEM)}});
}

// The taps of the committed clearing script of stage 1, as frames after its first tap (which
// starts the run) and points.
std::vector<std::pair<unsigned, Vec2>> clearingTaps() {
    // A script that cannot be opened yields no taps; the caller asserts that the list is not
    // empty.
    std::ifstream in(testsupport::fixturePath("../playtest/stage1.script"));
    std::vector<std::pair<unsigned, Vec2>> taps;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        unsigned frame = 0;
        std::string kind;
        float x = 0, y = 0;
        // Skips blank lines, comments, lines that do not parse and any kind of entry other than a
        // tap.
        if (line.empty() || line[0] == '#' || !(words >> frame >> kind >> x >> y) || kind != "tap") continue;
        taps.emplace_back(frame, Vec2(x, y));
    }
    // Runs backwards so that the first tap, the base of the subtraction, is changed last: frames
    // 30, 50, 90 become 0, 20, 60. Going forwards would turn the base into 0 first and leave the
    // rest as they were. The frames are unsigned, so the script must list its earliest tap first.
    for (size_t i = taps.size(); i-- > 0;) taps[i].first -= taps[0].first;
    return taps;
}

// A practice run's attempt count beside the meter, before its start and when it waits at a
// checkpoint with the checkpoint's mark on the meter and the prompt to go on.
TEST_P(ScreenLayout, PracticeHudAndTheWaitAtACheckpoint) {
    GameScene* play = GameScene::sceneForPractice(1, 1);
    ASSERT_NE(play, nullptr);
    world->show(play);
    world->step();
    PracticeRun* practice = play->getPracticeRun();
    ASSERT_NE(practice, nullptr);
    auto hud = [&]() -> std::vector<Element> {
        return {{"meter", play->getScoreMeter()},
                {"percentage", play->getScoreLabel()},
                {"pause", itemOf(play->getPauseMenu())},
                {"attempts", child(play, PracticeRun::TAG_ATTEMPTS)}};
    };
    // The checkpoint mark sits on the meter and may also meet the percentage written there. The
    // first check has no such element, and the extra pairs do nothing.
    const std::vector<std::pair<std::string, std::string>> onMeter = {
        {"meter", "percentage"}, {"meter", "checkpoint"}, {"percentage", "checkpoint"}};
    std::vector<Element> waiting = hud();
    waiting.push_back({"tap to start", child(play, GameScene::TAG_TAP_TO_START)});
    expectLaidOut("practice, tap to start", waiting, onMeter);

    // The clearing taps up to the second section, then none: the run dies and comes back there.
    const std::vector<std::pair<unsigned, Vec2>> taps = clearingTaps();
    ASSERT_FALSE(taps.empty());
    size_t next = 0;
    // The bound ends the loop if the run never comes back to wait; the assertion after it then
    // reports that.
    for (unsigned frame = 0; frame < 4000 && !practice->isWaitingForTap(); ++frame) {
        // The log holds the start as its first checkpoint, so only a second one means that a new
        // section was reached.
        const bool checkpointed = practice->getLog().getCheckpoints().size() > 1;
        // Due taps are used up even when they are no longer sent, which keeps `next` in step with
        // the frames. They go out before the step, so the tap at frame 0 starts the run.
        for (; next < taps.size() && taps[next].first == frame; ++next)
            if (!checkpointed) world->tap(taps[next].second);
        world->step();
    }
    ASSERT_TRUE(practice->isWaitingForTap());
    // A score above zero shows that the wait is at a checkpoint further on and not at the start,
    // where the mark would have no place along the meter.
    ASSERT_GT(practice->getLog().lastCheckpoint().score, 0);
    std::vector<Element> restored = hud();
    restored.push_back({"checkpoint", play->getScoreMeter()->getChildByName("checkpointMark")});
    restored.push_back({"tap to go on", itemOf(child(play, PracticeRun::TAG_WAIT))});
    expectLaidOut("practice, back at a checkpoint", restored, onMeter);
}

TEST_P(ScreenLayout, ResultOfAClearedAndOfALostRun) {
    for (bool cleared : {true, false}) {
        // A lost run at the stored best shows the new-record mark beside its progress.
        const int64_t score = cleared ? 10000 : 9999;
        PrivateUserDefault::setNormalStageBestScore(1, 1, score);
        world->show(ClearLayer::sceneWithResult(GAME_MODE_NORMAL, score, 1, cleared));
        auto* result = world->screen<ClearLayer>();
        ASSERT_NE(result, nullptr);
        const char* titleFrame = cleared ? "ending_gameclear.png" : "ending_gameover.png";
        const engine::Sprite* titlePicture = spriteShowing(result, titleFrame);
        // Reports a title that is absent or stretched; the layout check after it still runs,
        // because the helper's ASSERT ends only the helper.
        expectReferenceProportions(titleFrame, titlePicture);
        std::vector<Element> elements = {{titleFrame, titlePicture},
                                         {"retry", itemOf(child(result, ClearLayer::TAG_RETRY_MENU))},
                                         {"title", itemOf(child(result, ClearLayer::TAG_TITLE_MENU))},
                                         {"share", itemOf(child(result, ClearLayer::TAG_TWITTER_MENU))}};
        // Only the lost result is expected to carry a progress label and the new-record mark, so a
        // cleared run is checked without them.
        if (!cleared) {
            elements.push_back({"progress", child(result, ClearLayer::TAG_PROGRESS_LABEL)});
            elements.push_back({"new record", child(result, ClearLayer::TAG_NEW_RECORD)});
        }
        expectLaidOut(cleared ? "result, cleared" : "result, lost", elements);
    }
}

// Some shapes come at two sizes, such as 768x1024 and 1536x2048: the layout should agree, but the
// view scale and with it the one-pixel slack differ.
INSTANTIATE_TEST_SUITE_P(PortraitShapes, ScreenLayout,
                         ::testing::Values(Size(320, 480), Size(768, 1024), Size(1536, 2048), Size(640, 1136),
                                           Size(1080, 1920), Size(1080, 2160), Size(1080, 2340), Size(720, 1600),
                                           Size(1440, 3200)),
                         [](const ::testing::TestParamInfo<Size>& shape) {
                             // Test names may hold only letters, digits and underscores. The casts
                             // drop the decimal point that std::to_string writes for a float,
                             // giving 320x480 and not 320.000000x480.000000.
                             return std::to_string(static_cast<int>(shape.param.width)) + "x" +
                                    std::to_string(static_cast<int>(shape.param.height));
                         });
