// Drawing traversal: which nodes draw, in which order, with which transform.
#include "support/engine_fixture.h"

#include "engine/renderer.h"

namespace eng::test {
namespace {

// Checks scene traversal by recording draw calls rather than pixels. Each probe node appends its
// name, and if asked the transform it was handed, to vectors owned by the test. A test builds a
// small tree, calls visit on the root and compares the shared log, whose order is the draw order
// across the tree.
class CoreVisit : public EngineFixture {};

class DrawProbe : public Node {
public:
    // Holds references to the caller's vectors, so they must outlive every visit. With null
    // transforms only names are recorded.
    DrawProbe(std::vector<std::string>& log, std::vector<Affine>* transforms = nullptr)
        : log_(log), transforms_(transforms) {}
    static DrawProbe* make(const std::string& name, std::vector<std::string>& log,
                           std::vector<Affine>* transforms = nullptr) {
        auto* p = new DrawProbe(log, transforms);
        p->setName(name);
        p->autorelease();
        return p;
    }
    void draw(Renderer&, const Affine& nodeToWorld) override {
        log_.push_back(getName());
        if (transforms_) transforms_->push_back(nodeToWorld);
    }

private:
    std::vector<std::string>& log_;
    std::vector<Affine>* transforms_;
};

TEST_F(CoreVisit, NegativeZDrawsBeforeItsParentAndTiesGoByArrival) {
    std::vector<std::string> log;
    auto* root = DrawProbe::make("root", log);
    auto* a = DrawProbe::make("a", log);
    auto* b = DrawProbe::make("b", log);
    auto* under = DrawProbe::make("under", log);
    auto* top = DrawProbe::make("top", log);
    auto* aKid = DrawProbe::make("aKid", log);
    auto* aUnder = DrawProbe::make("aUnder", log);
    root->addChild(a, 0);
    root->addChild(b, 0);
    root->addChild(under, -1);
    root->addChild(top, 3);
    a->addChild(aKid, 0);
    a->addChild(aUnder, -5);
    root->visit(Renderer::instance(), Affine::identity());
    EXPECT_EQ(log, (std::vector<std::string>{"under", "root", "aUnder", "a", "aKid", "b", "top"}));
    log.clear();
    a->setLocalZOrder(3);  // same z as top, but newer
    root->visit(Renderer::instance(), Affine::identity());
    // The subtree moves as a unit: aUnder still comes just before a, and aKid just after it.
    EXPECT_EQ(log, (std::vector<std::string>{"under", "root", "b", "top", "aUnder", "a", "aKid"}));
}

TEST_F(CoreVisit, HiddenNodeHidesItsSubtreeOnly) {
    std::vector<std::string> log;
    auto* root = DrawProbe::make("root", log);
    auto* hidden = DrawProbe::make("hidden", log);
    auto* kid = DrawProbe::make("kid", log);
    auto* sibling = DrawProbe::make("sibling", log);
    root->addChild(hidden);
    hidden->addChild(kid);
    root->addChild(sibling);
    hidden->setVisible(false);
    root->visit(Renderer::instance(), Affine::identity());
    // kid was never hidden itself; the traversal stops at its parent.
    EXPECT_EQ(log, (std::vector<std::string>{"root", "sibling"}));
}

TEST_F(CoreVisit, DrawGetsTheNodeToWorldTransform) {
    std::vector<std::string> log;
    std::vector<Affine> seen;
    auto* root = DrawProbe::make("root", log, &seen);
    root->setPosition(10, 20);
    auto* kid = DrawProbe::make("kid", log, &seen);
    kid->setScale(2);
    kid->setPosition(5, 5);
    root->addChild(kid);
    root->visit(Renderer::instance(), Affine::translation(100, 0));
    ASSERT_EQ(seen.size(), 2u);
    // Scale first: (1,1) becomes (2,2), kid's position makes it (7,7), root's (17,27), and the 100
    // passed to visit gives (117,27).
    EXPECT_EQ(seen[1].apply({1, 1}), Vec2(117, 27));
    // nodeToWorld() leaves out the transform given to visit, so that goes on the left.
    EXPECT_EQ(seen[1], Affine::translation(100, 0) * kid->nodeToWorld());
}

}  // namespace
}  // namespace eng::test
