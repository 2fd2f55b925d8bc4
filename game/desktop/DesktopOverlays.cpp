/*
 * Builds small modal panels and a fading toast from engine layers and labels, and puts them on the
 * running scene. A panel is made by create(), which lays out text and buttons in initPanel(), and
 * is then handed to showPanel(), which attaches it under a fixed tag. That tag is the only record
 * of the open panel: openPanel() looks it up on the scene each time, so nothing here keeps a
 * pointer that could go stale. A button press and the back key both close the panel first and then
 * run their action. Toasts use a tag of their own and remove themselves.
 */
#include "desktop/DesktopOverlays.h"

#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/Label.h>
#include <engine/Layer.h>
#include <engine/Log.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/Scene.h>

#include <algorithm>
#include <cstdio>

#include "services/BestScores.h"
#include "services/GameMode.h"
#include "ui/FontFiles.h"

namespace {

// The game's palette: the dark outline colour for boxes, a light text colour, blue plates.
constexpr engine::Color4B BOX_COLOR{26, 28, 44, 240};
constexpr engine::Color4B BOX_EDGE{244, 244, 244, 255};
constexpr engine::Color4B PLATE_COLOR{59, 93, 201, 255};
constexpr engine::Color4B PLATE_PRESSED{41, 54, 111, 255};
constexpr engine::Color4B TEXT_COLOR{244, 244, 244, 255};
constexpr uint8_t DIMMER_ALPHA = 150;
constexpr float BOX_WIDTH = 280.0f;
constexpr float PADDING = 14.0f;
constexpr float TITLE_SIZE = 20.0f;
constexpr float LINE_SIZE = 10.0f;
constexpr float LINE_GAP = 4.0f;
constexpr float BUTTON_WIDTH = 96.0f;
constexpr float BUTTON_HEIGHT = 30.0f;
constexpr float BUTTON_GAP = 16.0f;
constexpr float EDGE = 2.0f;
constexpr int TOAST_TAG = 9001;

const char* panelFont() { return fontFiles[3]; }

// Null when the label cannot be created. The callers check for this: a panel or plate goes without
// that text, while a toast is not shown at all.
engine::Label* makeLabel(const std::string& text, float size) {
    engine::Label* label = engine::Label::createWithTTF(engine::TTFConfig(panelFont(), size), text);
    if (label) label->setTextColor(TEXT_COLOR);
    return label;
}

// A plate with its word in the middle: the normal or the pressed look of a button.
engine::Node* makePlate(const std::string& text, const engine::Color4B& color) {
    engine::LayerColor* plate = engine::LayerColor::create(color, BUTTON_WIDTH, BUTTON_HEIGHT);
    if (!plate) return nullptr;
    if (engine::Label* label = makeLabel(text, LINE_SIZE * 2)) {
        // The position is in the plate's own coordinates: half of 96 by 30, so (48, 15).
        label->setPosition(BUTTON_WIDTH / 2, BUTTON_HEIGHT / 2);
        plate->addChild(label);
    }
    return plate;
}

engine::Scene* runningScene() { return engine::Director::getInstance()->getRunningScene(); }

}  // namespace

