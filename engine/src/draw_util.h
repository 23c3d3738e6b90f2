// Drawing a sprite that a widget keeps as a member (not a child): the
// widget's opacity, colour and global z apply.
#pragma once

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace eng {

// Draws `picture` with its lower-left corner at `offset` in the owner's space,
// scaled by `scale` about the centre of the rectangle (offset, picture size).
inline void drawMemberPicture(Renderer& renderer, const Node& owner, const Sprite* picture, const Affine& ownerToWorld,
                              Vec2 offset, float scale = 1.f) {
    if (!picture || !picture->getTexture() || !picture->isVisible()) return;
    Size s = picture->getContentSize();
    Affine m = ownerToWorld * Affine::translation(offset.x + s.width * 0.5f, offset.y + s.height * 0.5f) *
               Affine::scale(scale, scale) * Affine::translation(-s.width * 0.5f, -s.height * 0.5f);
    renderer.drawQuad(picture->getTexture(), picture->getTextureRect(), s, m, owner.getOpacity(), owner.getColor(),
                      picture->getBlendFunc(), picture->isFlippedX(), picture->isFlippedY(), owner.getGlobalZOrder());
}

// Keeps a member sprite alive (the owner releases it in its destructor).
inline Sprite* retainedPicture(const std::string& name) {
    if (name.empty()) return nullptr;
    Sprite* s = Sprite::create(name);
    if (s) s->retain();
    return s;
}

inline void releasePicture(Sprite*& s) {
    if (s) s->release();
    s = nullptr;
}

}  // namespace eng
