// Menu items: the touchable entries of a Menu. A plain item with a callback, an item shown by
// nodes (normal, selected, disabled), one shown by image files, and a toggle over sub-items.
#pragma once

#include <engine/Node.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Sprite;

// Called with the item that was activated.
using MenuCallback = std::function<void(Ref* sender)>;
// The target-and-member-function form of a callback.
using MenuHandler = void (Ref::*)(Ref* sender);
template <class T>
MenuHandler menuHandler(void (T::*handler)(Ref*)) {
    return static_cast<MenuHandler>(handler);
}

// Anchor (0.5, 0.5). The menu calls selected() when a touch goes down on the item (or moves onto
// it), unselected() when it leaves or is cancelled, and activate() when it ends on the item.
// Colour and opacity cascade to the item's children.
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const MenuCallback& callback);
    bool init() override;
    bool initWithCallback(const MenuCallback& callback);
    // Wraps `target->*handler(sender)`; the target is not retained.
    bool initWithTarget(Ref* target, MenuHandler handler);

    // Calls the callback with this item when the item is enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setCallback(const MenuCallback& callback) { callback_ = callback; }

    // The item's box in its parent's space (its bounding box).
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item shown by up to three nodes: the normal one, the selected one (shown while pressed)
// and the disabled one (shown while disabled). Missing ones fall back to the normal node. The
// nodes become children at the item's origin with anchor (0, 0); the item's content size is the
// normal node's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  const MenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
    // False when the normal node is missing.
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target, MenuHandler handler);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normalImage_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabledImage_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    // Shows the one image that matches the state.
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int zOrder);

    Node* normalImage_ = nullptr;  // children
    Node* selectedImage_ = nullptr;
    Node* disabledImage_ = nullptr;
};

// A MenuItemSprite whose nodes are sprites of image files (found through FileUtils).
class MenuItemImage : public MenuItemSprite {
public:
    // Null when the normal image cannot be loaded (a missing selected or disabled file is
    // logged and skipped).
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage = "", const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const MenuCallback& callback);
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const MenuCallback& callback);
};

// Cycles through sub-items: activating it moves to the next one (wrapping), then calls the
// callback, so the callback sees the new selected index. Shows only the selected sub-item;
// the toggle's content size is that sub-item's.
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items);
    template <class... Items>
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, MenuItem* first, Items*... rest) {
        return createWithCallback(callback, std::vector<MenuItem*>{first, rest...});
    }
    bool initWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items);
    ~MenuItemToggle() override;

    // Null items are ignored.
    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return subItems_; }
    // An index past the end is ignored.
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return selectedIndex_; }
    // Null when there are no sub-items.
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    std::vector<MenuItem*> subItems_;  // retained
    unsigned selectedIndex_ = 0;
    MenuItem* shownItem_ = nullptr;  // the child currently shown
};

}  // namespace engine
