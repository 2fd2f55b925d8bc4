/*
 * Lets keys and a gamepad work a game that is built for touch. A press is routed by what the
 * screen shows: during a run it becomes a touch at the centre, on a menu it moves a highlighted
 * focus or touches the focused button. What the press did is kept in held_ until the key goes up,
 * so the release ends the same thing even if the screen has changed meanwhile. The focus is a
 * plain pointer, checked against a freshly collected list of buttons before use, and update()
 * repairs it and the highlight when scenes or panels change.
 */
#include "desktop/DesktopControls.h"

#include <engine/Director.h>
#include <engine/Layer.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/Ref.h>
#include <engine/Scene.h>
#include <engine/TouchInput.h>

#include <algorithm>
#include <cmath>

#include "desktop/DesktopOverlays.h"
#include "play/GameScene.h"
#include "play/ModalLayer.h"
#include "play/PauseLayer.h"

namespace {

using engine::KeyCode;

constexpr engine::Color4B HIGHLIGHT_COLOR{255, 205, 117, 255};
constexpr float HIGHLIGHT_EDGE = 2.0f;
constexpr float HIGHLIGHT_MARGIN = 3.0f;
// Items whose centres are closer than this vertically share a row in reading order.
constexpr float ROW_SLACK = 8.0f;

// Up and W stand for a touch during a run but do not press buttons: on a menu Up moves the focus
// and W is passed on.
bool isTouchKey(KeyCode key) {
    return key == KeyCode::Space || key == KeyCode::UpArrow || key == KeyCode::W || key == KeyCode::Enter ||
           key == KeyCode::PadA;
}

bool isPressKey(KeyCode key) { return key == KeyCode::Enter || key == KeyCode::Space || key == KeyCode::PadA; }

engine::TouchInput* touches() { return engine::Director::getInstance()->getTouchInput(); }

engine::Rect worldBox(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return engine::transformRect(engine::Rect(0, 0, size.width, size.height), node->getNodeToWorldTransform());
}

engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = worldBox(node);
    return engine::Vec2(box.getMidX(), box.getMidY());
}

bool visibleChain(const engine::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

// The front-most modal layer drawn on the screen: only its buttons can be touched.
void findFrontModal(engine::Node* node, engine::Node*& front) {
    if (!node->isVisible()) return;
    // A later match replaces an earlier one and children are visited after their parent, so the
    // last modal layer in tree order wins, a nested one over its holder. With no match the
    // caller's start value stays.
    if (dynamic_cast<ModalLayer*>(node) && node->isRunning()) front = node;
    for (engine::Node* child : node->getChildren()) findFrontModal(child, front);
}

void collectItems(engine::Node* node, std::vector<engine::MenuItem*>& out) {
    if (!node->isVisible()) return;
    auto* menu = dynamic_cast<engine::Menu*>(node);
    for (engine::Node* child : node->getChildren()) {
        auto* item = dynamic_cast<engine::MenuItem*>(child);
        // An item counts only as a direct child of a menu, and its own children are not searched.
        // Disabled, hidden or zero-width items are left out, so the focus does not land on them.
        if (menu && item) {
            if (menu->isEnabled() && item->isEnabled() && item->isVisible() && item->getContentSize().width > 0)
                out.push_back(item);
        } else {
            collectItems(child, out);
        }
    }
}

bool readingOrder(engine::MenuItem* a, engine::MenuItem* b) {
    const engine::Vec2 pa = centreOf(a);
    const engine::Vec2 pb = centreOf(b);
    if (std::fabs(pa.y - pb.y) > ROW_SLACK) return pa.y > pb.y;
    return pa.x < pb.x;
}

// The screen's main buttons are its large ones: the first of those in reading order (`items` is
// in reading order), so the small icons at a screen's top never take the focus first.
constexpr float MAIN_BUTTON_SHARE = 0.6f;

float areaOf(const engine::Node* node) {
    const engine::Rect box = worldBox(node);
    return box.size.width * box.size.height;
}

// With areas 400, 3000 and 4000 in reading order the limit is 2400, so the 3000 one is chosen
// although it is not the largest. An empty list gives null.
engine::MenuItem* defaultItem(const std::vector<engine::MenuItem*>& items) {
    float largest = 0;
    for (engine::MenuItem* item : items) largest = std::max(largest, areaOf(item));
    for (engine::MenuItem* item : items) {
        if (areaOf(item) >= largest * MAIN_BUTTON_SHARE) return item;
    }
    return nullptr;
}

engine::MenuItem* firstItemOf(engine::Node* menu) {
    if (!menu) return nullptr;
    for (engine::Node* child : menu->getChildren()) {
        if (auto* item = dynamic_cast<engine::MenuItem*>(child)) return item;
    }
    return nullptr;
}

// Activates a button the way its menu would, when a touch could reach it now.
bool activateIfUsable(engine::Node* menuNode, engine::MenuItem* item) {
    auto* menu = dynamic_cast<engine::Menu*>(menuNode);
    if (!menu || !item || !menu->isEnabled() || !item->isEnabled() || !visibleChain(item)) return false;
    // The callback may remove the button's screen.
    engine::RefPtr<engine::MenuItem> keep(item);
    item->activate();
    return true;
}

}  // namespace

