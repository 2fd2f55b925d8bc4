// Menus in a running scene, driven through the engine's touch input: which touches a menu
// claims, how it tracks the item under the finger, and what it activates. Also the items
// (image states, toggles) and the alignment figures.
#include "TextUiFixture.h"

#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Events.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>
#include <engine/Texture2D.h>
#include <engine/TouchInput.h>
#include <engine/View.h>

#include <string>
#include <vector>

using engine::Menu;
using engine::MenuItem;
using engine::MenuItemImage;
using engine::MenuItemSprite;
using engine::MenuItemToggle;
using engine::Ref;
using engine::Size;
using engine::Vec2;

namespace textui_test {
namespace {

// Runs a real scene under the director, so touches take the same way through the event dispatcher
// to a menu as they would in a program. The helpers build items and menus and send touches with id
// 0.
class MenuTest : public TextUiTest {
protected:
    void SetUp() override {
        // The base fixture is set up first; the view and scene below are added on top of it.
        TextUiTest::SetUp();
        auto* view = new engine::View("menu-test", Size(640, 960));
        // The window is 640 x 960 with a design size half as large each way. Positions and touches
        // in these tests are in the 320 x 480 design units.
        view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::FixedWidth);
        engine::Director::getInstance()->setOpenGLView(view);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);

        // Behind every menu: counts the touches that reach it.
        background_ = engine::EventListenerTouchOneByOne::create();
        // Returning true accepts the touch, but what matters is the count: it goes up just when no
        // menu ahead of this listener has swallowed the touch.
        background_->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++backgroundTouches_;
            return true;
        };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(background_, 1);
    }

    // A plain item of the given size that counts its activations.
    MenuItem* item(float width, float height, int* activations = nullptr) {
        // The callback keeps the raw pointer, so the counter must live as long as the item can
        // still be activated. Leave it null when the count doesn't matter; the sender is recorded
        // either way.
        MenuItem* made = MenuItem::create([this, activations](Ref* sender) {
            if (activations) ++*activations;
            lastSender_ = sender;
        });
        // A plain item has no image to take a size from, so the touch area has to be set by hand.
        made->setContentSize(Size(width, height));
        return made;
    }

    // Makes a sprite from an opaque white square. The size is in pixels, so at the scale factor of
    // 2 image(40) measures 20 x 20 points.
    engine::Sprite* image(int pixels) {
        std::vector<uint8_t> rgba(static_cast<size_t>(pixels) * pixels * 4, 255);
        engine::Texture2D* texture = engine::Texture2D::createWithPixels(pixels, pixels, rgba.data(), nullptr);
        return engine::Sprite::createWithTexture(texture);
    }

    // Adds the menu straight to the running scene. It stays there until the test removes it, so a
    // second menu in the same test would lie in the same place.
    Menu* addMenu(const std::vector<MenuItem*>& items) {
        Menu* menu = Menu::createWithArray(items);
        scene_->addChild(menu);
        return menu;
    }

    engine::TouchInput* touches() { return engine::Director::getInstance()->getTouchInput(); }
    // The three helpers share touch id 0, so they describe one finger: a down is to be followed by
    // moves and then an up or a cancel.
    void down(Vec2 at) { touches()->touchDown(0, at); }
    void move(Vec2 at) { touches()->touchMove(0, at); }
    void up(Vec2 at) { touches()->touchUp(0, at); }

    engine::Scene* scene_ = nullptr;
    engine::EventListenerTouchOneByOne* background_ = nullptr;
    int backgroundTouches_ = 0;
    Ref* lastSender_ = nullptr;
};

// The window is 320 x 480, so a menu sits at (160, 240) and an item at the menu's origin
// of 40 x 20 points covers x 140..180, y 230..250.
const Vec2 ON_ITEM(150, 245);
// Same x as the point on the item but 50 points above its top edge at 250, so it misses because of
// its height alone.
const Vec2 OFF_ITEM(150, 300);

TEST_F(MenuTest, SitsAtTheWindowCentreWithItemsFromItsOrigin) {
    MenuItem* a = item(40, 20);
    Menu* menu = addMenu({a});
    EXPECT_EQ(menu->getPosition(), Vec2(160, 240));
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The item's anchor is its middle, so its lower left corner lies half a size away from the
    // menu: 160 - 20 and 240 - 10.
    EXPECT_EQ(a->convertToWorldSpace(Vec2(0, 0)), Vec2(140, 230));
    a->setPosition(10, -30);
    // 160 + 10 - 20 = 150 and 240 - 30 - 10 = 200: item positions count from the menu's origin in
    // the middle of the window.
    EXPECT_EQ(a->convertToWorldSpace(Vec2(0, 0)), Vec2(150, 200));
}

