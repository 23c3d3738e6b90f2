// The step menu (Menu with Home and Sound folded under it, More games, Next,
// notes icon), the back key and the ingredients board of every recipe step.
#include <optional>

#include "app/AdmobHelper.h"
#include "app/GameConfig.h"
#include "app/GameState.h"
#include "app/SceneKit.h"
#include "app/ScreenManager.h"
#include "engine/audio.h"
#include "engine/settings.h"
#include "menus/RingAlertExtra.h"
#include "recipes/common/RecipeStep.h"

using namespace eng;

namespace {

constexpr const char* kSoundPicture = "BT_Sound.png";
constexpr const char* kMutePicture = "BT_Mute.png";

// Both states get the same picture, so pressing the button never flashes the opposite sound state.
void showSoundPicture(MenuItemImage* button, bool soundOn) {
    const char* picture = soundOn ? kSoundPicture : kMutePicture;
    button->setNormalImage(picture);
    button->setSelectedImage(picture);
}

}  // namespace

// Builds the menu in dependency order. The notes icon must exist before addBoard(), which places
// the sheet on it, and the board must exist before boardPresentation(), which animates it.
// CardOpening::AfterBoard therefore requires notesAndBoard to be true.
void RecipeStep::addMenuItem() {
    auto item = [this](const char* picture, const char* name, Vec2 at, void (RecipeStep::*handler)(Node*)) {
        MenuItemImage* button =
            MenuItemImage::create(picture, picture, [this, handler](Node* sender) { (this->*handler)(sender); });
        button->setName(name);
        button->setPosition(at);
        button->setScale(ratioMin);
        return button;
    };

    const recipe::MenuLayout& at = params_.menu;
    // Sound and Home start hidden at the Menu button's own place, from which onMenu() slides them
    // out.
    soundButton = item(kSoundPicture, "soundButton", s(at.leftX, at.rowY), &RecipeStep::onSound);
    soundButton->setVisible(false);
    homeButton = item("BT_Home.png", "homeButton", s(at.leftX, at.rowY), &RecipeStep::onHome);
    homeButton->setVisible(false);
    moreGamesButton =
        item("BT_Level_MoreApps.png", "moreGamesButton", s(at.rightX, at.rowY), &RecipeStep::onMoreGame);
    // One swing lasts 2 s: to 8 degrees, back to 0, to -8 and back to 0.
    moreGamesButton->runAction(act::forever(act::sequence({
        act::rotateTo(0.5f, 8.f),
        act::rotateTo(0.5f, 0.f),
        act::rotateTo(0.5f, -8.f),
        act::rotateTo(0.5f, 0.f),
    })));
    menuButton = item("BT_Menu.png", "menuButton", s(at.leftX, at.rowY), &RecipeStep::onMenu);
    nextButton = item("BT_Level_Next.png", "nextButton", s(at.rightX, at.nextY), &RecipeStep::onNextLevel);
    // scaleTo takes absolute scales, hence the ratioMin factor. With ratioMin 0.5 the button
    // breathes between 0.475 and 0.525 instead of jumping to nearly full size.
    nextButton->runAction(act::forever(act::sequence({
        act::scaleTo(0.5f, 0.95f * ratioMin),
        act::scaleTo(0.5f, 1.05f * ratioMin),
    })));
    // Unless isDebug is set, Next starts both hidden and disabled, so making it available takes
    // both flags.
    if (!isDebug) {
        nextButton->setVisible(false);
        nextButton->setEnabled(false);
    }
    // Insertion order is drawing order: the Menu button covers Home and Sound.
    stepMenu = Menu::create({soundButton, homeButton, moreGamesButton, menuButton, nextButton});
    if (params_.notesAndBoard) {
        // The row height follows ratioY, but the gap below it follows ratioMin like the buttons'
        // size. With ratioY 2 and ratioMin 1 the icon's y is 1900 - 130 = 1770. These numbers are
        // fixed here and do not follow params_.menu.
        notesIcon = item("notes_icon.png", "notesIcon", {68.f * ratioX, 950.f * ratioY - 130.f * ratioMin},
                         &RecipeStep::onIngrediants);
        stepMenu->addItem(notesIcon);
    }
    stepMenu->setName("stepMenu");
    stepMenu->setPosition(0, 0);
    addChild(stepMenu, kMenuZ);

    if (params_.notesAndBoard) addBoard();
    // Input starts off. The opening presentation does not turn it back on itself, because it ends
    // in callTask(1) instead of callTouchStatus(true).
    TouchStatus(false);
    if (params_.card == recipe::CardOpening::AfterBoard) boardPresentation(true);
}

