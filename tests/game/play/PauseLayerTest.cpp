// The pause and loading overlay: its modality, its two layouts, its buttons with and without a
// delegate, and the loading gauge's random timeline.
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PlayWorld.h"
#include "play/PauseLayer.h"
#include "play/RandomSource.h"
#include "ui/MeterSprite.h"

using engine::Vec2;

namespace {

// Drives the overlay through a real scene and checks three observers of it: this counting
// delegate, a touch counter lying beneath the overlay, and the recorded calls to the host. The
// fixture's open() builds the scene and runs one step, after which the tests tap nodes or step
// time and read the results. Timeline arithmetic is tested without any scene, on fixed numbers and
// on a long seeded series. Random numbers come from a shared static source, so a test that needs a
// known timeline sets that source before it creates the overlay.
struct RecordingDelegate : PauseDelegate {
    void restartTouched() override { ++restarts; }
    void titleTouched() override { ++titles; }
    void moreAppsTouched() override { ++moreApps; }
    void playTouched() override { ++plays; }
    int restarts = 0, titles = 0, moreApps = 0, plays = 0;
};

// A layer under the overlay that claims every touch it gets.
class TouchCounter : public engine::Layer {
public:
    // The object starts with one reference, which autorelease() hands to the pool, so the caller
    // has to add the layer to a parent to keep it. One-by-one mode is what brings each touch to
    // onTouchBegan below.
    static TouchCounter* create() {
        auto* layer = new TouchCounter();
        layer->init();
        layer->autorelease();
        layer->setTouchMode(TouchMode::OneByOne);
        layer->setTouchEnabled(true);
        return layer;
    }
    // Returning true claims the touch. The count rises only for touches that nothing above this
    // layer has swallowed, so zero means the overlay held them all back.
    bool onTouchBegan(engine::Touch*, engine::Event*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// The fixture can open several overlays in one test. Each open() replaces both the scene and the
// counter, so counts start again from zero, while the fixture's delegate keeps adding up.
class PauseLayerTest : public ::testing::Test {
protected:
    // A running scene with a touch counter under a new overlay (z-order 10).
    PauseLayer* open(bool isLoading, PauseDelegate* delegate) {
        scene = engine::Scene::create();
        counter = TouchCounter::create();
        scene->addChild(counter, 0);
        // A failed creation is passed on as null instead of being added to the scene, so each test
        // can assert on the result itself.
        PauseLayer* overlay = PauseLayer::create(delegate, isLoading);
        if (overlay) scene->addChild(overlay, 10, 10);
        world.runScene(scene);
        // This one step is the loading gauge's time zero. Tests that count frames or seconds start
        // from here.
        world.step();
        return overlay;
    }
    // Looks in two stages, first for the menu and then for the item inside it. A missing menu
    // gives null just as a missing item does, but the overlay itself must not be null.
    engine::Node* item(PauseLayer* overlay, int menuTag, int itemTag) const {
        engine::Node* menu = overlay->getChildByTag(menuTag);
        return menu ? menu->getChildByTag(itemTag) : nullptr;
    }

    playtest::PlayWorld world;
    // These two pointers own nothing. They are null until open() and then refer to the scene and
    // counter of the latest call.
    engine::Scene* scene = nullptr;
    TouchCounter* counter = nullptr;
    RecordingDelegate delegate;
};

// The expected values fit these sums: total is 4 + r0 % 11 / 10; a, c, d and e are 5 + r % 16; b
// and f are 20 + r % 21. The levels fit three shares, 40 + r7 % 21, 40 + r8 % 21 and 20 + r9 % 11,
// scaled to 100. In the second case the shares are 40, 60 and 30, so level1 is 4000/130 and level2
// is 10000/130.
TEST(GaugeTimeline, WorkedOutFromTenNumbers) {
    struct Case {
        std::array<uint32_t, 10> r;
        float total;
        int a, b, c, d, e, f;
        float level1, level2;
        // Durations stand in the order they are played, not in the order a to f. Each is its
        // weight's part of the total: in the second case the weights add up to 160, so a weight of
        // 20 lasts 5 * 20 / 160 = 0.625 s and one of 40 lasts 1.25 s. The long weights b and f
        // land in the fourth and fifth places.
        std::array<float, 6> durations;
    };
    const float third = 1.0f / 3.0f;
    const Case cases[] = {
        // All zero: waits 1/3 s, rises to 40 in 1/3 s, waits 1/3 s, rises to 80 in 4/3 s, waits 4/3 s,
        // rises to 100 in 1/3 s.
        {{}, 4.0f, 5, 20, 5, 5, 5, 20, 40.0f, 80.0f, {third, third, third, 4 * third, 4 * third, third}},
        {{10, 15, 20, 15, 15, 15, 20, 0, 20, 10},
         5.0f,
         20,
         40,
         20,
         20,
         20,
         40,
         4000.0f / 130.0f,
         10000.0f / 130.0f,
         {0.625f, 0.625f, 0.625f, 1.25f, 1.25f, 0.625f}},
        // The largest numbers: only their remainders count.
        {{0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
          0xffffffffu, 0xffffffffu},
         4.3f,
         20,
         23,
         20,
         20,
         20,
         23,
         4300.0f / 109.0f,
         8600.0f / 109.0f,
         {4.3f * 20 / 126, 4.3f * 20 / 126, 4.3f * 20 / 126, 4.3f * 23 / 126, 4.3f * 23 / 126, 4.3f * 20 / 126}},
    };
    for (const Case& c : cases) {
        const PauseLayer::GaugeTimeline t = PauseLayer::makeGaugeTimeline(c.r);
        SCOPED_TRACE(testing::Message() << "r0 = " << c.r[0]);
        EXPECT_FLOAT_EQ(t.total, c.total);
        EXPECT_EQ((std::array<int, 6>{t.a, t.b, t.c, t.d, t.e, t.f}),
                  (std::array<int, 6>{c.a, c.b, c.c, c.d, c.e, c.f}));
        EXPECT_FLOAT_EQ(t.level1, c.level1);
        EXPECT_FLOAT_EQ(t.level2, c.level2);
        const std::array<float, 6> durations = t.durations();
        // Compared with a small tolerance because the timeline may reach the same quotient through
        // a different order of float operations.
        for (size_t i = 0; i < durations.size(); ++i) EXPECT_NEAR(durations[i], c.durations[i], 1e-5f) << i;
    }
}

// Checks the limits over 2000 draws from a fixed seed, so a failure can be repeated. The level
// bounds follow from the extreme shares: level1 lies between 40/130 (30.77) and 60/120 (50),
// level2 between 80/110 (72.73) and 120/140 (85.71). Assertions end the test at the first bad draw
// instead of reporting thousands.
TEST(GaugeTimeline, AnyNumbersGiveFourToFiveSecondsAndRisingLevels) {
    RandomSource::setSeed(20240611);
    for (int run = 0; run < 2000; ++run) {
        std::array<uint32_t, 10> r{};
        for (uint32_t& n : r) n = RandomSource::next();
        const PauseLayer::GaugeTimeline t = PauseLayer::makeGaugeTimeline(r);
        ASSERT_GE(t.total, 4.0f - 1e-6f);
        ASSERT_LE(t.total, 5.0f + 1e-6f);
        float sum = 0;
        for (float d : t.durations()) sum += d;
        // The six phases must fill the total exactly, apart from rounding, or the gauge would
        // finish earlier or later than the timeline says.
        ASSERT_NEAR(sum, t.total, 1e-4f);
        ASSERT_GE(t.level1, 30.7f);
        ASSERT_LE(t.level1, 50.0f);
        ASSERT_GE(t.level2, 72.7f);
        ASSERT_LE(t.level2, 85.8f);
    }
    // The seed is static state that would outlast this test, so the system source is put back for
    // whatever runs next.
    RandomSource::useSystem();
}

TEST_F(PauseLayerTest, AllZeroGaugeFollowsItsTimelineNeverFallsAndEndsAtExactly100) {
    // Has to come before open(), because the timeline is drawn while the overlay is being created.
    RandomSource::setGenerator([] { return 0u; });
    PauseLayer* overlay = open(true, &delegate);
    ASSERT_NE(overlay, nullptr);
    MeterSprite* gauge = overlay->getGauge();
    auto* start =
        dynamic_cast<engine::MenuItem*>(item(overlay, PauseLayer::TAG_START_MENU, PauseLayer::TAG_START_ITEM));
    engine::Node* text = overlay->getChildByTag(PauseLayer::TAG_LOADING_TEXT);
    ASSERT_TRUE(gauge && start && text);

    // Expected level at time t of the all-zero timeline.
    auto expected = [](float t) {
        const float third = 1.0f / 3.0f;
        if (t < third) return 0.0f;
        if (t < 2 * third) return (t - third) / third * 40.0f;
        if (t < 3 * third) return 40.0f;
        if (t < 7 * third) return 40.0f + (t - 3 * third) / (4 * third) * 40.0f;
        if (t < 11 * third) return 80.0f;
        // Elapsed time is a sum of float frames and can pass 4 s slightly, so the last rise is
        // capped at 100.
        return std::fmin(100.0f, 80.0f + (t - 11 * third) / third * 20.0f);
    };
    float previous = gauge->getPercentage();
    EXPECT_EQ(previous, 0.0f);
    // The first step after opening counted as time zero; each later one adds a frame.
    float elapsed = 0.0f;
    int frames = 0;
    // The 400-frame limit ends the loop if the button never becomes enabled; the frame count below
    // then fails the test.
    while (!start->isEnabled() && frames < 400) {
        EXPECT_TRUE(text->isVisible());
        // The steepest rise is 40 in 1/3 s, or 2 per frame at 60 frames a second. A tolerance of
        // 2.5 therefore allows the gauge to be one frame off, but not two on that slope.
        EXPECT_NEAR(gauge->getPercentage(), expected(elapsed), 2.5f) << "at " << elapsed << " s";
        world.step();
        elapsed += testsupport::HeadlessDirector::FRAME_DT;
        ++frames;
        // Equal values have to pass, since the gauge stands still during the waits.
        ASSERT_GE(gauge->getPercentage(), previous) << "at " << elapsed << " s";
        previous = gauge->getPercentage();
    }
    // Ready on the frame the 4.0 s have passed, not one later: 240 frames after time zero.
    EXPECT_EQ(frames, 240);
    EXPECT_EQ(gauge->getPercentage(), 100.0f);
    EXPECT_FALSE(text->isVisible());
    // The update must unschedule itself once full; the 30 further frames then show that nothing
    // moves the gauge any more.
    EXPECT_FALSE(overlay->isScheduled(PauseLayer::METER_UPDATE_KEY));
    world.step(30);
    EXPECT_EQ(gauge->getPercentage(), 100.0f);
}

TEST_F(PauseLayerTest, TheStartButtonOnlyWorksOnceTheGaugeIsFull) {
    RandomSource::setGenerator([] { return 0u; });
    PauseLayer* overlay = open(true, &delegate);
    ASSERT_NE(overlay, nullptr);
    engine::Node* start = item(overlay, PauseLayer::TAG_START_MENU, PauseLayer::TAG_START_ITEM);
    ASSERT_NE(start, nullptr);
    // The all-zero timeline lasts 4.0 s, so 3.9 s is just short of ready and the 0.2 s added later
    // takes it past the end.
    world.stepSeconds(3.9f);
    world.tapNode(start);
    EXPECT_EQ(delegate.plays, 0);
    EXPECT_EQ(counter->began, 0);  // a disabled button still does not let the touch through
    world.stepSeconds(0.2f);
    world.tapNode(start);
    EXPECT_EQ(delegate.plays, 1);
    EXPECT_EQ(overlay->getParent(), scene);  // the delegate leaves; the overlay stays
}

TEST_F(PauseLayerTest, EveryLoadingScreenDrawsANewTimeline) {
    PauseLayer* first = PauseLayer::create(nullptr, true);
    PauseLayer* second = PauseLayer::create(nullptr, true);
    ASSERT_TRUE(first && second);
    const auto& a = first->getGaugeTimeline();
    const auto& b = second->getGaugeTimeline();
    EXPECT_GE(a.total, 4.0f - 1e-6f);
    EXPECT_LE(b.total, 5.0f + 1e-6f);
    // Single fields may well coincide between two random draws, so the test asks only that the
    // timelines are not equal in all nine.
    EXPECT_FALSE(a.total == b.total && a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e &&
                 a.f == b.f && a.level1 == b.level1 && a.level2 == b.level2);
    // A seeded source repeats itself.
    RandomSource::setSeed(99);
    // Kept as a copy, so the comparison does not depend on the layer, which nothing here holds on
    // to.
    const PauseLayer::GaugeTimeline seeded = PauseLayer::create(nullptr, true)->getGaugeTimeline();
    RandomSource::setSeed(99);
    const PauseLayer::GaugeTimeline again = PauseLayer::create(nullptr, true)->getGaugeTimeline();
    EXPECT_EQ(seeded.total, again.total);
    EXPECT_EQ(seeded.level1, again.level1);
    EXPECT_EQ(seeded.level2, again.level2);
}

TEST_F(PauseLayerTest, BothVariantsSwallowEveryTouchOutsideTheirButtons) {
    for (bool isLoading : {false, true}) {
        SCOPED_TRACE(isLoading ? "loading" : "pause");
        PauseLayer* overlay = open(isLoading, &delegate);
        ASSERT_NE(overlay, nullptr);
        for (const Vec2& at : {Vec2(5, 5), Vec2(160, 400), Vec2(315, 470)}) world.tap(at);
        EXPECT_EQ(counter->began, 0);
        // The control half of the test: with the overlay gone, the same tap must reach the
        // counter. Without it, a counter that heard nothing at all would pass too.
        overlay->removeFromParent();
        world.tap(Vec2(160, 400));
        EXPECT_EQ(counter->began, 1);
    }
}

TEST_F(PauseLayerTest, PauseLayout) {
    PauseLayer* overlay = open(false, &delegate);
    ASSERT_NE(overlay, nullptr);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* dimmer = dynamic_cast<engine::LayerColor*>(overlay->getChildByTag(PauseLayer::TAG_DIMMER));
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getOpacity(), 128);
    EXPECT_EQ(dimmer->getColor(), engine::Color3B::BLACK);
    EXPECT_EQ(dimmer->getContentSize(), win);

    engine::Node* reference = overlay->getChildByTag(PauseLayer::TAG_REFERENCE);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->getOpacity(), 0);
    // The invisible reference node anchors the layout: the main menu here, and the gauge, start
    // menu and text in the loading variant, are all placed from its position.
    EXPECT_EQ(reference->getPosition(), Vec2(win.width * 0.5f, win.height * 0.3f));