// A transition answers None even with a scene running. An open desktop panel is tested before the
// run, since it needs the menu keys while the play scene is still the running one; the pause
// overlay turns the play scene into a menu as well.
DesktopControls::Screen DesktopControls::screen() {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* running = director->getRunningScene();
    if (!running || director->isInTransition()) return Screen::None;
    if (DesktopOverlays::openPanel()) return Screen::Menu;
    GameScene* game = GameScene::sharedGameScene();
    if (game == running && !game->getChildByTag(GameScene::TAG_PAUSE_LAYER)) return Screen::Run;
    return Screen::Menu;
}

std::vector<engine::MenuItem*> DesktopControls::focusableItems() {
    std::vector<engine::MenuItem*> items;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running) return items;
    engine::Node* root = running;
    findFrontModal(running, root);
    collectItems(root, items);
    std::stable_sort(items.begin(), items.end(), readingOrder);
    return items;
}

engine::MenuItem* DesktopControls::getFocusedItem() const { return keyboardMode_ && focusIsValid() ? focus_ : nullptr; }

// focus_ is only compared, not followed, so a button that has been destroyed is found missing
// without being read.
bool DesktopControls::focusIsValid() const {
    if (!focus_) return false;
    const std::vector<engine::MenuItem*> items = focusableItems();
    return std::find(items.begin(), items.end(), focus_) != items.end();
}

bool DesktopControls::key(KeyCode key, bool pressed) {
    if (pressed) {
        lastInputWasKey_ = true;
        // A repeated press of a held key gets the first press's answer and acts no further, so
        // holding an arrow moves the focus once.
        if (held_.count(key)) return held_[key] != Press::Passed;
        const bool used = keyDown(key);
        // keyDown() has already written Touch or Button for a key whose release must end a touch;
        // overwriting that entry would leave the touch down.
        if (!held_.count(key)) held_[key] = used ? Press::Used : Press::Passed;
        return used;
    }
    const auto it = held_.find(key);
    // A key already down when the window got the keyboard: its press went nowhere.
    if (it == held_.end()) return false;
    const Press press = it->second;
    held_.erase(it);
    // The recorded press decides, not the present screen: Space pressed in a run still lifts its
    // touch when the pause overlay has opened in between.
    if (press == Press::Touch) touchKey(key, false);
    if (press == Press::Button) pressKey(key, false);
    return press != Press::Passed;
}

bool DesktopControls::keyDown(KeyCode key) {
    const Screen now = screen();
    if (key == KeyCode::P || key == KeyCode::PadStart) return togglePause();
    if (key == KeyCode::Back) {
        if (DesktopPanel* panel = DesktopOverlays::openPanel()) {
            panel->cancel();
            return true;
        }
        // The play scene has no back key of its own: on the desktop it pauses the run.
        if (now != Screen::Run) return false;
        pauseRun();
        return true;
    }
    if (now == Screen::Run) {
        if (!isTouchKey(key)) return false;
        held_[key] = Press::Touch;
        touchKey(key, true);
        return true;
    }
    // With no screen to act on, the touch and tab keys are reported as used though they do
    // nothing; others, such as Left, are passed on.
    if (now != Screen::Menu) return isTouchKey(key) || key == KeyCode::Tab || key == KeyCode::BackTab;
    switch (key) {
        case KeyCode::UpArrow:
        case KeyCode::PadUp:
            moveFocus(engine::Vec2(0, 1));
            return true;
        case KeyCode::DownArrow:
        case KeyCode::PadDown:
            moveFocus(engine::Vec2(0, -1));
            return true;
        case KeyCode::LeftArrow:
        case KeyCode::PadLeft:
            moveFocus(engine::Vec2(-1, 0));
            return true;
        case KeyCode::RightArrow:
        case KeyCode::PadRight:
            moveFocus(engine::Vec2(1, 0));
            return true;
        case KeyCode::Tab:
            stepFocus(1);
            return true;
        case KeyCode::BackTab:
            stepFocus(-1);
            return true;
        default:
            break;
    }
    if (!isPressKey(key)) return false;
    // A first press only shows where the focus is; the next one presses.
    const bool wasShown = getFocusedItem() != nullptr;
    if (!ensureFocus() || !wasShown) return true;
    held_[key] = Press::Button;
    pressKey(key, true);
    return true;
}