TEST_F(MenuTest, TracksTheItemUnderTheTouchAndActivatesOnRelease) {
    int activations = 0;
    MenuItem* a = item(40, 20, &activations);
    addMenu({a});

    down(ON_ITEM);
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(backgroundTouches_, 0) << "a claimed touch is swallowed";
    // The menu keeps the touch after the finger has left the item. The selection goes, but coming
    // back selects the item again, and a release there still counts.
    move(OFF_ITEM);
    EXPECT_FALSE(a->isSelected());
    move(ON_ITEM);
    EXPECT_TRUE(a->isSelected());
    up(ON_ITEM);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(activations, 1);
    // The callback gets the item itself as its sender, not the menu.
    EXPECT_EQ(lastSender_, a);

    // Here the finger doesn't come back before the release, so the count must stay at the 1 from
    // the first press.
    down(ON_ITEM);
    move(OFF_ITEM);
    up(OFF_ITEM);
    EXPECT_EQ(activations, 1) << "released away from the item";
    EXPECT_FALSE(a->isSelected());

    down(ON_ITEM);
    // The finger is still on the item, so it is the cancel, not the position, that prevents the
    // activation.
    touches()->touchCancel(0);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(activations, 1) << "a cancelled touch activates nothing";
}

TEST_F(MenuTest, MovesTheSelectionBetweenItemsAndActivatesTheOneUnderTheEnd) {
    int left = 0, right = 0;
    MenuItem* a = item(40, 20, &left);
    MenuItem* b = item(40, 20, &right);
    Menu* menu = addMenu({a, b});
    // Two widths of 40 with no gap put the centres 20 to either side of the menu, so the items
    // meet at x 160. The points 130 and 190 lie well inside one item each.
    menu->alignItemsHorizontallyWithPadding(0);  // a covers x 120..160, b 160..200
    const Vec2 onA(130, 240), onB(190, 240);

    down(onA);
    move(onB);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    up(onB);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 1);

    // An end reported somewhere no move went still activates what lies under it.
    down(onA);
    // No move has been sent, so the selection is still on the first item when the finger lifts.
    // The menu has to look up the item again at the end point and clear the old selection.
    up(onB);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 2);
    EXPECT_FALSE(a->isSelected());
}

TEST_F(MenuTest, ClaimsNoTouchItCannotServe) {
    // A way to make a menu unable to serve a touch. The function changes the menu, its item or the
    // node that holds the menu, and the touch at the given point must then pass through.
    struct Case {
        const char* what;
        std::function<void(Menu*, MenuItem*, engine::Node*)> setUp;
        Vec2 at;
    };
    // In the first case nothing is changed and the touch simply misses. The others touch the item
    // squarely, so only the change can explain why the menu lets go.
    const std::vector<Case> cases = {
        {"touch outside every item", [](Menu*, MenuItem*, engine::Node*) {}, OFF_ITEM},
        {"menu disabled", [](Menu* m, MenuItem*, engine::Node*) { m->setEnabled(false); }, ON_ITEM},
        {"item disabled", [](Menu*, MenuItem* i, engine::Node*) { i->setEnabled(false); }, ON_ITEM},
        {"item hidden", [](Menu*, MenuItem* i, engine::Node*) { i->setVisible(false); }, ON_ITEM},
        {"menu hidden", [](Menu* m, MenuItem*, engine::Node*) { m->setVisible(false); }, ON_ITEM},
        {"an ancestor hidden", [](Menu*, MenuItem*, engine::Node* holder) { holder->setVisible(false); }, ON_ITEM},
    };
    for (const Case& c : cases) {
        int activations = 0;
        // The extra node between scene and menu gives the last case an ancestor to hide. Hiding it
        // must count although menu and item are still marked visible themselves.
        engine::Node* holder = engine::Node::create();
        scene_->addChild(holder);
        MenuItem* a = item(40, 20, &activations);
        Menu* menu = Menu::create(a);
        holder->addChild(menu);
        c.setUp(menu, a, holder);
        // Set back for each case, since the listener lives for the whole test.
        backgroundTouches_ = 0;
        down(c.at);
        EXPECT_EQ(backgroundTouches_, 1) << c.what << ": the touch goes on to what lies behind";
        EXPECT_FALSE(a->isSelected()) << c.what;
        up(c.at);
        EXPECT_EQ(activations, 0) << c.what;
        // Menus from all cases sit in the same place. One left in the scene could claim the touch
        // meant for the next case.
        holder->removeFromParent();
    }
}

