/*
 * Turns a decorated dish into a picture file and reads such a file back as a sprite. create must
 * run before capture, which returns null and leaves the dish alone while there is no canvas. The
 * canvas is kept between captures, so earlier drawing stays under a new one unless clearFirst is
 * set.
 */
#include "recipes/common/DishSnapshot.h"

#include "engine/files.h"
#include "engine/log.h"

using namespace eng;

namespace recipe {

std::string snapshotPath(const std::string& fileName) {
    return Files::join(Files::instance().getWritablePath(), fileName);
}

Sprite* loadSnapshot(const std::string& fileName) {
    // Straight from the disk: the texture cache may still hold the picture
    // of an earlier dish under the same path.
    const std::string path = snapshotPath(fileName);
    Texture* texture = Files::exists(path) ? Texture::fromFile(path) : nullptr;
    if (!texture) {
        log("snapshot %s missing or unreadable; showing nothing", fileName.c_str());
        return Sprite::create();
    }
    return Sprite::createWithTexture(texture);
}

void DishSnapshot::create(Node* parent, Texture* reference, float factor) {
    reference_ = reference;
    factor_ = factor;
    canvas_ = RenderTexture::create(width(), height());
    canvas_->setName("snapshotCanvas");
    canvas_->setVisible(false);
    parent->addChild(canvas_, kCanvasZ);
}

// The fraction is cut off, not rounded: 301 pixels at factor 0.5 give 150.
int DishSnapshot::width() const { return reference_ ? int(float(reference_->pixelsWide()) * factor_) : 0; }

int DishSnapshot::height() const { return reference_ ? int(float(reference_->pixelsHigh()) * factor_) : 0; }

Sprite* DishSnapshot::capture(const Capture& what) {
    if (!canvas_ || !what.dish) return nullptr;
    what.dish->setVisible(true);
    what.dish->setScale(what.dishScale);
    const int w = width();
    const int h = height();
    if (what.clearFirst) canvas_->clear(0, 0, 0, 0);
    canvas_->begin();
    // Positions count from the canvas corner while drawing, so the dish moves to the middle; its
    // former position and scale are not restored.
    what.dish->setPosition(float(w / 2), float(h / 2));
    canvas_->drawNode(what.dish);
    what.dish->setLocalZOrder(-10);
    what.dish->setVisible(false);
    canvas_->end();
    canvas_->saveToFile(what.fileName, ImageFormat::PNG);

    // The save has been requested by now, so null here does not mean that the capture failed.
    if (!what.previewParent) return nullptr;
    Sprite* preview = Sprite::createWithTexture(canvas_->getTexture());
    preview->setName("snapshotPreview");
    preview->setFlippedY(true);
    preview->setPosition(what.previewAt);
    what.previewParent->addChild(preview, kPreviewZ);
    return preview;
}

}  // namespace recipe