    engine::Menu* main = overlay->getMenu();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getLocalZOrder(), 6);
    EXPECT_EQ(main->getPosition(), reference->getPosition());
    engine::Node* backToGame = main->getChildByTag(PauseLayer::TAG_BACK_TO_GAME_ITEM);
    engine::Node* backToTitle = main->getChildByTag(PauseLayer::TAG_BACK_TO_TITLE_ITEM);
    ASSERT_TRUE(backToGame && backToTitle);
    const engine::Rect left = backToGame->getBoundingBox();
    const engine::Rect right = backToTitle->getBoundingBox();
    // Together these two lines fix the pair's place for any button widths. With widths 100 and 80
    // the row is 195 wide, so it runs from -97.5 to 97.5 with the gap between 2.5 and 17.5.
    EXPECT_FLOAT_EQ(right.getMinX() - left.getMaxX(), 15.0f);
    EXPECT_FLOAT_EQ(left.getMinX() + right.getMaxX(), 0.0f);  // centred on the menu's origin

    engine::Node* moreAppsMenu = overlay->getChildByTag(PauseLayer::TAG_MORE_APPS_MENU);
    ASSERT_NE(moreAppsMenu, nullptr);
    engine::Node* moreApps = moreAppsMenu->getChildByTag(PauseLayer::TAG_MORE_APPS_ITEM);
    ASSERT_NE(moreApps, nullptr);
    EXPECT_FLOAT_EQ(moreAppsMenu->getPositionX(), main->getPositionX());
    // The second menu sits one button height plus 10 below the first, so a button 40 high puts it
    // 50 lower.
    EXPECT_FLOAT_EQ(moreAppsMenu->getPositionY(),
                    main->getPositionY() - moreApps->getBoundingBox().size.height - 10.0f);
    // The gauge and the start menu belong to the loading variant and must not exist here, not
    // merely be hidden.
    EXPECT_EQ(overlay->getChildByTag(PauseLayer::TAG_GAUGE), nullptr);
    EXPECT_EQ(overlay->getChildByTag(PauseLayer::TAG_START_MENU), nullptr);
}