// Needs notesIcon, since the sheet waits on it at scale 0 and so seems to grow out of the icon on
// its first showing. The dimmer is added before the sheet and therefore lies beneath it.
void RecipeStep::addBoard() {
    ingredientsBoard = Layer::create();
    ingredientsBoard->setName("ingredientsBoard");
    ingredientsBoard->setPosition(0, 0);
    ingredientsBoard->setVisible(false);
    addChild(ingredientsBoard, kBoardZ);

    boardDimmer = Sprite::create("black_screen.png");
    boardDimmer->setName("boardDimmer");
    boardDimmer->setPosition(s(384, 512));
    boardDimmer->setScale(ratioX, ratioY);
    boardDimmer->setOpacity(200);
    ingredientsBoard->addChild(boardDimmer);

    ingredientsSheet = Sprite::create("ingredients_board.png");
    ingredientsSheet->setName("ingredientsSheet");
    ingredientsSheet->setPosition(notesIcon->getPosition());
    ingredientsSheet->setScale(0.f);
    ingredientsBoard->addChild(ingredientsSheet);

    boardDishPicture = Sprite::create(params_.boardPicture);
    boardDishPicture->setName("boardDishPicture");
    // The dish is a child of the sheet, so it is placed in the sheet's space and grows, wobbles
    // and flies with it without actions of its own.
    boardDishPicture->setPosition(centreOf(ingredientsSheet));
    ingredientsSheet->addChild(boardDishPicture);
}

// Runs two sequences side by side, one on the sheet and one on the layer that holds it.
// `fromBuild` picks what follows: task 1 for the opening presentation, or input back on when the
// player asked for the board.
void RecipeStep::boardPresentation(bool fromBuild) {
    const float r = ratioMin;
    // Where the sheet flies back to is taken now, as the sequence is built.
    const Vec2 home = notesIcon->getPosition();
    // The sheet flies in, wobbles by trading width against height, rests for 2 s and shrinks back
    // to the icon, ending at scale 0 and ready for the next showing.
    ingredientsSheet->runAction(act::sequence({
        callSound(1),
        act::spawn({act::scaleTo(1.0f, 0.9f * r), act::moveTo(1.0f, s(384, 512))}),
        act::scaleTo(0.4f, 0.85f * r, 0.9f * r),
        act::scaleTo(0.4f, 0.9f * r, 0.85f * r),
        act::scaleTo(0.4f, 0.85f * r, 0.9f * r),
        act::scaleTo(0.4f, 0.9f * r),
        act::delay(2.0f),
        callSound(2),
        act::spawn({act::scaleTo(1.0f, 0.f), act::moveTo(1.0f, home)}),
    }));
    // The 5.6 s must match the sheet's sequence: 1.0 in, 4 x 0.4 wobble, 2.0 rest and 1.0 out. A
    // shorter delay would hide the sheet in flight, a longer one would leave the dimmer up alone,
    // so change both together.
    ingredientsBoard->runAction(act::sequence({
        act::show(),
        act::delay(5.6f),
        act::hide(),
        fromBuild ? callTask(1) : callTouchStatus(true),
    }));
}

// Opening shows the buttons before they slide, and closing hides them after they arrive; the other
// order would lose the movement. All three buttons stay disabled until the Menu pulse ends, so a
// quick second tap cannot start the opposite slide at once.
void RecipeStep::onMenu(Node*) {
    game::playEffect(game::kButtonSound);
    const recipe::MenuLayout& at = params_.menu;
    if (!menuOpen) {
        homeButton->runAction(act::sequence({act::show(), act::moveTo(0.2f, s(at.homeX, at.rowY))}));
        soundButton->runAction(act::sequence({act::show(), act::moveTo(0.2f, s(at.soundX, at.rowY))}));
        menuOpen = true;
    } else {
        homeButton->runAction(act::sequence({act::moveTo(0.2f, s(at.leftX, at.rowY)), act::hide()}));
        soundButton->runAction(act::sequence({act::moveTo(0.2f, s(at.leftX, at.rowY)), act::hide()}));
        menuOpen = false;
    }
    homeButton->setEnabled(false);
    soundButton->setEnabled(false);
    menuButton->setEnabled(false);
    menuButton->runAction(act::sequence({
        game::pulse(1.05f * ratioMin, ratioMin, 0.1f),
        act::call([this] { enableMenu(); }),
    }));
}

