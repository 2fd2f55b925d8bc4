// The image button: its press feedback, its release, the guard against creeping over quick
// repeated presses, its creation forms, and switching the frame a node shows.
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/Menu.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>
#include <gtest/gtest.h>

#include "PlayWorld.h"
#include "ui/CommonFunction.h"
#include "ui/MenuItemSpriteFrame.h"

using engine::Color3B;
using engine::Vec2;

namespace {

// Each test gets a running scene with one enabled item inside a menu, and drives it with touches
// sent through the world. The item's callback only records into calls and lastSender, so a test
// can tell a press that was merely shown from one that was carried out. The actions advance only
// when the test steps frames.
class MenuItemSpriteFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        item =
            MenuItemSpriteFrame::create("main_btn_backgame.png", "main_btn_backtitle.png", [this](engine::Ref* sender) {
                ++calls;
                lastSender = sender;
            });
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use item
        // without checking it again.
        ASSERT_NE(item, nullptr);
        // A new item's selected colour is white, the same as its normal colour, so without this
        // the tint checks could not see a difference.
        item->setSelectedColor(Color3B::GRAY);
        menu = engine::Menu::create(item);
        menu->setPosition(160, 240);
        scene->addChild(menu);
        world.runScene(scene);
    }

    Vec2 onItem() const { return playtest::worldCentre(item); }
    // A point well off the item.
    Vec2 offItem() const { return onItem() + Vec2(0, 200); }
    // Null means that the item is at rest. The easing back after a drag carries the same tag as
    // the press, so this finds either one.
    engine::Action* pressAction() const { return item->getActionByTag(MenuItemSpriteFrame::PRESS_ACTION_TAG); }

    playtest::PlayWorld world;
    engine::Scene* scene = nullptr;
    engine::Menu* menu = nullptr;
    MenuItemSpriteFrame* item = nullptr;
    int calls = 0;
    engine::Ref* lastSender = nullptr;
};

TEST_F(MenuItemSpriteFrameTest, PressTagIsTheSignedFormOfTheDesignValue) {
    EXPECT_EQ(MenuItemSpriteFrame::PRESS_ACTION_TAG, -1061138430);
}

// The release is checked without stepping a frame after touchUp: scale, colour and the removal of
// the action must all have happened inside the touch itself.
TEST_F(MenuItemSpriteFrameTest, PressTintsAndEasesToTheRatioReleaseRestoresAtOnceAndCalls) {
    item->setSelectedScaleRatio(0.8f);
    world.touchDown(onItem());
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_EQ(item->getColor(), Color3B::GRAY);
    ASSERT_NE(pressAction(), nullptr);
    // Exactly one action may run, so a press must not leave a second one beside the tagged ease.
    EXPECT_EQ(item->getNumberOfRunningActions(), 1u);

    world.step(3);  // half-way through the 0.1 s ease
    EXPECT_LT(item->getScaleX(), 1.0f);
    EXPECT_GT(item->getScaleX(), 0.8f);
    // Eight frames in all, at 1/60 s each, outlast the six of the 0.1 s ease, so the scale must
    // now sit on the ratio itself.
    world.step(5);
    EXPECT_FLOAT_EQ(item->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(item->getScaleY(), 0.8f);
    EXPECT_EQ(calls, 0);

    world.touchUp(onItem());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastSender, item);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f);
    EXPECT_EQ(item->getColor(), Color3B::WHITE);
    EXPECT_EQ(pressAction(), nullptr);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

// Unlike a release on the item, leaving it gives the colour back at once but lets the scale return
// through a tagged action, which must be gone when it ends. The ratio above 1 also covers an item
// that grows when pressed.
TEST_F(MenuItemSpriteFrameTest, DraggingOffEasesBackWithoutCalling) {
    item->setSelectedScaleRatio(1.25f);
    world.touchDown(onItem());
    world.step(8);
    world.touchMove(offItem());
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->getColor(), Color3B::WHITE);
    ASSERT_NE(pressAction(), nullptr);
    world.step(8);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f);
    EXPECT_EQ(pressAction(), nullptr);
    world.touchUp(offItem());
    EXPECT_EQ(calls, 0);
}

// A press that took the scale of the moment as the normal one would drift: caught at 0.8 on its
// way back, with ratio 0.5, it would aim at 0.4 instead of 0.5, and lower still in later rounds.
TEST_F(MenuItemSpriteFrameTest, QuickRepeatedPressesNeverCreep) {
    item->setSelectedScaleRatio(0.5f);
    // The waits cycle through 2, 3, 4 frames and 1, 2 frames, so six rounds meet every pairing and
    // twelve meet each one twice, interrupting the easing at different points.
    for (int round = 0; round < 12; ++round) {
        world.touchDown(onItem());
        world.step(2 + round % 3);
        world.touchMove(offItem());  // the release animation starts
        world.step(1 + round % 2);
        world.touchMove(onItem());  // pressed again before it ends
        world.step(1);
        world.touchUp(offItem());
        world.step(1);
    }
    // The remembered normal scale is checked before anything settles, because drift would be
    // stored here even if the visible scale happened to look right.
    EXPECT_FLOAT_EQ(item->getNormalScaleX(), 1.0f);
    world.step(10);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f);

    // A full press still reaches exactly normal × ratio.
    world.touchDown(onItem());
    world.step(10);
    EXPECT_FLOAT_EQ(item->getScaleX(), 0.5f);
    world.touchUp(onItem());
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f);
}

TEST_F(MenuItemSpriteFrameTest, ALookChangedBetweenPressesBecomesTheNormalOne) {
    item->setSelectedScaleRatio(0.5f);
    item->setScale(2.0f);
    item->setColor(Color3B::YELLOW);
    world.touchDown(onItem());
    world.step(10);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.0f);
    world.touchUp(onItem());
    EXPECT_FLOAT_EQ(item->getScaleX(), 2.0f);
    EXPECT_EQ(item->getColor(), Color3B::YELLOW);
}