// The touch keys share one finger. Space down, W down, Space up, W up gives touchDown at the first
// and touchUp at the last, so overlapping keys make one long touch.
void DesktopControls::touchKey(KeyCode key, bool pressed) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 centre(visible.width / 2, visible.height / 2);
    if (pressed) {
        const bool first = touchKeys_.empty();
        touchKeys_.insert(key);
        if (first) touches()->touchDown(KEY_TOUCH_ID, centre);
    } else if (touchKeys_.erase(key) && touchKeys_.empty()) {
        touches()->touchUp(KEY_TOUCH_ID, centre);
    }
}

// Needs a valid focus_, which ensureFocus() has secured. The point is kept because the focus may
// move or vanish before the release; the touch then ends where it began.
void DesktopControls::pressKey(KeyCode, bool pressed) {
    if (pressed) {
        pressPoint_ = centreOf(focus_);
        touches()->touchDown(PRESS_TOUCH_ID, pressPoint_);
    } else {
        touches()->touchUp(PRESS_TOUCH_ID, pressPoint_);
    }
}

// Works through the scene's own pause button, so it fails when that button is disabled or hidden,
// and the run is paused by the button's usual callback.
bool DesktopControls::pauseRun() {
    GameScene* game = GameScene::sharedGameScene();
    if (!game || screen() != Screen::Run) return false;
    engine::Menu* menu = game->getPauseMenu();
    return activateIfUsable(menu, firstItemOf(menu));
}

bool DesktopControls::togglePause() {
    if (pauseRun()) return true;
    GameScene* game = GameScene::sharedGameScene();
    // Reached when there was nothing to pause. The resume button is looked for only if the play
    // scene is running with no desktop panel open.
    if (!game || DesktopOverlays::openPanel() || engine::Director::getInstance()->getRunningScene() != game)
        return false;
    auto* overlay = dynamic_cast<PauseLayer*>(game->getChildByTag(GameScene::TAG_PAUSE_LAYER));
    if (!overlay || !overlay->getMenu()) return false;
    auto* resume =
        dynamic_cast<engine::MenuItem*>(overlay->getMenu()->getChildByTag(PauseLayer::TAG_BACK_TO_GAME_ITEM));
    return activateIfUsable(overlay->getMenu(), resume);
}

bool DesktopControls::ensureFocus() {
    keyboardMode_ = true;
    if (focusIsValid()) {
        showHighlight();
        return true;
    }
    setFocus(defaultItem(focusableItems()));
    return focus_ != nullptr;
}

// The direction is one unit along an axis, with y upwards. If no focus was shown, the move only
// shows one; with nothing ahead, the focus stays.
void DesktopControls::moveFocus(const engine::Vec2& direction) {
    const bool wasShown = getFocusedItem() != nullptr;
    if (!ensureFocus() || !wasShown) return;
    const engine::Vec2 from = centreOf(focus_);
    engine::MenuItem* best = nullptr;
    float bestScore = 0;
    for (engine::MenuItem* item : focusableItems()) {
        if (item == focus_) continue;
        const engine::Vec2 to = centreOf(item);
        const float along = (to.x - from.x) * direction.x + (to.y - from.y) * direction.y;
        if (along < 1.0f) continue;
        // Sideways, a button the line of the move passes through is straight ahead: the stage
        // button under a small cell is the next thing down, not a cell further below that lines
        // up with the cell's centre. Others count by their centres.
        const engine::Rect box = worldBox(item);
        const bool ahead = direction.x != 0.0f ? box.getMinY() <= from.y && from.y <= box.getMaxY()
                                               : box.getMinX() <= from.x && from.x <= box.getMaxX();
        const float across = ahead ? 0.0f : std::fabs((to.x - from.x) * direction.y - (to.y - from.y) * direction.x);
        // Moving right from (100, 100), a button centred at (200, 100) scores 100. One at (160,
        // 140) whose box does not reach down to y 100 scores 60 + 2 * 40 = 140, so the straight
        // one wins although it is farther away. On a tie the earlier in reading order stays.
        const float score = along + 2.0f * across;
        if (!best || score < bestScore) {
            best = item;
            bestScore = score;
        }
    }
    if (best) setFocus(best);
}

