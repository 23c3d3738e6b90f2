// The chooser of the decorating steps: a panel that slides in from the left
// with one scrolling list of decoration buttons whose content three tab
// buttons swap, lock icons on the decorations that a rewarded video unlocks
// for the run, and the taps on the dish that place the decoration chosen
// last in the open tab.
//
// A step fills a DecorationPanel::Config with its pictures, counts, key
// tables and positions (screen coordinates, already scaled) and calls
// build() from its addSprites(). It forwards its tab handler (btnAction),
// its three item handlers, its per-frame check (pollLocks), its touch-began
// and touch-ended hooks and its TouchStatus to the panel.
//
// Node names: "panel", "itemList", "tabButtons1".."tabButtons3",
// "itemButtons<tab>_<item>", "lockIcon<tab>_<item>".
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/ui.h"

class RecipeStep;

namespace recipe {

struct DecorationTab {
    std::string tabPicture;
    eng::Vec2 tabStart;  // where the tab waits (below the screen)
    eng::Vec2 tabEnd;    // where it flies in to
    int itemCount = 0;
    // "%d" is the item number, from 1.
    std::string itemPattern;    // the item button
    std::string placedPattern;  // the placed decoration ("" = itemPattern)
    std::string twinPattern;    // a twin placed on Config::twinParent ("" = none)
    // Entry i is the "V4VC_PlayVideo%d" number that unlocks item i + 1;
    // 0, or an item past the end of the table, is free.
    std::vector<int> unlockKeyTable;
    // Item n sits at (itemX, listTop - 100 n) in the list; the list's inner
    // height while the tab is open.
    float listTop = 0.f;
    float innerHeight = 0.f;
    float placedScale = 0.7f;
    // With placement markers: the first marker this tab may be placed on.
    int firstMarker = 0;
    // The step's item handler (FruitChange, MeetChange, VegetableChange).
    std::function<void(eng::Node*)> onItem;

    int keyOf(int item) const {
        const int i = item - 1;
        return i >= 0 && i < int(unlockKeyTable.size()) ? unlockKeyTable[std::size_t(i)] : 0;
    }
};

// A node that moves aside when the panel slides in.
struct DishMove {
    eng::Node* node = nullptr;
    eng::Vec2 to;
};

class DecorationPanel {
public:
    static constexpr int kTabs = 3;
    static constexpr int kListZ = 10;
    static constexpr int kLockZ = 10;
    static constexpr int kPromptZ = 101;

    struct Config {
        std::string panelPicture = "grid.png";
        eng::Vec2 panelStart;  // off the left edge
        eng::Vec2 panelIn;     // after sliding in
        float slideTime = 0.5f;
        std::array<DecorationTab, kTabs> tabs;
        // The step's tab handler (btnAction); empty calls the panel's own.
        std::function<void(eng::Node*)> onTab;
        // List placement in the panel's own, unscaled coordinates.
        eng::Vec2 listAt{23, 40};
        float listHeightCut = 75.f;
        float itemHeight = 100.f;
        float itemX = 55.f;
        eng::Vec2 lockAt{47, 30};
        std::string lockPicture = "video_btn.png";

        // What moves aside at the first tab press.
        std::vector<DishMove> dishMoves;

        // Placement: a tap inside placementArea's bounding box (step-layer
        // space) places; or, when placementMarkers is not empty, a tap
        // inside one of the markers (children of placeSpace) from the open
        // tab's firstMarker on arms placement until the touch ends.
        eng::Node* placementArea = nullptr;
        std::vector<eng::Node*> placementMarkers;
        // The tap is converted into this node's space; the decoration goes on
        // placeParent at that point (the two stand at one place and scale).
        eng::Node* placeSpace = nullptr;
        eng::Node* placeParent = nullptr;
        eng::Node* twinParent = nullptr;
        // A tap on an ingredients board that shows places nothing.
        eng::Node* blockingBoard = nullptr;

        // The tap made while placedCount equals this shows the Next button.
        int nextAfter = 5;
        bool starsOnNext = true;

        // The hint hand after an item is chosen: at hintAnchor's position
        // plus hintOffset.
        int hintHand = 6;
        eng::Node* hintAnchor = nullptr;
        eng::Vec2 hintOffset;
        float hintRotation = 180.f;
        int hintType = 2;
    };

    // Hidden placement markers on `parent` (the dish) at `points` in its own
    // space, marker i scaled scales[i] (1 past the end of `scales`).
    static std::vector<eng::Node*> addPlacementMarkers(eng::Node* parent, const std::vector<eng::Vec2>& points,
                                                       const std::vector<float>& scales,
                                                       const std::string& picture = "detectSpr_img.png", int z = 5);

    // Builds the panel, the list, the tabs below the screen and the first
    // tab's items (all parked at the first slot until the first tab press).
    void build(RecipeStep& step, Config config);

    // The tabs fly in one after the other while three clicks sound.
    void flyIn();
    void buttonclick();

    // Tab press: the button's tag is the tab.
    void btnAction(eng::Node* tab);
    // Item press in `tab` (1-3): the button's tag is the item.
    void itemPressed(int tab, eng::Node* button);
    // Every frame: hides the lock icons whose key has become true.
    void pollLocks();
    // Touch began at `layerPoint` (step-layer space). True when a
    // decoration was placed.
    bool place(eng::Vec2 layerPoint);
    // Touch ended: a marker-armed placement ends with the touch.
    void touchEnded() { placeArmed = false; }
    // The panel's part of the step's input lock.
    void setInput(bool on);
    bool inputOn() const;

    // The selected item of `tab` (1-3).
    int selection(int tab) const { return itemSelection[std::size_t(tab - 1)]; }
    bool built(int tab) const { return listBuilt[std::size_t(tab - 1)]; }
    eng::Button* item(int tab, int n) const;
    eng::Button* lock(int tab, int n) const;
    const Config& config() const { return config_; }

    eng::Sprite* panel = nullptr;
    std::array<eng::Button*, kTabs> tabButtons{};
    eng::ScrollView* itemList = nullptr;
    std::array<std::vector<eng::Button*>, kTabs> itemButtons;
    // Lock icons by item (null where the item is free).
    std::array<std::vector<eng::Button*>, kTabs> lockIcons;
    int ToppingCategory = 0;
    std::array<int, kTabs> itemSelection{2, 2, 2};
    std::array<bool, kTabs> listBuilt{};
    int placedCount = 0;
    bool nextShown = false;
    bool placeArmed = false;
    // The decorations placed, oldest first, with their twins (or null).
    std::vector<eng::Sprite*> placed;
    std::vector<eng::Sprite*> twins;

private:
    void buildItems(int tab);
    void layOut(int tab);
    bool markerHit(eng::Vec2 local) const;
    std::string picture(const std::string& pattern, int n) const;

    RecipeStep* step_ = nullptr;
    Config config_;
    int clicks_ = 0;
};

}  // namespace recipe
