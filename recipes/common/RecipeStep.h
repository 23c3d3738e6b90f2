// The frame every recipe step of every dish is built on: backdrop, pointing
// hands, step menu, ingredients board, recipe card, the hand-over of tools one
// turn at a time, numbered call-backs, particle kinds, completion and leaving.
//
// A step derives from RecipeStep, passes its StepParams, builds its stage in
// addSprites(), and fills in the few hooks that are really its own: what each
// turn brings on stage (onToolEntry), its arming table, its DelayTask numbers
// and its three touch hooks. The shared interaction mechanisms
// (recipes/common/ToolHandling.h, StagedStir.h) work on the public state here.
#pragma once

#include <array>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/events.h"
#include "engine/geometry.h"
#include "engine/menu.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "recipes/common/NodeState.h"
#include "recipes/common/StepParams.h"

class RecipeStep : public eng::Layer {
public:
    static constexpr int kHandCount = 7;
    // The dialog overlay's z-orders as recipe steps open it.
    static constexpr int kCardZ = 55;
    static constexpr int kPromptZ = 101;
    static constexpr int kMenuZ = 15;
    static constexpr int kBoardZ = 50;

    // Where a pointing hand goes and how it moves there (ArrowMove).
    struct Hint {
        eng::Vec2 at;
        float rotation = 210.f;
        int type = 2;
    };
    // One row of HandIndication's table: by toolIndex, the tool it arms with
    // which tag and where the hint hand points. A row without a tool only
    // shows the hand. The hint is the step's hint hand unless the row names
    // another sprite (a tap target's own hand).
    struct Arming {
        int toolIndex = 0;
        eng::Node* tool = nullptr;
        int tag = recipe::armedTag;
        Hint hand;
        eng::Node* hintSprite = nullptr;
    };

    ~RecipeStep() override;

    // The build step. A derived step overrides addSprites(), not this.
    bool init() override;

    // ---- input ----------------------------------------------------------
    // Every input lock and unlock of a step goes through here: the touch
    // listener, the step menu and the step's own controls together. An unlock
    // that comes while one of the step's dialogs or its ingredients board is
    // up leaves input off: timed unlocks started before a back key or a tap
    // opened it would otherwise make the scene live under it. The dialog's
    // close signal (checkSchedule) or the board's end gives input back.
    void TouchStatus(bool on);
    bool inputEnabled() const;
    // One of the dialogs this step opened (recipe card, exit prompt, video
    // offer, loading screen) is still there, or the ingredients board shows.
    bool dialogUp() const;
    // Every frame: consumes the dialog's close signal.
    void checkSchedule();

    // ---- tool hand-over -------------------------------------------------
    void ToolEntry();
    void HandIndication();
    void ToolTapCommon();
    // Stops HandIndication's unlock if it has not landed yet; every lock
    // does this.
    void cancelPendingUnlock();
    // The tag of HandIndication's timed unlock on the step.
    static constexpr int kHintUnlockTag = 0x4e1;
    void ArrowMove(eng::Node* sprite, eng::Vec2 point, float rotation, int type);

    // ---- numbered call-backs --------------------------------------------
    void DelaySound(int n);
    void DelayTask(int n);
    void DelayParticle(int kind, eng::Node* node, eng::Vec2 point);
    void onFeedBackSound();
    virtual void Next_Wait(int n);
    void changeSoundVarValue();
    // completionTask variant A by default; steps with variant B override and
    // call completionVariantB.
    virtual void completionTask();
    void completionVariantA();
    // The step's completion through its own DelayTask number (none: nothing).
    void requestCompletion();
    void completionVariantB(int kind, eng::Node* node, eng::Vec2 point, bool locksInput);

    // Plays `file` once unless soundBusy; then blocks it for the step's
    // sound-gate time. True when it played.
    bool playGated(const std::string& file);

    // ---- menu, back key, ingredients board --------------------------------
    void addMenuItem();
    void onMenu(eng::Node* sender);
    void onSound(eng::Node* sender);
    void onHome(eng::Node* sender);
    void onMoreGame(eng::Node* sender);
    void onNextLevel(eng::Node* sender);
    void onIngrediants(eng::Node* sender);
    void enableMenu();
    void SoundChecking();
    void onKeyReleased(int keyCode);
    // Shows the board for 5.6 s; at its end the recipe card (from the build
    // step) or input back (from the notes icon).
    void boardPresentation(bool fromBuild);
    // The ingredients board is up (never, in a scene built without it).
    bool boardShowing() const { return ingredientsBoard && ingredientsBoard->isVisible(); }
    void openRecipeCard();

    // ---- touches ----------------------------------------------------------
    void onTouchesBegan(const std::vector<eng::Touch>& touches);
    void onTouchesMoved(const std::vector<eng::Touch>& touches);
    void onTouchesEnded(const std::vector<eng::Touch>& touches);

    // The common release of a carried tool: input off, not dragging, hint
    // hidden and (unless the step says otherwise) effects stopped and the
    // return sound played.
    void releaseCommon();

    // ---- positions on the 768 x 1024 design canvas ------------------------
    eng::Vec2 s(float x, float y) const { return {x * ratioX, y * ratioY}; }
    eng::Vec2 t(float x, float y) const { return {x * ratioX, y * ratioMin + tableOffset}; }
    eng::Vec2 m(float x, float y) const { return {x * ratioX, y * ratioMin}; }
    static eng::Vec2 centreOf(const eng::Node* node) {
        return {node->getContentSize().width * 0.5f, node->getContentSize().height * 0.5f};
    }