TEST_F(MenuTest, DisablingDuringAPressUnselectsAndActivatesNothing) {
    int activations = 0;
    MenuItem* a = item(40, 20, &activations);
    Menu* menu = addMenu({a});
    down(ON_ITEM);
    ASSERT_TRUE(a->isSelected());
    menu->setEnabled(false);
    EXPECT_FALSE(a->isSelected());
    // Enabled again before the finger lifts: the release must not revive a press that was dropped
    // when the menu was disabled.
    menu->setEnabled(true);
    up(ON_ITEM);
    EXPECT_EQ(activations, 0);

    // An item disabled mid-press is left behind by the next move and not activated.
    down(ON_ITEM);
    // This time the item is disabled and the menu stays enabled. The move to the same point makes
    // the menu look again, and a disabled item isn't found there.
    a->setEnabled(false);
    move(ON_ITEM);
    up(ON_ITEM);
    EXPECT_EQ(activations, 0);
    EXPECT_FALSE(a->isSelected());
}

TEST_F(MenuTest, ACallbackMayRemoveItsOwnMenu) {
    Menu* menu = nullptr;
    // The item has to exist before the menu that holds it, so the callback takes the variable by
    // reference and reads it when pressed, after addMenu has filled it.
    MenuItem* a = MenuItem::create([&menu](Ref*) { menu->removeFromParent(); });
    a->setContentSize(Size(40, 20));
    menu = addMenu({a});
    down(ON_ITEM);
    // The menu leaves the scene while it is still handling the end of the touch, so it has to stay
    // alive until that handling returns.
    up(ON_ITEM);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // Emptying the pool inside the test brings the final releases forward, so that one release too
    // many would show up here and not in a later test.
    engine::AutoreleasePool::drain();
}

TEST_F(MenuTest, TargetAndHandlerCallbacksReachTheTarget) {
    // The older way to get a callback: an object and a pointer to one of its methods. The receiver
    // derives from Ref because the method pointer is converted to a common handler type.
    struct Receiver : Ref {
        void pressed(Ref* sender) { last = sender; }
        Ref* last = nullptr;
    };
    Receiver receiver;
    auto* a = new MenuItem();
    ASSERT_TRUE(a->initWithTarget(&receiver, engine::menuHandler(&Receiver::pressed)));
    // The item was made with new, so its first reference is handed to the pool here; the menu then
    // keeps its own.
    a->autorelease();
    a->setContentSize(Size(40, 20));
    addMenu({a});
    down(ON_ITEM);
    up(ON_ITEM);
    EXPECT_EQ(receiver.last, a);
}

TEST_F(MenuTest, ToggleSwitchesItsIndexBeforeTheCallback) {
    std::vector<unsigned> seen;
    int subItemActivations = 0;
    MenuItem* on = item(40, 20, &subItemActivations);
    MenuItem* off = item(60, 30, &subItemActivations);
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&seen](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()); }, on, off);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getContentSize(), Size(40, 20));
    addMenu({toggle});

    down(ON_ITEM);
    EXPECT_TRUE(on->isSelected()) << "the shown sub-item shows the press";
    up(ON_ITEM);
    down(ON_ITEM);
    up(ON_ITEM);
    // The index has already moved on when the callback reads it. The second tap hits the other
    // sub-item, which at 60 x 30 covers x 130..190, y 225..255 and so still lies under the same
    // point.
    EXPECT_EQ(seen, (std::vector<unsigned>{1u, 0u})) << "index 1 after the first tap, wrapped to 0 after the second";
    EXPECT_EQ(subItemActivations, 0) << "sub-items' own callbacks stay silent";

    // Setting the index by code switches the picture and the size but isn't a press: the callback
    // list still has two entries at the end.
    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->getSelectedItem(), off);
    EXPECT_EQ(toggle->getContentSize(), Size(60, 30));
    EXPECT_EQ(off->getParent(), toggle);
    EXPECT_EQ(on->getParent(), nullptr) << "only the selected sub-item is shown";
    // The shown sub-item is centred in the toggle, at half of 60 x 30.
    EXPECT_EQ(off->getPosition(), Vec2(30, 15));
    // With two sub-items the valid indexes are 0 and 1, so 2 is the first one out of range. It is
    // neither wrapped round, as a tap would do, nor cut back to the last by force.
    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u) << "an index past the end is ignored";

    // Disabling reaches both sub-items, including the one that has no parent at the moment, so the
    // toggle must keep its own hold on it.
    toggle->setEnabled(false);
    EXPECT_FALSE(on->isEnabled());
    EXPECT_FALSE(off->isEnabled());
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u) << "a disabled toggle does not switch";
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(MenuTest, AlignsItemsSideBySideCentredOnTheOrigin) {
    MenuItem* a = item(40, 20);
    MenuItem* b = item(60, 10);
    MenuItem* c = item(20, 30);
    // Scaling doubles the size the layout has to reckon with: 40 x 60 in place of 20 x 30.
    c->setScale(2.0f);
    Menu* menu = addMenu({a, b, c});

    // Widths 40, 60 and 40 (20 at scale 2) with 10 between: 160 in all.
    menu->alignItemsHorizontallyWithPadding(10);
    // The row runs from -80 to 80. The first item takes -80..-40, the second -30..30 and the third
    // 40..80, and their middles are the expected x values.
    EXPECT_EQ(a->getPosition(), Vec2(-60, 0));
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
    EXPECT_EQ(c->getPosition(), Vec2(60, 0));

    // Heights 20, 10 and 60 with 5 between: 100 in all, first item on top.
    menu->alignItemsVerticallyWithPadding(5);
    // The column runs from 50 down to -50: 50..30, then 25..15, then 10..-50. The x positions from
    // the row are set back to 0.
    EXPECT_EQ(a->getPosition(), Vec2(0, 40));
    EXPECT_EQ(b->getPosition(), Vec2(0, 20));
    EXPECT_EQ(c->getPosition(), Vec2(0, -20));

    Menu* single = addMenu({item(30, 30)});
    single->alignItemsHorizontallyWithPadding(20);
    // Padding goes between items, so a lone item gets none and stays on the origin.
    EXPECT_EQ(single->getChildren()[0]->getPosition(), Vec2(0, 0));
}

