// A node whose sprite children all use one texture and are drawn as one run.
#pragma once

#include <engine/Node.h>
#include <engine/Sprite.h>
#include <engine/Texture2D.h>

#include <string>

namespace engine {

// Children must be sprites of the batch node's texture: another node is refused (assert), a
// sprite of another texture is refused with a "BATCH" error line and not added. Drawing walks the
// sprites in z-order with no per-node overhead, so the renderer sends them as one run.
class SpriteBatchNode : public Node {
public:
    static constexpr size_t DEFAULT_CAPACITY = 29;

    // Null with an error line when the texture file cannot be loaded.
    static SpriteBatchNode* create(const std::string& textureFile, size_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, size_t capacity = DEFAULT_CAPACITY);
    bool initWithFile(const std::string& textureFile, size_t capacity);
    bool initWithTexture(Texture2D* texture, size_t capacity);
    ~SpriteBatchNode() override;

    Texture2D* getTexture() const { return texture_; }

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    SpriteBatchNode() = default;
    bool acceptsChild(Node* child) const;
    void visitSprite(Renderer& renderer, Node* node, const AffineTransform& parentToWorld);

    Texture2D* texture_ = nullptr;  // retained
};

}  // namespace engine
