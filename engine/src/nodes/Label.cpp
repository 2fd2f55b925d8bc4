/*
 * Lays out and draws text with either a TrueType font or a bitmap font. Every change of font,
 * text, box or alignment goes through relayout(), which discards the old result and calls the
 * layout for the current kind. TrueType layout only measures and stores a pending request; the
 * pixels are rendered into one texture when the label is first drawn or its texture is asked for.
 * Bitmap layout produces one textured rectangle per glyph straight away. Layout works in whole
 * pixels from the top down, while the content size and glyph rectangles are in points, converted
 * by the content scale factor.
 */
#include <engine/Label.h>

#include <engine/BMFont.h>
#include <engine/Director.h>
#include <engine/ImageDecoder.h>
#include <engine/Log.h>
#include <engine/Renderer.h>
#include <engine/Texture2D.h>
#include <engine/TextureCache.h>

#include <engine/Utf8.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include "render/TrueTypeFonts.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {

// Callers divide by this, so zero, negative, NaN and infinite factors all become 1.
float contentScaleFactor() {
    const float csf = Director::getInstance()->getContentScaleFactor();
    return csf > 0.0f && std::isfinite(csf) ? csf : 1.0f;
}

// Rounds to the nearest pixel and limits the result to 0..MAX_TEXTURE_SIDE: 12.4 points at factor
// 2 are 24.8, so 25 pixels. The negated comparison also sends NaN to 0, and the limit is tested
// before the cast so that the int cannot overflow.
int toPixels(float points, float csf) {
    const float pixels = std::round(points * csf);
    if (!(pixels > 0.0f)) return 0;
    return pixels > static_cast<float>(MAX_TEXTURE_SIDE) ? MAX_TEXTURE_SIDE : static_cast<int>(pixels);
}

