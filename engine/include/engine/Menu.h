// The menu: a layer that routes touches to its items.
#pragma once

#include <engine/Layer.h>
#include <engine/MenuItem.h>

#include <vector>

namespace engine {

// A layer (anchor (0.5, 0.5) ignored, content size = the window) positioned at the window's
// centre by default; items are positioned relative to the menu's origin. It registers a
// swallowing one-by-one touch listener that claims a touch only when the touch begins on one
// of its visible, enabled items while the menu is enabled and visible. The item under the
// moving touch is selected, the one it leaves unselected, and the item under the touch's end
// is activated. Colour and opacity cascade to the items.
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <class... Items>
    static Menu* create(MenuItem* first, Items*... rest) {
        return createWithArray(std::vector<MenuItem*>{first, rest...});
    }
    bool init() override;
    // Null items are skipped.
    bool initWithArray(const std::vector<MenuItem*>& items);

    // Lays the items side by side (left to right, top to bottom), `padding` points apart, the
    // row or column centred on the menu's origin. Widths and heights are content × scale.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5.0f); }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5.0f); }
    void alignItemsVerticallyWithPadding(float padding);

    // A disabled menu claims no touch; disabling it while a touch is tracked unselects the item.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The item currently under a tracked touch, or null.
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

private:
    // The front-most visible, enabled item whose box holds the touch, or null.
    MenuItem* itemForTouch(const Touch* touch) const;
    void stopTracking();

    bool enabled_ = true;
    bool tracking_ = false;
    int trackedTouchId_ = -1;
    // Held so an item removed while pressed can still be unselected safely.
    RefPtr<MenuItem> selectedItem_;
};

}  // namespace engine