// The new panel belongs to the autorelease pool until a scene takes it, so a caller that never
// shows it need not free it. A panel whose initialisation fails was never handed to the pool and
// is deleted directly.
DesktopPanel* DesktopPanel::create(const std::string& title, const std::vector<std::string>& lines,
                                   std::vector<Button> buttons, std::function<void()> cancel) {
    auto* panel = new DesktopPanel();
    if (panel->initPanel(title, lines, std::move(buttons), std::move(cancel))) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

bool DesktopPanel::initPanel(const std::string& title, const std::vector<std::string>& lines,
                             std::vector<Button> buttons, std::function<void()> cancel) {
    if (!ModalLayer::init()) return false;
    cancel_ = std::move(cancel);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::LayerColor* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, DIMMER_ALPHA)))
        addChild(dimmer, 0);

    // Built top-down from the title; the box is then sized to what it holds and centred.
    std::vector<engine::Label*> labels;
    if (engine::Label* heading = makeLabel(title, TITLE_SIZE)) labels.push_back(heading);
    for (const std::string& line : lines) {
        if (engine::Label* label = makeLabel(line, LINE_SIZE * 2)) labels.push_back(label);
    }
    float textHeight = 0;
    // Every label adds a gap, the last one too, so the space between the text and the buttons is
    // PADDING + LINE_GAP, 18 units.
    for (engine::Label* label : labels) textHeight += label->getContentSize().height + LINE_GAP;
    // Padding above the text, between text and buttons, and below the buttons: a textHeight of 48
    // gives 14 + 48 + 14 + 30 + 14 = 120.
    const float boxHeight = PADDING + textHeight + PADDING + BUTTON_HEIGHT + PADDING;
    const float boxX = (win.width - BOX_WIDTH) / 2;
    const float boxY = (win.height - boxHeight) / 2;
    // The border is a plain rectangle 2 units larger on each side, drawn beneath the box so that
    // only its rim shows.
    if (engine::LayerColor* edge = engine::LayerColor::create(BOX_EDGE, BOX_WIDTH + 2 * EDGE, boxHeight + 2 * EDGE)) {
        edge->setPosition(boxX - EDGE, boxY - EDGE);
        addChild(edge, 1);
    }
    if (engine::LayerColor* box = engine::LayerColor::create(BOX_COLOR, BOX_WIDTH, boxHeight)) {
        box->setPosition(boxX, boxY);
        addChild(box, 2);
    }
    // From here y is the top edge of the next label. Labels are placed by their centre, hence the
    // half height taken off below.
    float y = boxY + boxHeight - PADDING;
    for (engine::Label* label : labels) {
        const float h = label->getContentSize().height;
        label->setPosition(win.width / 2, y - h / 2);
        addChild(label, 3);
        y -= h + LINE_GAP;
    }

    std::vector<engine::MenuItem*> items;
    // Two buttons take 2 * 96 + 16 = 208 units, which puts their centres 56 units left and right
    // of the middle of the screen.
    const float rowWidth = buttons.size() * BUTTON_WIDTH + (buttons.size() - 1) * BUTTON_GAP;
    float x = (win.width - rowWidth) / 2 + BUTTON_WIDTH / 2;
    for (Button& button : buttons) {
        // The callback outlives `buttons`, which ends with this call, so it captures its own copy
        // of the action. It captures the panel as a bare pointer because an owning one would form
        // a cycle through the menu and its item.
        auto action = std::move(button.action);
        // The panel is held while its button runs: closing it may be the last reference.
        engine::MenuItemSprite* item = engine::MenuItemSprite::create(
            makePlate(button.text, PLATE_COLOR), makePlate(button.text, PLATE_PRESSED), [this, action](engine::Ref*) {
                engine::RefPtr<DesktopPanel> keep(this);
                // Closed before the action runs, so openPanel() no longer finds this panel and the
                // action is free to open another.
                close();
                if (action) action();
            });
        // x is not advanced for a button that could not be made, so the next one takes its place.
        if (!item) continue;
        item->setPosition(x, boxY + PADDING + BUTTON_HEIGHT / 2);
        items.push_back(item);
        x += BUTTON_WIDTH + BUTTON_GAP;
    }
    buttons_ = engine::Menu::createWithArray(items);
    if (buttons_) {
        // The items were placed in the panel's coordinates, so the menu has to sit at the origin
        // or the whole row would shift.
        buttons_->setPosition(0, 0);
        addChild(buttons_, 4);
    }
    return true;
}

void DesktopPanel::cancel() {
    engine::RefPtr<DesktopPanel> keep(this);
    // A local copy, run after closing, in the same order as a button press. With an empty action
    // the back key just closes the panel.
    auto action = cancel_;
    close();
    if (action) action();
}