// Splits text at "\n" and wraps each paragraph at `maxWidth` (pixels, 0 = no wrapping): words
// move to the next line whole, and a word wider than the line is broken between characters.
std::vector<std::string> wrapText(const std::string& text, int maxWidth,
                                  const std::function<int(const std::string&)>& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Text with "\r\n" line ends would otherwise keep a stray "\r" on each line.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        if (maxWidth <= 0 || measure(paragraph) <= maxWidth) {
            lines.push_back(paragraph);
        } else {
            std::string current;
            size_t pos = 0;
            // pos equals the length when the paragraph ends in a space; substr then returns an
            // empty last word instead of throwing.
            while (pos <= paragraph.size()) {
                size_t space = paragraph.find(' ', pos);
                std::string word = paragraph.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
                std::string candidate = current.empty() ? word : current + " " + word;
                if (measure(candidate) <= maxWidth) {
                    current = std::move(candidate);
                } else {
                    // The word does not fit behind the current text, so that line is finished and
                    // the word starts a new one.
                    if (!current.empty()) lines.push_back(std::move(current));
                    current.clear();
                    if (measure(word) <= maxWidth) {
                        current = std::move(word);
                    } else {
                        // Breaks by code point so that a UTF-8 sequence is not split. With
                        // 10-pixel characters and a width of 30, "abcdefg" gives the lines "abc"
                        // and "def" and leaves "g" in current, where the next word may still join
                        // it.
                        for (uint32_t cp : decodeUtf8(word)) {
                            std::string next = current;
                            appendUtf8(next, cp);
                            // A line takes at least one character even if that alone is too wide,
                            // so no empty line is pushed here.
                            if (!current.empty() && measure(next) > maxWidth) {
                                lines.push_back(std::move(current));
                                current.clear();
                                appendUtf8(current, cp);
                            } else {
                                current = std::move(next);
                            }
                        }
                    }
                }
                if (space == std::string::npos) break;
                pos = space + 1;
            }
            lines.push_back(std::move(current));
        }
        // The test comes after the push, so text ending in "\n" yields one more, empty line, and
        // empty text yields a single empty line.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Left edge of a line inside the box: a 60-pixel line in a 100-pixel box starts at 20 when centred
// and at 40 when right-aligned. A line wider than the box gives a negative offset, such as -10 for
// 120 pixels centred in 100.
int alignOffset(TextHAlignment alignment, int boxWidth, int lineWidth) {
    switch (alignment) {
        case TextHAlignment::Center:
            return (boxWidth - lineWidth) / 2;
        case TextHAlignment::Right:
            return boxWidth - lineWidth;
        case TextHAlignment::Left:
            break;
    }
    return 0;
}

// Counted from the top of the box downwards. A block taller than the box starts above it, at a
// negative offset, unless it is top-aligned.
int alignOffset(TextVAlignment alignment, int boxHeight, int blockHeight) {
    switch (alignment) {
        case TextVAlignment::Center:
            return (boxHeight - blockHeight) / 2;
        case TextVAlignment::Bottom:
            return boxHeight - blockHeight;
        case TextVAlignment::Top:
            break;
    }
    return 0;
}

// Draws a line rendered by SDL_ttf (its alpha is the glyph coverage) into a straight-alpha RGBA
// image at (left, top) in `color`, over what the image holds already. Clipped to the image.
void compositeCoverage(SDL_Surface* surface, ImageRGBA& image, int left, int top, const Color4B& color) {
    // A known 32-bit layout puts alpha in the top byte of each pixel, which the shift by 24 below
    // relies on. The surface is used as it is when it already has that layout.
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
        ENGINE_LOG_ERROR("LABEL", "SDL_ConvertSurfaceFormat failed: %s", SDL_GetError());
        return;
    }
    if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
    const float sr = color.r, sg = color.g, sb = color.b;
    for (int y = 0; y < argb->h; ++y) {
        const int dy = top + y;
        if (dy < 0 || dy >= image.height) continue;
        // Rows are found through pitch, since a surface row may be padded beyond its visible
        // width.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                            static_cast<size_t>(y) * static_cast<size_t>(argb->pitch));
        for (int x = 0; x < argb->w; ++x) {
            const int dx = left + x;
            if (dx < 0 || dx >= image.width) continue;
            const uint32_t coverage = row[x] >> 24;
            if (coverage == 0) continue;
            // Coverage and colour alpha are both 0..255, so dividing by 255 twice gives a source
            // alpha of 0..1.
            const float sa = static_cast<float>(coverage) * color.a / (255.0f * 255.0f);
            uint8_t* d =
                &image.pixels[(static_cast<size_t>(dy) * static_cast<size_t>(image.width) + static_cast<size_t>(dx)) *
                              4];
            const float da = d[3] / 255.0f;
            // Source-over blending for straight alpha: the weighted colours are divided by the
            // resulting alpha. With sa = 0.5, red 255 over an opaque pixel of red 0 gives 127.5,
            // stored as 128. Over a fully transparent pixel keep is 0 and the source colour comes
            // through unchanged.
            const float oa = sa + da * (1.0f - sa);
            if (oa <= 0.0f) continue;
            const float keep = da * (1.0f - sa);
            d[0] = static_cast<uint8_t>(std::lround((sr * sa + d[0] * keep) / oa));
            d[1] = static_cast<uint8_t>(std::lround((sg * sa + d[1] * keep) / oa));
            d[2] = static_cast<uint8_t>(std::lround((sb * sa + d[2] * keep) / oa));
            d[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
        }
    }
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    // Only the converted copy is freed here; the surface passed in stays the caller's to free.
    if (argb != surface) SDL_FreeSurface(argb);
}

// Multiplies channels as fractions of 255, rounding down: 128 with 128 gives 64, and 255 leaves
// the other value as it is. The products are computed as int, so they do not overflow a byte.
Color4B modulate(const Color3B& displayed, uint8_t displayedOpacity, const Color4B& text) {
    return Color4B(static_cast<uint8_t>(displayed.r * text.r / 255), static_cast<uint8_t>(displayed.g * text.g / 255),
                   static_cast<uint8_t>(displayed.b * text.b / 255),
                   static_cast<uint8_t>(displayedOpacity * text.a / 255));
}

}  // namespace