TEST_F(PauseLayerTest, LoadingLayout) {
    PauseLayer* overlay = open(true, &delegate);
    ASSERT_NE(overlay, nullptr);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    EXPECT_EQ(overlay->getChildByTag(PauseLayer::TAG_DIMMER)->getOpacity(), 192);
    const Vec2 p = overlay->getChildByTag(PauseLayer::TAG_REFERENCE)->getPosition();

    MeterSprite* gauge = overlay->getGauge();
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->getPosition(), p);
    engine::Node* menu = overlay->getChildByTag(PauseLayer::TAG_START_MENU);
    ASSERT_NE(menu, nullptr);
    auto* start = dynamic_cast<engine::MenuItemSprite*>(menu->getChildByTag(PauseLayer::TAG_START_ITEM));
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(start->getDisabledImage()->getColor(), engine::Color3B::GRAY);
    EXPECT_EQ(start->getSelectedImage()->getColor(), engine::Color3B::GRAY);
    const engine::Size button = start->getBoundingBox().size;
    // The menu's origin is the button's centre: half a width plus the 0.05 margin makes 0.55. In a
    // window 320 wide, a button of 100 is centred at 265 and ends at 315.
    EXPECT_FLOAT_EQ(menu->getPositionX(), win.width - 0.55f * button.width);
    EXPECT_FLOAT_EQ(menu->getPositionY(), p.y - 1.3f * button.height);
    // The button's right edge is 0.05 of its width in from the window's edge.
    EXPECT_NEAR(menu->convertToWorldSpace(Vec2(start->getBoundingBox().getMaxX(), 0)).x,
                win.width - 0.05f * button.width, 1e-3f);
    engine::Node* text = overlay->getChildByTag(PauseLayer::TAG_LOADING_TEXT);
    ASSERT_NE(text, nullptr);
    // The text is centred in the space left of the button, whose left edge is 1.05 widths in from
    // the window's right. With the same 320 and 100 that space is 215 wide, so the text stands at
    // 107.5.
    EXPECT_EQ(text->getPosition(), Vec2((win.width - 1.05f * button.width) * 0.5f, p.y - 1.3f * button.height));
    ASSERT_NE(overlay->getChildByTag(PauseLayer::TAG_GAUGE_DRIVER), nullptr);
    // getMenu() gives the pause variant's main menu, so it is null here although a start menu
    // exists.
    EXPECT_EQ(overlay->getMenu(), nullptr);
}

