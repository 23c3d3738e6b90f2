/*
 * Switches the running screen by building a destination scene and handing it to the director.
 * Recipe steps and the serving scene describe themselves as a StepRoute and share one path,
 * toStep, which sets the globals indexScene and LevelNumber, purges textures, builds and presents.
 * The splash, level select, last screen and goToScene skip that path and leave both globals as
 * they were. All paths end in present, and switchFor lets a caller pick a switch by destination
 * code and run it later.
 */
#include "app/ScreenManager.h"

#include "app/GameState.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "menus/LastScreen.h"
#include "menus/LevelSelect.h"
#include "menus/Splash.h"
#include "recipes/pizza/Pizza_Level1.h"
#include "recipes/pizza/Pizza_Level3.h"
#include "recipes/pizza/Pizza_Eat_Serve.h"
#include "recipes/pizza/Pizza_Level4.h"
#include "recipes/pizza/Pizza_Level2.h"
#include "recipes/pizza/Pizza_Level5.h"
#include "recipes/tiramisu/Tiramisu_Level1.h"
#include "recipes/tiramisu/Tiramisu_Level2.h"
#include "recipes/tiramisu/Tiramisu_Level3.h"
#include "recipes/tiramisu/Tiramisu_Level4.h"
#include "recipes/tiramisu/Tiramisu_Level5.h"
#include "recipes/tiramisu/Tiramisu_Level6.h"
#include "recipes/arancini/Arancini_Level1.h"
#include "recipes/arancini/Arancini_Level2.h"
#include "recipes/arancini/Arancini_Level3.h"
#include "recipes/arancini/Arancini_Level4.h"
#include "recipes/arancini/Arancini_Level5.h"
#include "recipes/arancini/Arancini_Level6.h"

namespace {

using Factory = eng::Scene* (*)();

void purgeTextures() { eng::TextureCache::instance().removeUnused(); }

// Runs the scene as the first one when nothing runs yet, else replaces the
// running one.
void present(eng::Scene* scene, eng::Transition transition) {
    // A null scene leaves the running one in place. This matters for the createScene results,
    // which callers pass on unchecked. The transition has an effect only on replacement, so a
    // first scene appears without it.
    if (!scene) return;
    auto& director = eng::director();
    if (!director.getRunningScene())
        director.runWithScene(scene);
    else
        director.replaceScene(scene, transition);
}

// A recipe-step or serving-scene destination.
struct StepRoute {
    const char* name;  // the switch function, traced
    int levelNumber;   // default recipe-card page
    // A plain function pointer, so a step's createScene must be static, take no arguments and
    // return exactly eng::Scene*.
    Factory build;
    eng::Transition transition;
    bool purgeAfterBuild = false;
};

eng::Transition fade() { return eng::Transition::fade(0.5f); }

void toStep(const StepRoute& route) {
    eng::trace::emit("switch", route.name);
    // Both globals are set before build runs, so code reached from createScene already sees the
    // new step's values.
    indexScene = kOtherScene;
    LevelNumber = route.levelNumber;
    // Purging before the build drops unused textures before the new scene asks for its own. The
    // outgoing scene is still the running one here, since present comes last.
    purgeTextures();
    eng::Scene* scene = route.build();
    if (route.purgeAfterBuild) purgeTextures();
    present(scene, route.transition);
}

}  // namespace

void ScreenManager::onSplash() {
    eng::trace::emit("switch", "onSplash");
    eng::Scene* scene = Splash::createScene();
    // Unlike toStep, the purge follows the build, so it can also drop textures that building the
    // splash left unused.
    purgeTextures();
    present(scene, eng::Transition::none());
}

void ScreenManager::goToScene(eng::Scene* scene) {
    // Returning here, ahead of present's own check, keeps a null call from emitting a trace or
    // purging.
    if (!scene) return;
    eng::trace::emit("switch", "goToScene");
    purgeTextures();
    present(scene, eng::Transition::none());
}

void ScreenManager::onLevelSelect() {
    eng::trace::emit("switch", "onLevelSelect");
    // No purge happens on this path, so the texture cache is left as it is.
    present(LevelSelect::createScene(), fade());
}

void ScreenManager::onLastScreen() {
    eng::trace::emit("switch", "onLastScreen");
    present(LastScreen::createScene(), fade());
}

void ScreenManager::onPizza_Level1() { toStep({"onPizza_Level1", 1, &Pizza_Level1::createScene, fade()}); }

// Pizza levels 1 and 2 share page 1, so from here the page trails the level by one: level 3 passes
// 2 and level 5 passes 4.
void ScreenManager::onPizza_Level2() { toStep({"onPizza_Level2", 1, &Pizza_Level2::createScene, fade()}); }