Label* Label::create() { return createAutoreleased<Label>(); }

// Alignment, wrap width and text are stored before setTTFConfig(), because that call runs the
// first layout and reads them. A negative line width becomes 0, meaning no wrapping.
Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    Label* label = new Label();
    if (label->init()) {
        label->hAlignment_ = hAlignment;
        label->maxLineWidth_ = static_cast<float>(std::max(0, maxLineWidth));
        label->text_ = text;
        if (label->setTTFConfig(config)) {
            label->autorelease();
            return label;
        }
    }
    // Reached when init or the font fails. The label is not in the autorelease pool yet, so it is
    // deleted directly.
    delete label;
    return nullptr;
}

// Takes a box instead of a line width; a box side of 0 or less lets the text decide that side.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = new Label();
    if (label->init()) {
        label->hAlignment_ = hAlignment;
        label->vAlignment_ = vAlignment;
        label->dimensions_ = Size(std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height));
        label->text_ = text;
        if (label->setTTFConfig(TTFConfig(fontFilePath, fontSize))) {
            label->autorelease();
            return label;
        }
    }
    delete label;
    return nullptr;
}

// The bitmap font is loaded last for the same reason as in the TrueType variants: loading it
// triggers the layout.
Label* Label::createWithBMFont(const std::string& fntFilePath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset) {
    Label* label = new Label();
    if (label->init()) {
        label->hAlignment_ = hAlignment;
        label->maxLineWidth_ = static_cast<float>(std::max(0, maxLineWidth));
        label->text_ = text;
        if (label->setBMFontFilePath(fntFilePath, imageOffset)) {
            label->autorelease();
            return label;
        }
    }
    delete label;
    return nullptr;
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// Gives back the references taken in renderTextTexture() and setBMFontFilePath().
Label::~Label() {
    releaseTextTexture();
    for (Texture2D* page : pageTextures_) {
        if (page) page->release();
    }
}

// Drops the finished texture and any request not yet rendered, so no outdated text can be drawn
// afterwards.
void Label::releaseTextTexture() {
    pendingText_.reset();
    if (textTexture_) textTexture_->release();
    textTexture_ = nullptr;
}

bool Label::setTTFConfig(const TTFConfig& config) {
    // The negated comparison rejects a NaN font size along with zero and negative ones.
    if (config.fontFilePath.empty() || !(config.fontSize > 0.0f) || config.outlineSize < 0) {
        ENGINE_LOG_ERROR("LABEL", "%s: font size %g and outline %d are not usable", config.fontFilePath.c_str(),
                         static_cast<double>(config.fontSize), config.outlineSize);
        return false;
    }
    // Open both font objects before switching, so a bad config leaves the label as it was.
    const float csf = contentScaleFactor();
    // A very small font at a low scale could round to 0 pixels, so it is kept at 1 or more.
    const int pixelSize = std::max(1, toPixels(config.fontSize, csf));
    if (!openTrueTypeFont(config.fontFilePath, pixelSize, 0)) return false;
    // A thin outline may round to 0 pixels, for example size 1 at scale 0.25; no outline font is
    // needed then.
    const int outlinePixels = toPixels(static_cast<float>(config.outlineSize), csf);
    if (outlinePixels > 0 && !openTrueTypeFont(config.fontFilePath, pixelSize, outlinePixels)) return false;

    // From here on the switch cannot fail, so the bitmap font's pages and data are let go.
    for (Texture2D* page : pageTextures_) {
        if (page) page->release();
    }
    pageTextures_.clear();
    bmFont_.reset();
    bmFontPath_.clear();
    kind_ = Kind::TTF;
    ttfConfig_ = config;
    outlineEnabled_ = config.outlineSize > 0;
    relayout();
    return true;
}

// Collects and checks all page textures in a local list first. The label's own state changes only
// once every page has passed, so a failure leaves the previous font in use.
bool Label::setBMFontFilePath(const std::string& fntFilePath, const Vec2& imageOffset) {
    std::shared_ptr<const LoadedBMFont> loaded = BMFontCache::load(fntFilePath);
    if (!loaded) return false;  // the cache logged why
    const BMFont& font = loaded->font;
    std::vector<Texture2D*> pages;
    bool ok = true;
    for (size_t i = 0; i < loaded->pagePaths.size() && ok; ++i) {
        Texture2D* texture = TextureCache::getInstance()->addImageAtPath(loaded->pagePaths[i]);
        if (!texture) {
            ok = false;  // the texture cache logged why
        } else if (texture->getPixelsWide() < font.getPageWidth() || texture->getPixelsHigh() < font.getPageHeight()) {
            ENGINE_LOG_ERROR("LABEL", "%s: page %zu is %d x %d pixels, smaller than the font's %d x %d",
                             fntFilePath.c_str(), i, texture->getPixelsWide(), texture->getPixelsHigh(),
                             font.getPageWidth(), font.getPageHeight());
            ok = false;
        } else {
            texture->retain();
            pages.push_back(texture);
        }
    }
    if (!ok) {
        // Returns the references taken before the page that failed.
        for (Texture2D* page : pages) page->release();
        return false;
    }
    // The new pages are already retained, so a texture used by both fonts survives this release.
    for (Texture2D* page : pageTextures_) {
        if (page) page->release();
    }
    pageTextures_ = std::move(pages);
    bmFont_ = std::move(loaded);
    bmFontPath_ = fntFilePath;
    imageOffset_ = imageOffset;
    kind_ = Kind::BMFont;
    outlineEnabled_ = false;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    // Layout measures all the text again, so setting an equal string costs no more than the
    // comparison.
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == hAlignment_ && v == vAlignment_) return;
    hAlignment_ = h;
    vAlignment_ = v;
    relayout();
}