    // Call-back steps bound to this step.
    eng::Action* callSound(int n);
    eng::Action* callTask(int n);
    eng::Action* callParticle(int kind, eng::Node* node, eng::Vec2 point);
    eng::Action* callToolEntry();
    eng::Action* callHandIndication();
    eng::Action* callTouchStatus(bool on);

    eng::Sprite* hintHand() const { return handPointer[params_.hintHand]; }
    const recipe::StepParams& params() const { return params_; }

    // ---- shape members ----------------------------------------------------
    float ratioX = 1.f, ratioY = 1.f, ratioMin = 1.f, ratioAvg = 1.f;
    eng::Size visibleSize = eng::director().getVisibleSize();
    eng::Vec2 visibleOrigin = eng::director().getVisibleOrigin();
    bool menuOpen = false;
    bool toolsStarted = false;
    int toolIndex = 0;
    int dragging = 0;
    int subCount = 0;
    int mixStage = 0;
    int selectedEgg = 1;
    float tableOffset = 0.f;
    eng::Vec2 touchPoint;
    eng::Sprite* background = nullptr;
    eng::Sprite* table = nullptr;
    std::array<eng::Sprite*, kHandCount> handPointer{};
    eng::Layer* ingredientsBoard = nullptr;
    eng::Sprite* boardDimmer = nullptr;
    eng::Sprite* ingredientsSheet = nullptr;
    eng::Sprite* boardDishPicture = nullptr;
    eng::Menu* stepMenu = nullptr;
    eng::MenuItemImage* soundButton = nullptr;
    eng::MenuItemImage* homeButton = nullptr;
    eng::MenuItemImage* moreGamesButton = nullptr;
    eng::MenuItemImage* menuButton = nullptr;
    eng::MenuItemImage* nextButton = nullptr;
    eng::MenuItemImage* notesIcon = nullptr;
    int soundBusy = 0;
    eng::RefPtr<eng::MultiTouchListener> touchListener;
    eng::RefPtr<eng::KeyListener> keyListener;

    // HandIndication's table and ToolTapCommon's drop hints, filled by the
    // step in addSprites (positions need the ratios).
    std::vector<Arming> armingTable;
    std::map<int, Hint> dropHints;
    Hint defaultDropHint;

    // The praise voices of onFeedBackSound, index 0 to 8.
    static const std::array<const char*, 9> praiseVoiceTable;

protected:
    explicit RecipeStep(recipe::StepParams params);

    // Builds a step's scene: the scene and the layer carry the step's name;
    // a layer whose build step fails is discarded and the scene comes back
    // empty.
    template <class Step>
    static eng::Scene* buildScene() {
        eng::Scene* scene = eng::Scene::create();
        Step* layer = new (std::nothrow) Step();
        if (!layer) return scene;
        scene->setName(layer->params().name);
        layer->setName(layer->params().name);
        if (layer->init()) {
            layer->autorelease();
            scene->addChild(layer);
        } else {
            delete layer;
        }
        return scene;
    }

    // A named sprite of `picture` at `at` in `parent`'s space, at local z `z`:
    // how every step puts its stage together.
    eng::Sprite* addSprite(const std::string& picture, const std::string& name, eng::Node* parent, eng::Vec2 at,
                           int z);

    // ---- hooks --------------------------------------------------------------
    // The step's stage, built after the menu.
    virtual void addSprites() = 0;
    // Backdrop pictures of the step's own beyond the background and table,
    // built right after them (so drawn over them and under the stage).
    virtual void addBackdropExtras() {}
    // ToolEntry's case for the turn after `oldIndex` (toolIndex already
    // advanced, subCount zeroed). A value without a case does nothing.
    virtual void onToolEntry(int oldIndex) = 0;
    // Extra arming beyond the table (called after the table row).
    virtual void onHandIndication() {}
    // The step's own DelayTask numbers (1 and the completion are common).
    virtual void stepTask(int /*n*/) {}
    // The step's own DelaySound numbers not in its sound table.
    virtual void stepSound(int /*n*/) {}
    // The step's own particle kinds from 4 up; the common kinds are 1 to 3.
    virtual void stepParticle(int /*kind*/, eng::Node* /*node*/, eng::Vec2 /*point*/) {}
    // The step's own hint motions from type 3 up; null leaves the hand still.
    virtual eng::Action* hintMotion(int /*type*/, eng::Node* /*sprite*/, eng::Vec2 /*point*/) { return nullptr; }
    // What the first close signal starts: the first tool by default.
    virtual void onFirstPopupClosed();
    // Every frame, after checkSchedule has handled the close signal.
    virtual void onEveryFrame() {}
    // The step's own controls beyond the touch listener and the menu, locked
    // and unlocked with them (a decoration panel's list and tabs).
    virtual void setOwnInput(bool /*on*/) {}
    // The step's three touch handlers, with touchPoint already stored.
    virtual void touchBegan() {}
    virtual void touchMoved() {}
    virtual void touchEnded() {}

private:
    void computeRatios();
    void addBackdrop();
    void addHands();
    void addBoard();

    recipe::StepParams params_;
};
