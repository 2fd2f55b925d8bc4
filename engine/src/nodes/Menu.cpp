/*
 * Lets one touch at a time press, slide between and activate the menu's items. A touch that begins
 * on an item is tracked by its id; moves hand the selection to whichever item lies under it, and
 * lifting it activates the item found there. Cancelling, disabling the menu or leaving the scene
 * ends the press without activating anything. The selected item is held by a counted reference for
 * as long as it is pressed.
 */
#include <engine/Menu.h>

#include <engine/Director.h>
#include <engine/MenuItem.h>

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    enabled_ = true;
    tracking_ = false;
    selectedItem_.reset();
    const Size winSize = Director::getInstance()->getWinSize();
    // The menu's origin is the window centre, so item positions are offsets from there.
    setPosition(Vec2(winSize.width * 0.5f, winSize.height * 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    int z = 0;
    for (MenuItem* item : items) {
        // Rising z values keep the items in list order, with later ones in front; null entries are
        // skipped.
        if (item) addChild(item, z++);
    }
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    sortChildrenIfNeeded();
    // Starting at -padding cancels the padding added after the last item. Widths 40 and 60 with
    // padding 10 total 110, so the row runs from -55 to 55 and the items are placed at -35 and 25.
    float width = -padding;
    for (Node* child : children_) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width * 0.5f;
    for (Node* child : children_) {
        const float childWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + childWidth * 0.5f, 0.0f));
        x += childWidth + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    sortChildrenIfNeeded();
    float height = -padding;
    for (Node* child : children_) height += child->getContentSize().height * child->getScaleY() + padding;
    // The first child goes on top and y falls from there, as the y axis points up.
    float y = height * 0.5f;
    for (Node* child : children_) {
        const float childHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0.0f, y - childHeight * 0.5f));
        y -= childHeight + padding;
    }
}

void Menu::setEnabled(bool enabled) {
    // Releases a pressed item first, so it does not stay highlighted in a disabled menu.
    if (!enabled) stopTracking();
    enabled_ = enabled;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    sortChildrenIfNeeded();
    const Vec2 location = touch->getLocation();
    // Front-most first: later children are drawn in front.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Testing in the item's own space takes its scale and rotation into account.
        const Vec2 local = item->convertToNodeSpace(location);
        const Size& size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* event) {
    if (tracking_ || !enabled_) return false;
    // A hidden ancestor hides the menu too, so the whole parent chain is checked.
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    tracking_ = true;
    trackedTouchId_ = touch->getId();
    selectedItem_.reset(item);
    item->selected();
    return true;
}

// The selection may become empty while the touch is off all items; tracking goes on, so sliding
// back selects again.
void Menu::onTouchMoved(Touch* touch, Event* event) {
    if (!tracking_ || touch->getId() != trackedTouchId_) return;
    MenuItem* item = itemForTouch(touch);
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset(item);
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
    if (!tracking_ || touch->getId() != trackedTouchId_) return;
    // The end may arrive at a place no move reported: follow it there first.
    onTouchMoved(touch, event);
    // The local reference keeps the item alive through its callback. Tracking is cleared before
    // that, so a callback that disables or removes the menu finds no press left to end.
    RefPtr<MenuItem> item = selectedItem_;
    tracking_ = false;
    trackedTouchId_ = -1;
    selectedItem_.reset();
    if (!item) return;
    // The callback may remove the menu; it stays alive until the callback returns.
    RefPtr<Menu> keepMenu(this);
    item->unselected();
    item->activate();
}

void Menu::onTouchCancelled(Touch* touch, Event* event) {
    if (!tracking_ || touch->getId() != trackedTouchId_) return;
    stopTracking();
}

void Menu::stopTracking() {
    RefPtr<MenuItem> item = selectedItem_;
    selectedItem_.reset();
    tracking_ = false;
    trackedTouchId_ = -1;
    if (item) item->unselected();
}

// Ends a press in progress, since the menu may leave the scene before the touch is lifted.
void Menu::onExit() {
    stopTracking();
    Layer::onExit();
}

}  // namespace engine