// Cleans the values before comparing: negative, NaN and infinite sides become 0, which means that
// side follows the text.
void Label::setDimensions(float width, float height) {
    const Size dimensions(std::isfinite(width) ? std::max(0.0f, width) : 0.0f,
                          std::isfinite(height) ? std::max(0.0f, height) : 0.0f);
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    relayout();
}

// Takes effect only while the box width is 0; otherwise lines wrap at the box.
void Label::setMaxLineWidth(float width) {
    width = std::isfinite(width) ? std::max(0.0f, width) : 0.0f;
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    if (color == textColor_) return;
    textColor_ = color;
    // TrueType colours are baked into the text texture; bitmap glyphs take it at draw time.
    if (kind_ == Kind::TTF) relayout();
}

// A negative size keeps the configured one. A new size needs another font object and so goes
// through setTTFConfig(); if only the colour differs, a relayout is enough, because the outline
// colour is part of the rendered pixels.
void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    if (kind_ != Kind::TTF) return;
    outlineColor_ = outlineColor;
    TTFConfig config = ttfConfig_;
    if (outlineSize >= 0) config.outlineSize = outlineSize;
    if (config.outlineSize != ttfConfig_.outlineSize) {
        setTTFConfig(config);
    } else {
        outlineEnabled_ = config.outlineSize > 0;
        relayout();
    }
}

void Label::disableEffect() {
    // The size is tested rather than outlineEnabled_, so a label without an outline skips the
    // relayout.
    if (kind_ != Kind::TTF || ttfConfig_.outlineSize == 0) return;
    TTFConfig config = ttfConfig_;
    config.outlineSize = 0;
    setTTFConfig(config);
}

