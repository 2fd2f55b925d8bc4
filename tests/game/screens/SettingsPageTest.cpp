// The settings page over the title: reached from the icon row, modal, its switches stored as
// they are pressed and shown again from the store, left by its back button or the back key, and
// reporting only its own screen code and the title's.
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <gtest/gtest.h>

#include "AppWorld.h"
#include "host/platform_bridge.h"
#include "screens/SettingsLayer.h"
#include "screens/TitleLayer.h"
#include "services/PlayOptions.h"

using apptest::AppWorld;

namespace {

// Passes a null parent on as null, so nested calls can follow a path of tags without checking each
// step.
engine::Node* child(const engine::Node* parent, int tag) { return parent ? parent->getChildByTag(tag) : nullptr; }

class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.launched());
        title = world.screen<TitleLayer>();
        ASSERT_NE(title, nullptr);
        // Lets the title run one frame before the log is emptied, so the lists compared in the
        // tests start with the page's own calls.
        world.step();
        world.clearCalls();
    }
    engine::Node* icon(int tag) const { return child(child(title, TitleLayer::TAG_ICON_MENU), tag); }
    // Looks the page up anew on each call, since it comes and goes during a test. Null means that
    // it is closed.
    SettingsLayer* page() const { return dynamic_cast<SettingsLayer*>(child(title, TitleLayer::TAG_SETTINGS)); }
    // Steps one frame after the tap before looking for the page. Returns null if none has opened.
    SettingsLayer* openPage() {
        world.tapNode(icon(TitleLayer::TAG_SETTINGS_ITEM));
        world.step();
        return page();
    }
    // Goes through page(), so it always refers to the page now open and gives null when there is
    // none.
    engine::MenuItemToggle* toggle(int tag) const {
        return dynamic_cast<engine::MenuItemToggle*>(child(child(page(), SettingsLayer::TAG_MENU), tag));
    }

    AppWorld world;
    TitleLayer* title = nullptr;
};

TEST_F(SettingsPageTest, TheIconRowEndsWithTheSettingsIcon) {
    engine::Node* help = icon(TitleLayer::TAG_HELP_ITEM);
    engine::Node* settings = icon(TitleLayer::TAG_SETTINGS_ITEM);
    ASSERT_NE(help, nullptr);
    ASSERT_NE(settings, nullptr);
    const engine::Vec2 helpCentre = apptest::worldCentre(help);
    const engine::Vec2 settingsCentre = apptest::worldCentre(settings);
    EXPECT_FLOAT_EQ(settingsCentre.y, helpCentre.y);
    // Comparing edges and not centres also rules out an overlap of the two icons.
    EXPECT_GT(settings->getBoundingBox().getMinX(), help->getBoundingBox().getMaxX());
}

TEST_F(SettingsPageTest, OpensModalReportingItsOwnCodeAndStoresEachSwitchAtOnce) {
    SettingsLayer* opened = openPage();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(world.host.names(), std::vector<std::string>{"onSceneEnter"});
    // The number is written out instead of a constant, so a renumbering in the code fails here.
    EXPECT_EQ(world.screenCodes(), std::vector<int>{6}) << "the code the host is told for this page";
    EXPECT_EQ(world.sounds, std::vector<std::string>{"SE_Button.mp3"});
    ASSERT_NE(toggle(SettingsLayer::TAG_ONE_SWITCH_ITEM), nullptr);
    ASSERT_NE(toggle(SettingsLayer::TAG_SLOW_ITEM), nullptr);
    // Index 0 is off and index 1 is on; both options start off.
    EXPECT_EQ(toggle(SettingsLayer::TAG_ONE_SWITCH_ITEM)->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle(SettingsLayer::TAG_SLOW_ITEM)->getSelectedIndex(), 0u);

    // The title's buttons under the page do not answer, and a second press of the icon opens
    // no second page.
    world.clearCalls();
    world.tapNode(child(child(title, TitleLayer::TAG_MORE_APPS_MENU), TitleLayer::TAG_MORE_APPS_ITEM));
    world.tapNode(icon(TitleLayer::TAG_SETTINGS_ITEM));
    world.step();
    // An empty log covers both taps: neither the button below nor the icon got through to the
    // host.
    EXPECT_TRUE(world.host.calls.empty());
    EXPECT_EQ(page(), opened);

    // Each row holds the state of both options after its press, so the rows depend on their order.
    // The last one leaves the first option off and the second on, which gives the reopened page
    // two different states to show.
    const struct {
        int item;
        bool oneSwitch, slow;
    } presses[] = {
        {SettingsLayer::TAG_ONE_SWITCH_ITEM, true, false},
        {SettingsLayer::TAG_SLOW_ITEM, true, true},
        {SettingsLayer::TAG_ONE_SWITCH_ITEM, false, true},
    };
    for (const auto& press : presses) {
        world.tapNode(toggle(press.item));
        EXPECT_EQ(PlayOptions::getOneSwitchJet(), press.oneSwitch);
        EXPECT_EQ(PlayOptions::getSlowSpeed(), press.slow);
    }
    EXPECT_TRUE(world.host.calls.empty()) << "the switches call nothing in the host";

    world.tapNode(child(child(page(), SettingsLayer::TAG_MENU), SettingsLayer::TAG_BACK_ITEM));
    world.step();
    EXPECT_EQ(page(), nullptr);
    // Closing makes the title report its code again, once, and causes no other call.
    EXPECT_EQ(world.host.names(), std::vector<std::string>{"onSceneEnter"});
    EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_TITLE});

    // A new page shows the stored states.
    ASSERT_NE(openPage(), nullptr);
    EXPECT_EQ(toggle(SettingsLayer::TAG_ONE_SWITCH_ITEM)->getSelectedIndex(), 0u);
    // The first page opened with 0 here, so 1 can only come from the stored option.
    EXPECT_EQ(toggle(SettingsLayer::TAG_SLOW_ITEM)->getSelectedIndex(), 1u);
}

TEST_F(SettingsPageTest, TheBackKeyClosesThePageAndOnlyThenAsksForTheExitPrompt) {
    ASSERT_NE(openPage(), nullptr);
    world.clearCalls();
    // Sends press and release separately, because a combined press could not show which of the two
    // closes the page.
    world.platform().keyDown(engine::KeyCode::Back);
    EXPECT_TRUE(world.host.calls.empty());
    EXPECT_NE(page(), nullptr) << "closes on the release";
    world.platform().keyUp(engine::KeyCode::Back);
    world.step();
    EXPECT_EQ(page(), nullptr);
    // The exact list also rules out that the key press which closes the page asks for the exit
    // prompt as well.
    EXPECT_EQ(world.host.names(), std::vector<std::string>{"onSceneEnter"});
    EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_TITLE});

    // With the page gone the same key now reaches the title, which answers with the prompt alone.
    world.clearCalls();
    world.platform().pressBack();
    EXPECT_EQ(world.host.names(), std::vector<std::string>{"showExitAd"});
}

}  // namespace
