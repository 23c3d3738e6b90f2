// Scene navigation: one static function per destination. Each sets the
// globals its destination relies on, purges the texture cache where it
// should, builds the scene through its createScene and hands it to the
// director with its transition.
#pragma once

namespace eng {
class Scene;
}

class ScreenManager {
public:
    static void onSplash();
    static void onLevelSelect();
    static void onLastScreen();
    static void onPizza_Level1();
    static void onPizza_Level2();
    static void onPizza_Level3();
    static void onPizza_Level4();
    static void onPizza_Level5();
    static void onPizza_Eat_Serve();
    static void onTiramisu_Level1();
    static void onTiramisu_Level2();
    static void onTiramisu_Level3();
    static void onTiramisu_Level4();
    static void onTiramisu_Level5();
    static void onTiramisu_Level6();
    static void onArancini_Level1();
    static void onArancini_Level2();
    static void onArancini_Level3();
    static void onArancini_Level4();
    static void onArancini_Level5();
    static void onArancini_Level6();
    // Takes a scene its caller built; ignores null.
    static void goToScene(eng::Scene* scene);

    // The switch for a DestinationCode, or null when the code names no
    // switch. The loading screen uses it.
    using Switch = void (*)();
    static Switch switchFor(int destinationCode);
};