// In points. The TrueType value comes from the fill font and leaves the outline out; with no
// usable font the result is 0.
float Label::getLineHeight() const {
    const float csf = contentScaleFactor();
    if (kind_ == Kind::BMFont && bmFont_) return static_cast<float>(bmFont_->font.getLineHeight()) / csf;
    if (kind_ == Kind::TTF) {
        TTF_Font* font = openTrueTypeFont(ttfConfig_.fontFilePath, std::max(1, toPixels(ttfConfig_.fontSize, csf)), 0);
        if (font) return static_cast<float>(TTF_FontLineSkip(font)) / csf;
    }
    return 0.0f;
}

// Clears everything derived from the previous text before choosing a layout, so a layout that
// returns early leaves nothing old behind. With no font set, the content size is just the box.
void Label::relayout() {
    glyphs_.clear();
    releaseTextTexture();
    lineCount_ = 0;
    if (kind_ == Kind::TTF) {
        layoutTTF();
    } else if (kind_ == Kind::BMFont) {
        layoutBMFont();
    } else {
        setContentSize(dimensions_);
    }
}

// Measures and places the lines without rendering them, so several changes between two draws cost
// several layouts but a single rendering.
void Label::layoutTTF() {
    const float csf = contentScaleFactor();
    const int pixelSize = std::max(1, toPixels(ttfConfig_.fontSize, csf));
    auto* fill = openTrueTypeFont(ttfConfig_.fontFilePath, pixelSize, 0);
    const int outline = outlineEnabled_ ? toPixels(static_cast<float>(ttfConfig_.outlineSize), csf) : 0;
    auto* outlineFont = outline > 0 ? openTrueTypeFont(ttfConfig_.fontFilePath, pixelSize, outline) : nullptr;
    // With a font missing, the label keeps its box size, has no lines and draws nothing.
    if (!fill || (outline > 0 && !outlineFont)) {
        setContentSize(dimensions_);
        return;
    }

    // Measures with the fill font only; the outline is added by the callers. A line that SDL_ttf
    // cannot measure counts as 0 pixels wide.
    auto measure = [fill](const std::string& line) {
        int width = 0, height = 0;
        if (line.empty() || TTF_SizeUTF8(fill, line.c_str(), &width, &height) != 0) return 0;
        return width;
    };
    const float wrapPoints = dimensions_.width > 0.0f ? dimensions_.width : maxLineWidth_;
    // The outline takes room on both sides: 200 points at scale 2 with a 3-pixel outline leave 394
    // pixels for text. The minimum of 1 keeps a narrow box wrapping, since 0 would switch wrapping
    // off.
    const int wrapPixels = wrapPoints > 0.0f ? std::max(1, toPixels(wrapPoints, csf) - 2 * outline) : 0;
    std::vector<std::string> lines = text_.empty() ? std::vector<std::string>() : wrapText(text_, wrapPixels, measure);
    lineCount_ = static_cast<int>(lines.size());

    // The outlined glyphs are `outline` pixels larger on every side, so each line's box grows by
    // twice the outline and the fill is drawn `outline` pixels in from the outline's corner.
    const int lineSkip = TTF_FontLineSkip(fill);
    const int fontHeight = TTF_FontHeight(fill);
    std::vector<int> widths;
    int blockWidth = 0;
    for (const std::string& line : lines) {
        widths.push_back(measure(line) + 2 * outline);
        blockWidth = std::max(blockWidth, widths.back());
    }
    // All lines but the last count as a line skip, the last as the font height: 3 lines with skip
    // 30, height 28 and outline 2 give 60 + 28 + 4 = 92. The 64-bit type keeps very long text from
    // overflowing before the cap below.
    const int64_t rawBlockHeight =
        lines.empty() ? 0 : static_cast<int64_t>(lines.size() - 1) * lineSkip + fontHeight + 2 * outline;
    const int blockHeight = static_cast<int>(std::min<int64_t>(rawBlockHeight, MAX_TEXTURE_SIDE));
    int width = dimensions_.width > 0.0f ? toPixels(dimensions_.width, csf) : blockWidth;
    int height = dimensions_.height > 0.0f ? toPixels(dimensions_.height, csf) : blockHeight;
    if (width > MAX_TEXTURE_SIDE || height > MAX_TEXTURE_SIDE) {
        ENGINE_LOG_ERROR("LABEL", "%s: text of %d x %d pixels is cut to %d pixels", ttfConfig_.fontFilePath.c_str(),
                         width, height, MAX_TEXTURE_SIDE);
        width = std::min(width, MAX_TEXTURE_SIDE);
        height = std::min(height, MAX_TEXTURE_SIDE);
    }
    // Set before the early return, so empty text still gives the label its box size, or 0 on a
    // side without one.
    setContentSize(Size(static_cast<float>(width) / csf, static_cast<float>(height) / csf));
    if (width <= 0 || height <= 0 || lines.empty()) return;

    auto pending = std::make_unique<PendingText>();
    // Offsets may be negative when the text is larger than its box; compositeCoverage() cuts off
    // what falls outside.
    pending->top = alignOffset(vAlignment_, height, blockHeight);
    for (size_t i = 0; i < lines.size(); ++i) pending->left.push_back(alignOffset(hAlignment_, width, widths[i]));
    pending->lines = std::move(lines);
    pending->lineSkip = lineSkip;
    pending->width = width;
    pending->height = height;
    pending->pixelSize = pixelSize;
    pending->outline = outline;
    pendingText_ = std::move(pending);
}

