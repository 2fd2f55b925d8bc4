// The image button of every screen: a menu item whose normal, selected and disabled images are
// sprites of named sprite frames. Pressing it shows the selected image, tints it with the
// selected colour and eases it in 0.1 s to its normal scale times selectedScaleRatio; leaving
// or releasing it returns it to its normal look.
//
// The press animation is one scale action tagged PRESS_ACTION_TAG. A press that comes while the
// previous release animation still runs keeps the normal scale and colour stored before, so an
// item never creeps smaller or larger over quick repeated presses.
#pragma once

#include <engine/MenuItem.h>
#include <engine/Types.h>

#include <string>

class MenuItemSpriteFrame : public engine::MenuItemSprite {
public:
    static constexpr int PRESS_ACTION_TAG = static_cast<int>(0xC0C05002u);  // -1061138430
    static constexpr float PRESS_DURATION = 0.1f;

    // An item of the frames named (an empty name gives no image); null, with a "SPRITE" error
    // line, when the normal frame is missing.
    static MenuItemSpriteFrame* create(const std::string& normalFrame, const std::string& selectedFrame,
                                       const std::string& disabledFrame, const engine::MenuCallback& callback);
    static MenuItemSpriteFrame* create(const std::string& normalFrame, const std::string& selectedFrame,
                                       const std::string& disabledFrame);
    static MenuItemSpriteFrame* create(const std::string& normalFrame, const std::string& selectedFrame,
                                       const engine::MenuCallback& callback);
    // The same with the target-and-member-function form of the callback.
    static MenuItemSpriteFrame* create(const std::string& normalFrame, const std::string& selectedFrame,
                                       const std::string& disabledFrame, engine::Ref* target,
                                       engine::MenuHandler selector);
    static MenuItemSpriteFrame* create(const std::string& normalFrame, const std::string& selectedFrame,
                                       engine::Ref* target, engine::MenuHandler selector);

    void setSelectedScaleRatio(float ratio) { selectedScaleRatio = ratio; }
    float getSelectedScaleRatio() const { return selectedScaleRatio; }
    void setSelectedColor(const engine::Color3B& color) { selectedColor = color; }
    const engine::Color3B& getSelectedColor() const { return selectedColor; }
    // The look the item returns to: the scale and colour stored at the last fresh press.
    float getNormalScaleX() const { return normalScaleX; }
    float getNormalScaleY() const { return normalScaleY; }
    const engine::Color3B& getNormalColor() const { return normalColor; }

    // Touch ended on the item: back to the normal look at once, then the callback. Nothing at
    // all when disabled.
    void activate() override;
    // Touch went down on the item: the press animation and colour (image only when disabled).
    void selected() override;
    // Touch left the item or was cancelled: the animation back (image only when disabled).
    void unselected() override;

protected:
    MenuItemSpriteFrame() = default;

private:
    template <class Initialise>
    static MenuItemSpriteFrame* make(const std::string& normalFrame, const std::string& selectedFrame,
                                     const std::string& disabledFrame, Initialise&& initialise);

    float selectedScaleRatio = 1.0f;
    float normalScaleX = 1.0f;
    float normalScaleY = 1.0f;
    engine::Color3B normalColor = engine::Color3B::WHITE;
    engine::Color3B selectedColor = engine::Color3B::WHITE;
};