TEST_F(MenuTest, SpriteItemsShowTheImageOfTheirState) {
    engine::Sprite* normal = image(40);
    engine::Sprite* selected = image(40);
    engine::Sprite* disabled = image(40);
    // The item takes the images as children and lays them at its own lower left corner, whatever
    // anchor a sprite starts with.
    MenuItemSprite* full = MenuItemSprite::create(normal, selected, disabled);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getContentSize(), Size(20, 20)) << "the normal image's size";
    EXPECT_EQ(normal->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(normal->getPosition(), Vec2(0, 0));

    // Gives one letter for each visible image, so a result such as "NS" would reveal two images
    // shown at once. The selected and disabled images are optional, hence the null checks.
    auto shown = [](MenuItemSprite* item) {
        std::string visible;
        if (item->getNormalImage() && item->getNormalImage()->isVisible()) visible += "N";
        if (item->getSelectedImage() && item->getSelectedImage()->isVisible()) visible += "S";
        if (item->getDisabledImage() && item->getDisabledImage()->isVisible()) visible += "D";
        return visible;
    };
    EXPECT_EQ(shown(full), "N");
    full->selected();
    EXPECT_EQ(shown(full), "S");
    full->unselected();
    EXPECT_EQ(shown(full), "N");
    full->setEnabled(false);
    EXPECT_EQ(shown(full), "D");
    // Coming back from disabled leads to the normal image, not to the selected one from earlier.
    full->setEnabled(true);
    EXPECT_EQ(shown(full), "N");

    // Missing images fall back to the normal one.
    MenuItemSprite* bare = MenuItemSprite::create(image(40), nullptr);
    ASSERT_NE(bare, nullptr);
    bare->selected();
    EXPECT_EQ(shown(bare), "N");
    bare->setEnabled(false);
    EXPECT_EQ(shown(bare), "N");

    // The other images can be replaced by the normal one, but nothing can stand in for the normal
    // image itself, so creation fails.
    EXPECT_EQ(MenuItemSprite::create(nullptr, image(4)), nullptr) << "an item needs a normal image";
}

TEST_F(MenuTest, MenusPassOpacityAndColourDownToItemImages) {
    engine::Sprite* normal = image(40);
    MenuItemSprite* button = MenuItemSprite::create(normal, nullptr);
    Menu* menu = addMenu({button});
    menu->setOpacity(128);
    menu->setColor(engine::Color3B(255, 0, 0));
    // Colours multiply on the way down: yellow (255, 255, 0) under the menu's red (255, 0, 0)
    // leaves red. The opacity is 128 because the button and the sprite are still at full opacity.
    button->setColor(engine::Color3B(255, 255, 0));
    EXPECT_EQ(normal->getDisplayedOpacity(), 128);
    EXPECT_EQ(normal->getDisplayedColor(), engine::Color3B(255, 0, 0));
}

TEST_F(MenuTest, ImageItemsLoadTheirFiles) {
    MenuItemImage* button = MenuItemImage::create("spark.png", "spark.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), Size(4, 4)) << "8 pixels at a scale factor of 2";
    EXPECT_NE(button->getSelectedImage(), nullptr);
    // No third file was given, so there is no disabled image and no error about it.
    EXPECT_EQ(button->getDisabledImage(), nullptr);
    errors.clear();
    // The normal image fails although the selected one exists: the whole item is refused, with a
    // single error line that names the file.
    EXPECT_EQ(MenuItemImage::create("missing.png", "spark.png"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("missing.png"), std::string::npos);
}

}  // namespace
}  // namespace textui_test