// Renders on demand. The label keeps ownership, and the next relayout releases the texture, so
// callers that hold on to it need their own reference. Null means there is nothing to show or
// rendering failed.
Texture2D* Label::getTextTexture() {
    renderTextTexture();
    return textTexture_;
}

void Label::renderTextTexture() {
    if (!pendingText_) return;
    // Taking the request out first means a failure is not tried again, and logged again, on every
    // draw; the next relayout makes a new request.
    const std::unique_ptr<PendingText> text = std::move(pendingText_);
    // The fonts are looked up again: the font cache may have been cleared since the layout.
    auto* fill = openTrueTypeFont(ttfConfig_.fontFilePath, text->pixelSize, 0);
    auto* outlineFont =
        text->outline > 0 ? openTrueTypeFont(ttfConfig_.fontFilePath, text->pixelSize, text->outline) : nullptr;
    if (!fill || (text->outline > 0 && !outlineFont)) return;

    ImageRGBA image;
    image.width = text->width;
    image.height = text->height;
    // Starts fully transparent, 4 bytes per pixel; the product is computed as size_t to stay clear
    // of int overflow.
    image.pixels.assign(static_cast<size_t>(text->width) * static_cast<size_t>(text->height) * 4, 0);
    // The colour does not matter here, since only the alpha of the rendered line is used; the real
    // colours come in when compositing.
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < text->lines.size(); ++i) {
        const std::string& line = text->lines[i];
        // Empty lines have nothing to render but still take their place, because the line position
        // comes from i.
        if (line.empty()) continue;
        const int left = text->left[i];
        const int lineTop = text->top + static_cast<int>(i) * text->lineSkip;
        // The outline goes in first so that the fill covers its inner part.
        if (outlineFont) {
            SDL_Surface* surface = TTF_RenderUTF8_Blended(outlineFont, line.c_str(), white);
            if (!surface) {
                ENGINE_LOG_ERROR("LABEL", "%s: %s", ttfConfig_.fontFilePath.c_str(), TTF_GetError());
                continue;
            }
            compositeCoverage(surface, image, left, lineTop, outlineColor_);
            SDL_FreeSurface(surface);
        }
        SDL_Surface* surface = TTF_RenderUTF8_Blended(fill, line.c_str(), white);
        if (!surface) {
            ENGINE_LOG_ERROR("LABEL", "%s: %s", ttfConfig_.fontFilePath.c_str(), TTF_GetError());
            continue;
        }
        compositeCoverage(surface, image, left + text->outline, lineTop + text->outline, textColor_);
        SDL_FreeSurface(surface);
    }

    std::string error;
    textTexture_ = Texture2D::createWithPixels(text->width, text->height, image.pixels.data(),
                                               TextureCache::getInstance()->getRenderBackend(), &error);
    // The reference taken here is the one releaseTextTexture() gives back; without it the
    // autorelease pool would destroy the texture while the label still points to it.
    if (textTexture_) {
        textTexture_->retain();  // created autoreleased
    } else {
        ENGINE_LOG_ERROR("LABEL", "%s: %s", ttfConfig_.fontFilePath.c_str(), error.c_str());
    }
}

