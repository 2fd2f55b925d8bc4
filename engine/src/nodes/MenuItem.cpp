/*
 * Builds clickable menu nodes: a base item holding a callback with enabled and selected flags, an
 * item that shows one of up to three images according to those flags, a variant that loads the
 * images from files, and a toggle that steps through sub-items. The factories allocate, run an
 * init method, then hand the object to autorelease or delete it on failure. State changes go to
 * the base class first, after which the derived class refreshes its pictures or passes the change
 * on to its sub-items. Activation ends in the stored callback.
 */
#include <engine/MenuItem.h>

#include <engine/Sprite.h>

namespace engine {

// --- MenuItem --------------------------------------------------------------------------------

MenuItem* MenuItem::create() { return createAutoreleased<MenuItem>(); }

MenuItem* MenuItem::create(const MenuCallback& callback) {
    MenuItem* item = new MenuItem();
    if (item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    // Deleting directly is right here because autorelease has not been called; once the pool holds
    // the item, it must be left to reference counting.
    delete item;
    return nullptr;
}

// An item without a callback is valid: it can be selected and enabled, and activate then does
// nothing.
bool MenuItem::init() { return initWithCallback(nullptr); }

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    callback_ = callback;
    enabled_ = true;
    selected_ = false;
    return true;
}

// A null target or handler still gives a working item, just one with an empty callback. The lambda
// keeps target as a bare pointer without retaining it, so target must live as long as the item can
// be activated.
bool MenuItem::initWithTarget(Ref* target, MenuHandler handler) {
    MenuCallback callback;
    if (target && handler) {
        callback = [target, handler](Ref* sender) { (target->*handler)(sender); };
    }
    return initWithCallback(callback);
}

void MenuItem::activate() {
    if (enabled_ && callback_) {
        // The callback may drop the last reference to this item (removing its menu, say).
        RefPtr<MenuItem> keepAlive(this);
        // Running a copy keeps the function and its captures alive even if callback_ is reassigned
        // during the call.
        MenuCallback callback = callback_;
        callback(this);
    }
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

// --- MenuItemSprite --------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    MenuItemSprite* item = new MenuItemSprite();
    if (item->initWithNormalSprite(normal, selected, disabled, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    // The base init must come before the images: it sets up the node they are added to, and the
    // enabled_ and selected_ flags that decide which of them is visible.
    if (!normal || !initWithCallback(callback)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                                          MenuHandler handler) {
    if (!normal || !initWithTarget(target, handler)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// slot is a reference to one of the three image members, so assigning to it changes that member.
// Example: with A as both normal and selected image, replacing the selected one by B leaves A a
// child, because normalImage_ still equals A.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int zOrder) {
    if (image == slot) return;
    // One node can fill two slots; it stays a child while any slot still names it.
    Node* old = slot;
    // Assign before the comparison below; otherwise old would still match its own slot and would
    // not be removed.
    slot = image;
    if (old && old != normalImage_ && old != selectedImage_ && old != disabledImage_) removeChild(old, true);
    // A node already added through another slot is not added or positioned a second time.
    if (image && image->getParent() != this) {
        addChild(image, zOrder);
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    if (!image) return;  // an item always has a normal image
    replaceImage(normalImage_, image, 0);
    // The normal image alone sets the item's size. This also runs when the same image is passed
    // again, so it picks up a changed image size.
    setContentSize(image->getContentSize());
}

// Null empties the slot, and a selected item then shows its normal image.
void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(selectedImage_, image, 0); }

void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(disabledImage_, image, 0); }

// Disabled wins over selected, and a state without its own image falls back: a disabled item with
// no disabled image shows the selected one if it is selected, otherwise the normal one.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normalImage_;
    if (!enabled_ && disabledImage_) {
        shown = disabledImage_;
    } else if (selected_ && selectedImage_) {
        shown = selectedImage_;
    }
    // Hide everything first and show one afterwards. If one node fills two slots, handling the
    // slots one by one could hide the node just shown.
    for (Node* image : {normalImage_, selectedImage_, disabledImage_}) {
        if (image) image->setVisible(false);
    }
    if (shown) shown->setVisible(true);
}

void MenuItemSprite::selected() {
    // The base call must come first because updateImagesVisibility reads the flag it sets.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// --- MenuItemImage ---------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const MenuCallback& callback) {
    MenuItemImage* item = new MenuItemImage();
    if (item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const MenuCallback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const MenuCallback& callback) {
    // Sprite::create logs the file and the reason when an image cannot be loaded.
    Sprite* normal = Sprite::create(normalImage);
    if (!normal) return false;
    // Only the normal image is required. If this one or the disabled one is not named or cannot be
    // loaded, its slot stays null and the fallback images are used.
    Sprite* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    Sprite* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    return initWithNormalSprite(normal, selected, disabled, callback);
}

// --- MenuItemToggle --------------------------------------------------------------------------

MenuItemToggle* MenuItemToggle::createWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items) {
    MenuItemToggle* toggle = new MenuItemToggle();
    if (toggle->initWithCallback(callback, items)) {
        toggle->autorelease();
        return toggle;
    }
    delete toggle;
    return nullptr;
}

// Null entries in items are skipped, and an empty list is accepted; getSelectedItem then returns
// null.
bool MenuItemToggle::initWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::initWithCallback(callback)) return false;
    for (MenuItem* item : items) addSubItem(item);
    selectedIndex_ = 0;
    if (!subItems_.empty()) setSelectedIndex(0);
    return true;
}

// Balances the retain made for each entry in addSubItem, including an item that was added twice.
MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* item : subItems_) item->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    // The list needs its own reference because hidden sub-items are not children of the toggle.
    item->retain();
    subItems_.push_back(item);
    if (subItems_.size() == 1) setSelectedIndex(0);
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= subItems_.size()) return;
    // Stored before the early return below, since the same item may sit at two indices and the
    // index must change even though the picture does not.
    selectedIndex_ = index;
    MenuItem* item = subItems_[index];
    if (item == shownItem_) return;
    // Sub-items keep their actions while hidden, so they are swapped without clean-up.
    if (shownItem_) removeChild(shownItem_, false);
    shownItem_ = item;
    addChild(item, 0);
    const Size size = item->getContentSize();
    setContentSize(size);
    // Sub-items have a centred anchor from MenuItem::initWithCallback, so half the size fills the
    // toggle exactly: an 80 by 40 item goes to (40, 20).
    item->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_] : nullptr;
}

// Steps to the next sub-item before the callback runs, so the callback sees the new selection.
// With three items, index 2 becomes (2 + 1) % 3 = 0. The callback run is the toggle's; those of
// the sub-items are not called.
void MenuItemToggle::activate() {
    if (!enabled_) return;
    if (!subItems_.empty()) setSelectedIndex((selectedIndex_ + 1) % static_cast<unsigned>(subItems_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are updated too, so that each has the right state when it is shown later.
    for (MenuItem* item : subItems_) item->setEnabled(enabled);
}

}  // namespace engine