void DesktopPanel::close() {
    // A panel that is already off the scene is left alone, so closing twice does no harm.
    if (getParent()) removeFromParent();
}

namespace DesktopOverlays {

DesktopPanel* openPanel() {
    engine::Scene* scene = runningScene();
    return scene ? dynamic_cast<DesktopPanel*>(scene->getChildByTag(DesktopPanel::TAG)) : nullptr;
}

bool showPanel(DesktopPanel* panel) {
    engine::Scene* scene = runningScene();
    if (!scene || !panel) return false;
    // Removing the old panel first keeps at most one child under TAG, which openPanel() relies on.
    if (DesktopPanel* open = openPanel()) open->close();
    scene->addChild(panel, DesktopPanel::Z_ORDER, DesktopPanel::TAG);
    return true;
}

bool showQuitPrompt(const std::function<void()>& quit) {
    return showPanel(DesktopPanel::create("Quit?", {}, {{"Yes", quit}, {"No", nullptr}}, nullptr));
}

// Gives lines such as "Easy:  100%  45%  -", with the best rank first. Only GAME_MODE_NORMAL
// records are read.
std::vector<std::string> rankingLines() {
    // The stage select's names for the three stages.
    static const char* const names[] = {"Easy", "Normal", "Hard"};
    std::vector<std::string> lines;
    for (int stage = 1; stage <= 3; ++stage) {
        std::string line = names[stage - 1];
        line += ":";
        for (int rank = 1; rank <= BestScores::RANKS; ++rank) {
            const long long score = BestScores::get(GAME_MODE_NORMAL, stage, rank);
            char cell[32];
            if (score > 0) {
                // Scores are stored in hundredths of a percent and the division drops the rest:
                // 4567 shows as 45%, and 9999 as 99% rather than 100%. Even the largest long long
                // leaves 17 digits here, which fits the cell.
                std::snprintf(cell, sizeof cell, "  %lld%%", score / 100);
            } else {
                std::snprintf(cell, sizeof cell, "  -");
            }
            line += cell;
        }
        lines.push_back(line);
    }
    return lines;
}

bool showRanking() {
    return showPanel(DesktopPanel::create("Best runs", rankingLines(), {{"Close", nullptr}}, nullptr));
}

bool showNeedsPhone() {
    return showPanel(
        DesktopPanel::create("On the phone", {"This opens in the", "phone version."}, {{"OK", nullptr}}, nullptr));
}

bool showToast(const std::string& text) {
    engine::Scene* scene = runningScene();
    if (!scene) return false;
    // The toast still showing goes first, so quick repeats replace each other instead of piling
    // up.
    scene->removeChildByTag(TOAST_TAG);
    engine::Label* label = makeLabel(text, LINE_SIZE * 2);
    if (!label) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Size size = label->getContentSize();
    // The padding is 14 units at each side but only 7 above and below: a text of 100 by 20 gets a
    // plate of 128 by 34.
    engine::LayerColor* toast = engine::LayerColor::create(BOX_COLOR, size.width + 2 * PADDING, size.height + PADDING);
    if (!toast) return false;
    toast->setPosition((win.width - toast->getContentSize().width) / 2, win.height * 0.12f);
    label->setPosition(toast->getContentSize().width / 2, toast->getContentSize().height / 2);
    toast->addChild(label);
    // Without this FadeOut would fade only the plate, and the text would stay at full strength
    // until it was removed.
    toast->setCascadeOpacityEnabled(true);
    scene->addChild(toast, DesktopPanel::Z_ORDER + 1, TOAST_TAG);
    toast->runAction(engine::Sequence::create(
        {engine::DelayTime::create(TOAST_SECONDS), engine::FadeOut::create(0.3f), engine::RemoveSelf::create()}));
    return true;
}

}  // namespace DesktopOverlays