void RecipeStep::enableMenu() {
    // onMenu() disables Home and Sound together, so Sound's state stands for both.
    if (!soundButton->isEnabled()) {
        homeButton->setEnabled(true);
        soundButton->setEnabled(true);
    }
    menuButton->setEnabled(true);
}

void RecipeStep::onSound(Node*) {
    if (params_.guards.sound && boardShowing()) return;
    soundButton->runAction(game::pulse(0.9f * ratioMin, ratioMin, 0.2f));
    game::playEffect(game::kButtonSound);
    Audio& audio = Audio::instance();
    Settings& settings = Settings::instance();
    // The stored flag still holds the state before this tap, so false means the sound is now to be
    // switched on.
    if (!settings.getBool(keys::kIsSound)) {
        audio.resumeMusic();
        audio.setEffectsVolume(1.f);
        // Checked after resumeMusic(), so a paused track carries on from where it stopped and the
        // background music is started only when nothing is playing.
        if (!audio.isMusicPlaying()) audio.playMusic(game::kBackgroundMusic, true);
        showSoundPicture(soundButton, true);
        settings.setBool(keys::kIsSound, true);
    } else {
        audio.pauseMusic();
        audio.setEffectsVolume(0.f);
        showSoundPicture(soundButton, false);
        settings.setBool(keys::kIsSound, false);
    }
}

// Both values are read before applySoundSetting(), so the early return judges the state found on
// entry. With the setting on but no music playing, the button is still given its sound picture.
void RecipeStep::SoundChecking() {
    const bool soundOn = Settings::instance().getBool(keys::kIsSound);
    const bool musicPlaying = Audio::instance().isMusicPlaying();
    game::applySoundSetting();
    if (soundOn && musicPlaying) return;
    showSoundPicture(soundButton, soundOn);
}

void RecipeStep::onHome(Node*) {
    if (params_.guards.home && boardShowing()) return;
    // Effects are stopped before the click is played; the other way round the click would be cut
    // off too.
    game::stopAllEffects();
    game::playEffect(game::kButtonSound);
    stepMenu->setEnabled(false);
    ScreenManager::onLevelSelect();
}

void RecipeStep::onMoreGame(Node*) {
    if (params_.guards.moreGames && boardShowing()) return;
    // The endless swing of this button only rotates it, so it can go on during the tap pulse.
    moreGamesButton->runAction(game::pulse(0.9f * ratioMin, ratioMin, 0.2f));
    game::playEffect(game::kButtonSound);
    AdmobHelper::showMoreApps(config::kPublisherStoreUrl);
}

// Leaves the step in two phases: input goes off at once, while Next_Wait() runs only when the tap
// pulse has ended.
void RecipeStep::onNextLevel(Node*) {
    if (params_.guards.next && boardShowing()) return;
    game::stopAllEffects();
    game::playEffect(game::kButtonSound);
    TouchStatus(false);
    switch (params_.nextPress) {
        case recipe::NextPress::DisableButton:
            nextButton->setEnabled(false);
            break;
        case recipe::NextPress::StopPulse:
            // This has to precede the runAction() below, since stopAllActions() afterwards would
            // also remove the sequence that calls Next_Wait().
            nextButton->stopAllActions();
            break;
        case recipe::NextPress::KeepPulse:
            break;
    }
    // The callback carries its own copy of the number. When it is empty, the button only pulses
    // and nothing follows.
    const std::optional<int> number = params_.leave.number;
    nextButton->runAction(act::sequence({
        game::pulse(0.95f * ratioMin, ratioMin, 0.2f),
        act::call([this, number] {
            if (number) Next_Wait(*number);
        }),
    }));
}

// Input stays off for the whole presentation, about 5.6 s, and is turned on again by the layer's
// sequence in boardPresentation(false).
void RecipeStep::onIngrediants(Node*) {
    if (params_.guards.ingredients && boardShowing()) return;
    notesIcon->runAction(game::pulse(0.9f * ratioMin, ratioMin, 0.2f));
    game::playEffect(game::kButtonSound);
    TouchStatus(false);
    boardPresentation(false);
}

void RecipeStep::onKeyReleased(int) {
    // Any key; only while the menu answers (a tool armed, or the step done).
    if (!stepMenu->isEnabled()) return;
    game::playEffect(game::kButtonSound);
    TouchStatus(false);
    // Set before create(), so the prompt kind is already in place while the prompt is built.
    AlertIndexEx = kExitPrompt;
    if (RingAlertExtra* prompt = RingAlertExtra::create()) addChild(prompt, kPromptZ);
}
