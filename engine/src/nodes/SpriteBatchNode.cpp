/*
 * Groups sprites that share one texture under a single parent and draws them in z-order. Every
 * addChild overload goes through acceptsChild, which compares the sprite's texture with the one
 * the batch retains. On a visit the node composes its own transform once, sorts the children if
 * needed, and then either draws a child directly or hands it the ordinary walk. The batch draws
 * nothing of its own.
 */
#include <engine/SpriteBatchNode.h>

#include <engine/Log.h>
#include <engine/Renderer.h>
#include <engine/TextureCache.h>

#include <cassert>

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& textureFile, size_t capacity) {
    SpriteBatchNode* batch = new SpriteBatchNode();
    if (!batch->initWithFile(textureFile, capacity)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, size_t capacity) {
    SpriteBatchNode* batch = new SpriteBatchNode();
    if (!batch->initWithTexture(texture, capacity)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

bool SpriteBatchNode::initWithFile(const std::string& textureFile, size_t capacity) {
    return initWithTexture(TextureCache::getInstance()->addImage(textureFile), capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, size_t capacity) {
    if (!texture || !Node::init()) return false;
    // Retained before the release, so that initialising again with the same texture cannot free it
    // in between. The capacity below only reserves room for children and sets no limit.
    texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    children_.reserve(capacity);
    return true;
}

SpriteBatchNode::~SpriteBatchNode() {
    if (texture_) texture_->release();
}

// Null is refused quietly. A node that is not a sprite trips the assert in debug builds and is
// refused where asserts are compiled out. A sprite without a frame has a null texture, so it fails
// the comparison and is logged as "none".
bool SpriteBatchNode::acceptsChild(Node* child) const {
    if (!child) return false;
    Sprite* sprite = dynamic_cast<Sprite*>(child);
    assert(sprite && "a sprite batch node holds sprites only");
    if (!sprite) return false;
    if (sprite->getTexture() != texture_) {
        ENGINE_LOG_ERROR("BATCH", "%s: a sprite of another texture (%s) cannot join this batch",
                         texture_->getPath().c_str(),
                         sprite->getTexture() ? sprite->getTexture()->getPath().c_str() : "none");
        return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child) {
    if (acceptsChild(child)) Node::addChild(child);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder) {
    if (acceptsChild(child)) Node::addChild(child, localZOrder);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (acceptsChild(child)) Node::addChild(child, localZOrder, tag);
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (acceptsChild(child)) Node::addChild(child, localZOrder, name);
}

void SpriteBatchNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    const AffineTransform toWorld = parentToWorld * getNodeToParentTransform();
    sortChildrenIfNeeded();
    // A childless sprite needs no walk of its own: draw it straight away. Sprites with children
    // take the ordinary walk so their children keep their z-order around them.
    // Indexed, like the ordinary walk: a draw() that changes the tree cannot make it read past the end.
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* child = children_[i];
        // Needed because the direct draw below skips the child's own visit, and Sprite::draw does
        // not look at visibility.
        if (!child->isVisible()) continue;
        if (child->getChildrenCount() == 0) {
            // draw takes the child's complete world transform, whereas visit takes the parent's
            // and adds the child's own.
            child->draw(renderer, toWorld * child->getNodeToParentTransform());
        } else {
            child->visit(renderer, toWorld);
        }
    }
}

}  // namespace engine
