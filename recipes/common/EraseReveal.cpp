/*
 * Keeps a frozen copy of the old look above a new layer, wears it away with stamps and counts the
 * hidden points reached. The build calls come first, then capture, then moveEraser and stamp along
 * a stroke, with paintUnder tracking progress until its callback reports enough. The running count
 * belongs to the caller, while each point's tag records whether it was already counted.
 */
#include "recipes/common/EraseReveal.h"

#include "engine/renderer.h"

using namespace eng;

namespace recipe {

RenderTexture* EraseReveal::addRevealTexture(Node* parent, Size visible, int z) {
    const int width = static_cast<int>(visible.width);
    const int height = static_cast<int>(visible.height);
    revealTexture = RenderTexture::create(width, height);
    if (!revealTexture) return nullptr;
    revealTexture->setName("revealTexture");
    revealTexture->setPosition(visible.width / 2.f, visible.height / 2.f);
    revealTexture->setVisible(false);
    parent->addChild(revealTexture, z);
    return revealTexture;
}

Sprite* EraseReveal::addEraser(Node* parent, const std::string& picture, float scale, float rotation, int z) {
    eraserSprite = Sprite::create(picture);
    eraserSprite->setName("eraserSprite");
    eraserSprite->setScale(scale);
    eraserSprite->setRotation(rotation);
    eraserSprite->setBlendFunc(BlendFunc::eraser());
    eraserSprite->setPosition(kParkPosition);
    parent->addChild(eraserSprite, z);
    return eraserSprite;
}

void EraseReveal::addCoveragePoints(Node* parent, const std::string& picture, float scale, int z,
                                    const std::vector<Vec2>& positions, const std::string& namePrefix) {
    for (const Vec2& at : positions) {
        Sprite* point = Sprite::create(picture);
        // Numbering goes on from points added earlier: a second call after 12 points starts at 13.
        point->setName(namePrefix + std::to_string(coveragePoints.size() + 1));
        point->setScale(scale);
        point->setPosition(at);
        point->setVisible(false);
        parent->addChild(point, z);
        coveragePoints.push_back(point);
    }
}

void EraseReveal::capture(const std::vector<Node*>& copyList) {
    if (!revealTexture) return;
    revealTexture->setVisible(true);
    // The backdrop covers the screen, so the copy is opaque everywhere and
    // hides the new layer until stamps wear it away.
    revealTexture->beginWithClear(0.f, 0.f, 0.f, 1.f);
    for (Node* node : copyList) revealTexture->drawNode(node);
    revealTexture->end();
    const Size size = revealTexture->getContentSize();
    revealTexture->setPosition(size.width / 2.f, size.height / 2.f);
}

// The stamper is drawn with its own blend function, so a sprite other than eraserSprite must
// already carry the erasing blend.
void EraseReveal::stampWith(Node* stamper) {
    if (!revealTexture || !stamper) return;
    revealTexture->begin();
    glColorMask(0, 0, 0, 1);
    revealTexture->drawNode(stamper);
    glColorMask(1, 1, 1, 1);
    revealTexture->end();
    if (flushEachStamp) Renderer::instance().flush();
}

void EraseReveal::clearAll() {
    if (revealTexture) revealTexture->clear(0.f, 0.f, 0.f, 0.f);
}

void EraseReveal::moveEraser(Vec2 to) {
    if (eraserSprite) eraserSprite->setPosition(to);
}

bool EraseReveal::probeMeetsAny(const Node* probe) const {
    const Rect box = probe->getBoundingBox();
    for (const Sprite* point : coveragePoints) {
        if (box.intersectsRect(point->getBoundingBox())) return true;
    }
    return false;
}

int EraseReveal::paintUnder(const Node* probe, int& painted, const std::function<void()>& onCovered) const {
    const Rect box = probe->getBoundingBox();
    int now = 0;
    for (Sprite* point : coveragePoints) {
        // A painted point is skipped, so a brush resting on one place adds nothing after its first
        // pass.
        if (!box.intersectsRect(point->getBoundingBox()) || isPainted(point)) continue;
        point->setTag(paintedTag);
        ++painted;
        ++now;
        // Testing for equality fires the callback once: with threshold 47, painted at 45 and four
        // new points, it runs at 47 and the loop goes on to 49.
        if (painted == threshold && onCovered) onCovered();
    }
    return now;
}

// The tag must differ from paintedTag, or the points would still count as painted. The caller's
// own count is not touched here and has to be zeroed separately.
void EraseReveal::resetCoverage(int tag) const {
    for (Sprite* point : coveragePoints) point->setTag(tag);
}

}  // namespace recipe
