// Text labels: TrueType text rendered through SDL2_ttf into one texture, or bitmap-font text
// (AngelCode text format) drawn as one quad per glyph of the font's page textures.
#pragma once

#include <engine/Node.h>
#include <engine/Types.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture2D;
struct LoadedBMFont;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// How a TrueType label is drawn. Copy it, change a field and hand it back with setTTFConfig
// to change one setting (for example the size) and keep the others.
struct TTFConfig {
    std::string fontFilePath;  // a name found through FileUtils ("fonts/x.ttf")
    float fontSize = 12.0f;    // points
    int outlineSize = 0;       // points; 0 = no outline

    TTFConfig() = default;
    TTFConfig(std::string path, float size, int outline = 0)
        : fontFilePath(std::move(path)), fontSize(size), outlineSize(outline) {}
};

// A label's anchor is (0.5, 0.5). Its content size is in points: the laid-out text (or the
// fixed dimensions when set) in texture pixels ÷ the content scale factor; TrueType text is
// rendered at size × that factor so it stays crisp. Colour and opacity apply to every glyph.
// Text changes re-layout at once, so the content size is right straight after setString.
class Label : public Node {
public:
    // A TrueType label; null, with one error line naming the font and the reason, when the font
    // cannot be opened or the size is unusable.
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::Left, int maxLineWidth = 0);
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size(0, 0), TextHAlignment hAlignment = TextHAlignment::Left,
                                TextVAlignment vAlignment = TextVAlignment::Top);
    // A bitmap-font label; null, with one error line naming the file and the reason, when the
    // .fnt or a page is missing or bad. imageOffset shifts every glyph (points). Characters the
    // font lacks are skipped with one error line per text.
    static Label* createWithBMFont(const std::string& fntFilePath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::Left, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2(0, 0));
    static Label* create();

    bool init() override;
    ~Label() override;

    // Switches to (or reconfigures) TrueType; false, keeping the previous font, on failure.
    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return ttfConfig_; }
    // Switches to a bitmap font; false, keeping the previous font, on failure.
    bool setBMFontFilePath(const std::string& fntFilePath, const Vec2& imageOffset = Vec2(0, 0));
    const std::string& getBMFontFilePath() const { return bmFontPath_; }
    bool isTTF() const { return kind_ == Kind::TTF; }
    bool isBMFont() const { return kind_ == Kind::BMFont; }

    // UTF-8 text; "\n" breaks lines.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setAlignment(TextHAlignment h) { setAlignment(h, vAlignment_); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlignment_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlignment_, v); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // Fixed box in points (0 = fit the text in that direction); text wraps at a fixed width
    // and is aligned inside the box.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    void setHeight(float height) { setDimensions(dimensions_.width, height); }
    // Wrap width in points without fixing the box (0 = no wrapping).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }

    // Fill colour of TrueType text (the node colour tints it further). Default white.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // TrueType only: an outline of `outlineSize` points (a negative size keeps the current one)
    // around the glyphs. Grows the label by the outline on every side.
    void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    void disableEffect();
    const Color4B& getOutlineColor() const { return outlineColor_; }

    // Laid-out figures, for layout code and tests: lines of the current text, the line height in
    // points, and (bitmap fonts) the glyph quads drawn.
    int getStringNumLines() const { return lineCount_; }
    float getLineHeight() const;
    size_t getGlyphQuadCount() const { return glyphs_.size(); }
    // The texture TrueType text is rendered into (null for bitmap fonts or empty text); the
    // text is rendered on the first call after a change, or when the label is first drawn.
    Texture2D* getTextTexture();

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    enum class Kind { None, TTF, BMFont };
    struct Glyph {
        Rect rect;  // points, in the label's space
        float u0, v0, u1, v1;
        int page;
    };

    void relayout();
    void layoutTTF();
    void layoutBMFont();
    void releaseTextTexture();
    void renderTextTexture();

    Kind kind_ = Kind::None;
    TTFConfig ttfConfig_;
    std::string bmFontPath_;
    std::shared_ptr<const LoadedBMFont> bmFont_;
    std::vector<Texture2D*> pageTextures_;  // retained, indexed by page id
    Vec2 imageOffset_;

    std::string text_;
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    Size dimensions_;
    float maxLineWidth_ = 0.0f;
    Color4B textColor_ = Color4B::WHITE;
    Color4B outlineColor_ = Color4B::BLACK;
    bool outlineEnabled_ = false;
    int lineCount_ = 0;

    // TrueType text laid out but not yet rendered: its size and content are known at layout, the
    // pixels are only needed when it is drawn (a score changing every frame renders once).
    struct PendingText {
        std::vector<std::string> lines;
        std::vector<int> left;  // pixels, per line
        int top = 0, lineSkip = 0, width = 0, height = 0, pixelSize = 0, outline = 0;
    };
    std::unique_ptr<PendingText> pendingText_;
    Texture2D* textTexture_ = nullptr;  // retained
    std::vector<Glyph> glyphs_;
};

}  // namespace engine