// Walks the text twice: once to measure and wrap it, then again with the same pen rules to place
// glyphs. Both walks must treat kerning and missing glyphs alike, or alignment would be computed
// from the wrong widths.
void Label::layoutBMFont() {
    if (!bmFont_) return;
    const BMFont& font = bmFont_->font;
    const float csf = contentScaleFactor();

    uint32_t firstMissing = 0;
    size_t missing = 0;
    // Pen advance of a line in pixels, with kerning; glyphs the font lacks are skipped.
    auto measure = [&font](const std::string& line) {
        int64_t pen = 0, right = 0;
        uint32_t previous = 0;
        for (uint32_t cp : decodeUtf8(line)) {
            const BMFont::Glyph* glyph = font.findGlyph(cp);
            if (!glyph) continue;
            if (previous) pen += font.getKerning(previous, cp);
            right = std::max(right, pen + glyph->xOffset + glyph->width);
            pen += glyph->xAdvance;
            previous = cp;
        }
        // Capped while still 64-bit, so the cast to int cannot overflow on very long lines.
        return static_cast<int>(std::min<int64_t>(std::max(pen, right), MAX_TEXTURE_SIDE * 4));
    };
    const float wrapPoints = dimensions_.width > 0.0f ? dimensions_.width : maxLineWidth_;
    const int wrapPixels = wrapPoints > 0.0f ? std::max(1, toPixels(wrapPoints, csf)) : 0;
    std::vector<std::string> lines = text_.empty() ? std::vector<std::string>() : wrapText(text_, wrapPixels, measure);
    lineCount_ = static_cast<int>(lines.size());

    const int lineHeight = font.getLineHeight();
    int blockWidth = 0;
    std::vector<int> widths;
    for (const std::string& line : lines) {
        widths.push_back(measure(line));
        blockWidth = std::max(blockWidth, widths.back());
    }
    // Each line counts with the full line height, including the last. The cap is higher than for
    // TrueType text because no texture of the block's size is made.
    const int blockHeight = static_cast<int>(
        std::min<int64_t>(static_cast<int64_t>(lines.size()) * lineHeight, static_cast<int64_t>(MAX_TEXTURE_SIDE) * 4));
    const int width = dimensions_.width > 0.0f ? toPixels(dimensions_.width, csf) : blockWidth;
    const int height = dimensions_.height > 0.0f ? toPixels(dimensions_.height, csf) : blockHeight;
    setContentSize(Size(static_cast<float>(width) / csf, static_cast<float>(height) / csf));

    const int top = alignOffset(vAlignment_, height, blockHeight);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineTop = top + static_cast<int>(i) * lineHeight;
        int pen = alignOffset(hAlignment_, width, widths[i]);
        uint32_t previous = 0;
        for (uint32_t cp : decodeUtf8(lines[i])) {
            const BMFont::Glyph* glyph = font.findGlyph(cp);
            if (!glyph) {
                // Missing glyphs are counted here and not in measure, which wrapping calls
                // repeatedly on the same text. The pen and previous stay as they are, so kerning
                // applies between the neighbours of the gap.
                if (missing++ == 0) firstMissing = cp;
                continue;
            }
            if (previous) pen += font.getKerning(previous, cp);
            previous = cp;
            // Glyphs without area, such as a space, and glyphs on a page the font does not have
            // get no rectangle, but the pen still advances.
            if (glyph->width > 0 && glyph->height > 0 && static_cast<size_t>(glyph->page) < pageTextures_.size()) {
                const Texture2D* page = pageTextures_[static_cast<size_t>(glyph->page)];
                const float pageWidth = static_cast<float>(page->getPixelsWide());
                const float pageHeight = static_cast<float>(page->getPixelsHigh());
                Glyph quad;
                const float left = static_cast<float>(pen + glyph->xOffset);
                // Turns the font's top-down position into the node's bottom-up one: in a box 100
                // high, line top 20, offset 4 and glyph height 16 put the bottom edge at 100 - 40
                // = 60.
                const float bottom = static_cast<float>(height - (lineTop + glyph->yOffset + glyph->height));
                // The image offset is added after the division, so it is in points, and it shifts
                // the glyphs without changing the content size.
                quad.rect = Rect(left / csf + imageOffset_.x, bottom / csf + imageOffset_.y,
                                 static_cast<float>(glyph->width) / csf, static_cast<float>(glyph->height) / csf);
                // Fractions of the real texture size: x = 64 and width 32 on a 256-pixel page give
                // 0.25 to 0.375. v0 is the glyph's top edge, v1 its bottom.
                quad.u0 = static_cast<float>(glyph->x) / pageWidth;
                quad.u1 = static_cast<float>(glyph->x + glyph->width) / pageWidth;
                quad.v0 = static_cast<float>(glyph->y) / pageHeight;
                quad.v1 = static_cast<float>(glyph->y + glyph->height) / pageHeight;
                quad.page = glyph->page;
                glyphs_.push_back(quad);
            }
            pen += glyph->xAdvance;
        }
    }
    // One message per layout, naming the first missing character and the total, instead of one for
    // each.
    if (missing > 0) {
        ENGINE_LOG_ERROR("LABEL", "%s: no glyph for U+%04X (%zu character(s) not drawn)", bmFontPath_.c_str(),
                         firstMissing, missing);
    }
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // TrueType text already carries its colour in the texture, so white is used here to avoid
    // applying it twice; the node's own colour and opacity apply to both kinds.
    const Color4B color =
        modulate(getDisplayedColor(), getDisplayedOpacity(), kind_ == Kind::BMFont ? textColor_ : Color4B::WHITE);
    // Returns before the pending text is rendered, so an invisible label does not pay for a
    // texture.
    if (color.a == 0) return;
    auto corner = [&](float x, float y, float u, float v) {
        QuadVertex vertex;
        vertex.position = nodeToWorld.apply(Vec2(x, y));
        vertex.color = color;
        vertex.u = u;
        vertex.v = v;
        return vertex;
    };
    if (kind_ == Kind::TTF) renderTextTexture();
    if (kind_ == Kind::TTF && textTexture_) {
        const float w = contentSize_.width, h = contentSize_.height;
        // Corners run bottom left, bottom right, top left, top right. The first image row is the
        // top of the text, so v is 1 at the bottom and 0 at the top.
        Quad quad{corner(0, 0, 0, 1), corner(w, 0, 1, 1), corner(0, h, 0, 0), corner(w, h, 1, 0)};
        renderer.drawQuad(textTexture_, quad, BlendMode::Normal);
        return;
    }
    // Also ends the draw for a TrueType label whose texture could not be made.
    if (kind_ != Kind::BMFont) return;
    for (const Glyph& glyph : glyphs_) {
        const Rect& r = glyph.rect;
        Quad quad{
            corner(r.getMinX(), r.getMinY(), glyph.u0, glyph.v1), corner(r.getMaxX(), r.getMinY(), glyph.u1, glyph.v1),
            corner(r.getMinX(), r.getMaxY(), glyph.u0, glyph.v0), corner(r.getMaxX(), r.getMaxY(), glyph.u1, glyph.v0)};
        // The page index was checked during layout, and both font setters run relayout() after
        // changing the pages, so it still fits the list.
        renderer.drawQuad(pageTextures_[static_cast<size_t>(glyph.page)], quad, BlendMode::Normal);
    }
}

}  // namespace engine