TEST_F(MenuItemSpriteFrameTest, ADisabledItemNeitherAnimatesNorTintsNorCalls) {
    item->setEnabled(false);
    // The menu passes touches over disabled items, so drive the item as a menu would.
    item->selected();
    EXPECT_EQ(pressAction(), nullptr);
    EXPECT_EQ(item->getColor(), Color3B::WHITE);
    // Releasing an item whose press was ignored must not start an ease back either.
    item->unselected();
    EXPECT_EQ(pressAction(), nullptr);
    item->activate();
    EXPECT_EQ(calls, 0);
    world.tap(onItem());
    EXPECT_EQ(calls, 0);
    // This counts actions under every tag, so an animation started without the press tag would be
    // caught as well.
    EXPECT_EQ(item->getNumberOfRunningActions(), 0u);
}

// Target for the creation form that takes an object and a member function; it derives from Ref
// because that form works with engine objects.
struct Receiver : engine::Ref {
    void touched(engine::Ref* sender) {
        ++count;
        last = sender;
    }
    int count = 0;
    engine::Ref* last = nullptr;
};

TEST(MenuItemSpriteFrameCreate, FormsAndMissingFrames) {
    playtest::PlayWorld world;
    // The normal frame is required; a missing selected one just leaves no image.
    EXPECT_EQ(MenuItemSpriteFrame::create("no_such_frame.png", "main_frame_pause.png", engine::MenuCallback()),
              nullptr);
    // A missing selected frame does not fail the creation, so code that uses the selected image
    // has to allow for null.
    MenuItemSpriteFrame* partial = MenuItemSpriteFrame::create("main_frame_pause.png", "no_such_frame.png", "");
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->getSelectedImage(), nullptr);
    EXPECT_EQ(partial->getDisabledImage(), nullptr);

    MenuItemSpriteFrame* three =
        MenuItemSpriteFrame::create("main_frame_pause.png", "main_pause.png", "main_btn_backgame.png");
    ASSERT_NE(three, nullptr);
    auto* disabled = dynamic_cast<engine::Sprite*>(three->getDisabledImage());
    ASSERT_NE(disabled, nullptr);
    // Pointer equality shows that the image uses the cache's own frame object and not a copy with
    // the same content.
    EXPECT_EQ(disabled->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("main_btn_backgame.png"));
    EXPECT_FLOAT_EQ(three->getSelectedScaleRatio(), 1.0f);
    EXPECT_EQ(three->getSelectedColor(), Color3B::WHITE);

    // The test owns the reference that new gives and releases it only after the last look at the
    // receiver, so the target outlives the activation.
    Receiver* receiver = new Receiver();
    MenuItemSpriteFrame* targeted = MenuItemSpriteFrame::create("main_frame_pause.png", "main_frame_pause.png",
                                                                receiver, engine::menuHandler(&Receiver::touched));
    ASSERT_NE(targeted, nullptr);
    targeted->activate();
    EXPECT_EQ(receiver->count, 1);
    EXPECT_EQ(receiver->last, targeted);
    receiver->release();
}

// The node's scale and colour are set to unusual values first, so a switch that rebuilt the sprite
// or reset its look would be noticed.
TEST(SetNodeFrameName, SwitchesTheShownFrameOneFrameLaterAndNothingElse) {
    playtest::PlayWorld world;
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    engine::Scene* scene = engine::Scene::create();
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("main_frame_pause.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(1.5f);
    sprite->setColor(Color3B::RED);
    scene->addChild(sprite);
    MenuItemSpriteFrame* item = MenuItemSpriteFrame::create("main_frame_pause.png", "main_frame_pause.png", "");
    ASSERT_NE(item, nullptr);
    scene->addChild(engine::Menu::create(item));
    engine::Node* plain = engine::Node::create();
    scene->addChild(plain);
    world.runScene(scene);

    // Nothing happens for missing arguments or a node that cannot show frames.
    CommonFunction::setNodeFrameName(static_cast<engine::Node*>(nullptr), "main_pause.png");
    CommonFunction::setNodeFrameName(sprite, nullptr);
    CommonFunction::setNodeFrameName(static_cast<engine::MenuItemSprite*>(nullptr), "main_pause.png");
    CommonFunction::setNodeFrameName(item, nullptr);
    CommonFunction::setNodeFrameName(plain, "main_pause.png");
    // The switch runs as an action, so an ignored call shows at once as a node with no running
    // actions, before any frame is stepped.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);

    CommonFunction::setNodeFrameName(sprite, "main_pause.png");
    CommonFunction::setNodeFrameName(item, "main_pause.png");
    world.step(3);
    engine::SpriteFrame* shown = frames->getSpriteFrameByName("main_pause.png");
    EXPECT_EQ(sprite->getSpriteFrame(), shown);
    EXPECT_FLOAT_EQ(sprite->getScale(), 1.5f);
    EXPECT_EQ(sprite->getColor(), Color3B::RED);
    EXPECT_EQ(static_cast<engine::Sprite*>(item->getNormalImage())->getSpriteFrame(), shown);
    // One call on an item changes both its normal and its selected image, but does not create a
    // disabled image where there was none.
    EXPECT_EQ(static_cast<engine::Sprite*>(item->getSelectedImage())->getSpriteFrame(), shown);
    EXPECT_EQ(item->getDisabledImage(), nullptr);
    // It keeps the new frame once the animation is over.
    world.step(10);
    EXPECT_EQ(sprite->getSpriteFrame(), shown);
}

}  // namespace