void DesktopControls::stepFocus(int by) {
    const bool wasShown = getFocusedItem() != nullptr;
    if (!ensureFocus() || !wasShown) return;
    const std::vector<engine::MenuItem*> items = focusableItems();
    const auto it = std::find(items.begin(), items.end(), focus_);
    const long count = static_cast<long>(items.size());
    // Adding count keeps a step back from the first item positive: with 4 items (0 - 1 + 4) % 4 is
    // 3, the last. The list is not empty here, because a shown focus is in it.
    const long index = (it - items.begin() + by + count) % count;
    setFocus(items[static_cast<size_t>(index)]);
}

void DesktopControls::setFocus(engine::MenuItem* item) {
    focus_ = item;
    // Lets update() notice a scene change and drop a pointer into the old scene.
    scene_ = engine::Director::getInstance()->getRunningScene();
    if (item) {
        showHighlight();
    } else {
        hideHighlight();
    }
}

// focus_ is kept, so the next focus key brings the highlight back on the same button if that is
// still usable.
void DesktopControls::pointerDown() {
    keyboardMode_ = false;
    lastInputWasKey_ = false;
    hideHighlight();
}

void DesktopControls::update() {
    const Screen now = screen();
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running != scene_) {
        focus_ = nullptr;
        scene_ = running;
    }
    const DesktopPanel* panel = DesktopOverlays::openPanel();
    // A panel opened after a key press shows its focus at once, one opened by the pointer does
    // not. panel_ remembers the panel, so a later pointer press can switch the mode off without
    // this turning it on again.
    if (panel && panel != panel_ && lastInputWasKey_) keyboardMode_ = true;
    panel_ = panel;
    if (now != Screen::Menu || !keyboardMode_) {
        hideHighlight();
        return;
    }
    // The focused button may have gone, been disabled or been covered by a new panel: the
    // screen's main button takes the focus then.
    if (!focusIsValid()) {
        setFocus(defaultItem(focusableItems()));
    } else {
        showHighlight();
    }
}

void DesktopControls::showHighlight() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!focus_ || !running || !keyboardMode_) return hideHighlight();
    engine::Node* frame = running->getChildByTag(HIGHLIGHT_TAG);
    if (!frame) {
        frame = engine::Node::create();
        if (!frame) return;
        for (int i = 0; i < 4; ++i) {
            if (engine::LayerColor* edge = engine::LayerColor::create(HIGHLIGHT_COLOR, 1, 1))
                frame->addChild(edge, 0, i);
        }
        running->addChild(frame, HIGHLIGHT_Z, HIGHLIGHT_TAG);
    }
    engine::Rect box = worldBox(focus_);
    box.origin.x -= HIGHLIGHT_MARGIN;
    box.origin.y -= HIGHLIGHT_MARGIN;
    box.size.width += 2 * HIGHLIGHT_MARGIN;
    box.size.height += 2 * HIGHLIGHT_MARGIN;
    frame->setPosition(box.origin);
    const float e = HIGHLIGHT_EDGE;
    // Bottom, top, left and right, relative to the frame's corner. A 100 by 40 button gives a 106
    // by 46 frame, with its top edge starting at y 44.
    const engine::Rect edges[4] = {{0, 0, box.size.width, e},
                                   {0, box.size.height - e, box.size.width, e},
                                   {0, 0, e, box.size.height},
                                   {box.size.width - e, 0, e, box.size.height}};
    for (int i = 0; i < 4; ++i) {
        if (engine::Node* edge = frame->getChildByTag(i)) {
            edge->setPosition(edges[i].origin);
            edge->setContentSize(edges[i].size);
        }
    }
}

// The frame is found by its tag in the running scene rather than held in a pointer, which a scene
// change could leave dangling.
void DesktopControls::hideHighlight() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (running && running->getChildByTag(HIGHLIGHT_TAG)) running->removeChildByTag(HIGHLIGHT_TAG);
}