TEST_F(PauseLayerTest, ButtonsReportCloseAndTellTheHost) {
    struct Case {
        const char* name;
        int menuTag, itemTag;
        bool closes;
        std::vector<std::string> hostCalls;
        // A pointer to the delegate's counter, so one loop can check a different button in each
        // case.
        int RecordingDelegate::*count;
    };
    // The tags are plain numbers rather than the PauseLayer constants, so renumbering those
    // constants makes this test fail.
    const Case cases[] = {
        {"back to game", 6, 3, true, {"onSceneEnter"}, &RecordingDelegate::restarts},
        {"back to title", 6, 4, true, {"onSceneEnter", "showInterstitialAdEveryTime"}, &RecordingDelegate::titles},
        {"more apps", 7, 5, false, {}, &RecordingDelegate::moreApps},
    };
    for (bool withDelegate : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (withDelegate ? " with" : " without") << " a delegate");
            RecordingDelegate receiver;
            PauseLayer* overlay = open(false, withDelegate ? &receiver : nullptr);
            ASSERT_NE(overlay, nullptr);
            const engine::RefPtr<PauseLayer> keep(overlay);  // closing it drops its scene's reference
            engine::Node* button = item(overlay, c.menuTag, c.itemTag);
            ASSERT_NE(button, nullptr);
            // Cleared after opening, so that only calls caused by the tap are compared.
            world.host.calls.clear();
            world.tapNode(button);
            EXPECT_EQ(receiver.*c.count, withDelegate ? 1 : 0);
            // The sum over all four counters shows that the tap set off no other callback as well.
            EXPECT_EQ(receiver.restarts + receiver.titles + receiver.moreApps + receiver.plays, withDelegate ? 1 : 0);
            // The expected host calls are the same with and without a delegate, so the overlay has
            // to make them itself and not leave them to its delegate.
            EXPECT_EQ(world.host.names(), c.hostCalls);
            EXPECT_EQ(overlay->getParent() == nullptr, c.closes);
        }
    }
    // The screen codes: the play screen again, or the title.
    RecordingDelegate receiver;
    world.host.calls.clear();
    world.tapNode(item(open(false, &receiver), 6, 3));
    world.tapNode(item(open(false, &receiver), 6, 4));
    // Picks out the scene calls by name, because back to title also asks the host for an advert.
    const auto entered = world.hostCalls("onSceneEnter");
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(std::get<int32_t>(entered[0].args.at(0)), 0);
    EXPECT_EQ(std::get<int32_t>(entered[1].args.at(0)), 1);
}

}  // namespace