void ScreenManager::onPizza_Level3() {
    toStep({"onPizza_Level3", 2, &Pizza_Level3::createScene, eng::Transition::pageTurn(1.0f)});
}

void ScreenManager::onPizza_Level4() { toStep({"onPizza_Level4", 3, &Pizza_Level4::createScene, fade()}); }

void ScreenManager::onPizza_Level5() {
    // The only route that purges twice, once before and once after createScene.
    toStep({"onPizza_Level5", 4, &Pizza_Level5::createScene, eng::Transition::none(), /*purgeAfterBuild=*/true});
}

void ScreenManager::onPizza_Eat_Serve() {
    toStep({"onPizza_Eat_Serve", 5, &Pizza_Eat_Serve::createScene, fade()});
}

void ScreenManager::onTiramisu_Level1() {
    // All six tiramisu steps pass 1, so LevelNumber does not tell them apart.
    toStep({"onTiramisu_Level1", 1, &Tiramisu_Level1::createScene, fade()});
}

void ScreenManager::onTiramisu_Level2() {
    toStep({"onTiramisu_Level2", 1, &Tiramisu_Level2::createScene, fade()});
}

void ScreenManager::onTiramisu_Level3() {
    toStep({"onTiramisu_Level3", 1, &Tiramisu_Level3::createScene, fade()});
}

void ScreenManager::onTiramisu_Level4() {
    toStep({"onTiramisu_Level4", 1, &Tiramisu_Level4::createScene, fade()});
}

void ScreenManager::onTiramisu_Level5() {
    toStep({"onTiramisu_Level5", 1, &Tiramisu_Level5::createScene, fade()});
}

void ScreenManager::onTiramisu_Level6() {
    toStep({"onTiramisu_Level6", 1, &Tiramisu_Level6::createScene, fade()});
}

void ScreenManager::onArancini_Level1() {
    toStep({"onArancini_Level1", 1, &Arancini_Level1::createScene, fade()});
}

void ScreenManager::onArancini_Level2() {
    toStep({"onArancini_Level2", 2, &Arancini_Level2::createScene, fade()});
}

void ScreenManager::onArancini_Level3() {
    toStep({"onArancini_Level3", 3, &Arancini_Level3::createScene, fade()});
}

void ScreenManager::onArancini_Level4() {
    toStep({"onArancini_Level4", 3, &Arancini_Level4::createScene, fade()});
}

void ScreenManager::onArancini_Level5() {
    toStep({"onArancini_Level5", 5, &Arancini_Level5::createScene, fade()});
}

void ScreenManager::onArancini_Level6() {
    toStep({"onArancini_Level6", 6, &Arancini_Level6::createScene, fade()});
}

// Returns the function without calling it, so nothing changes until the caller invokes the result.
// The switches are static members, so no ScreenManager object is needed.
ScreenManager::Switch ScreenManager::switchFor(int destinationCode) {
    // Destinations whose scenes are built; the others make no switch.
    switch (destinationCode) {
        case kDestLevelSelect: return &ScreenManager::onLevelSelect;
        case kDestPizzaLevel1: return &ScreenManager::onPizza_Level1;
        case kDestPizzaLevel3: return &ScreenManager::onPizza_Level3;
        case kDestPizzaEatServe: return &ScreenManager::onPizza_Eat_Serve;
        case kDestPizzaLevel4: return &ScreenManager::onPizza_Level4;
        case kDestPizzaLevel2: return &ScreenManager::onPizza_Level2;
        case kDestPizzaLevel5: return &ScreenManager::onPizza_Level5;
        case kDestTiramisuLevel1: return &ScreenManager::onTiramisu_Level1;
        case kDestTiramisuLevel2: return &ScreenManager::onTiramisu_Level2;
        case kDestTiramisuLevel3: return &ScreenManager::onTiramisu_Level3;
        case kDestTiramisuLevel4: return &ScreenManager::onTiramisu_Level4;
        case kDestTiramisuLevel5: return &ScreenManager::onTiramisu_Level5;
        case kDestTiramisuLevel6: return &ScreenManager::onTiramisu_Level6;
        case kDestAranciniLevel1: return &ScreenManager::onArancini_Level1;
        case kDestAranciniLevel2: return &ScreenManager::onArancini_Level2;
        case kDestAranciniLevel3: return &ScreenManager::onArancini_Level3;
        case kDestAranciniLevel4: return &ScreenManager::onArancini_Level4;
        case kDestAranciniLevel5: return &ScreenManager::onArancini_Level5;
        case kDestAranciniLevel6: return &ScreenManager::onArancini_Level6;
        // Callers must test for null before calling. onSplash and onLastScreen have no case above,
        // so no code leads to them.
        default: return nullptr;
    }
}
