// The game: one object that owns every module of MERIWEN, named as the game's code calls them
// (`game.gameconfig`, `game.level`, `game.keysound`, …), and the runtime it plays on. There are
// no globals, so two games can run side by side in one process.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace plat {
class Runtime;
class Group;
class DisplayObject;
}  // namespace plat

namespace meriwen {

class GameConfig;
class Levels;
class Level;
class KeySound;
class Particles;
class ExitDialog;
class MainScreen;
class ChooseMain;
class LevelChoose;
class About;
class HowTo;
class LevelOptions;
class Promotions;
class Xad;
class AdLib;
class Splash;

// Where a screen or the level sends the player next. The level's picture cannot include the menu
// screens (they sit above it and open it), so it names the destination and the game shows it.
enum class Destination {
  mainscreen,    // the main screen
  modechooser,   // the mode chooser (`choosemain`)
  leveloptions,  // the in-level options panel, opened from the control `from`
};

struct GameOptions {
  std::string configFile;  // JSON overlay of the application configuration ("" for none)
  // Open straight into a level, skipping the splash and the menus ("" for the normal start).
  std::string levelMode, levelId;
  // A level catalogue to play in place of the shipped one: its text, already checked, and its
  // file's name for messages ("" for the shipped catalogue).
  std::string catalogueText, catalogueName;
};

class Game {
 public:
  Game(plat::Runtime& rt, GameOptions opts);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  plat::Runtime& rt;
  const GameOptions options;

  // The modules, made with the game and living as long as it.
  std::unique_ptr<GameConfig> gameconfig;
  std::unique_ptr<Levels> levels;
  std::unique_ptr<KeySound> keysound;
  std::unique_ptr<Particles> particles;
  std::unique_ptr<Promotions> promotions;
  std::unique_ptr<Xad> xad;
  std::unique_ptr<AdLib> adlib;
  std::unique_ptr<Level> level;
  std::unique_ptr<MainScreen> mainscreen;
  std::unique_ptr<ExitDialog> exitdialog;
  std::unique_ptr<ChooseMain> choosemain;
  std::unique_ptr<LevelChoose> levelchoose;
  std::unique_ptr<About> about;
  std::unique_ptr<HowTo> howto;
  std::unique_ptr<LevelOptions> leveloptions;
  // The start sequence and the splash.
  std::unique_ptr<Splash> splash;

  // The start sequence, run once before the first frame: the splash, or with a level given on
  // the command line its loading steps, the settings, the ambience and the level.
  void main();
  // Ends a running splash at once without the main screen, and closes whatever menu screen or
  // overlay is showing (a level was started directly).
  void skipSplash();
  // Starts play on the loaded level as its play button does; "" or why it cannot.
  std::string playLevel();
  // Shows `to`; `from` is the control that asked for it, where the destination animates from one.
  void go(Destination to, const std::shared_ptr<plat::DisplayObject>& from = nullptr);
  // A level is loaded and its objectives panel still waits for its play button.
  bool beforePlay() const;
  // What screen is showing (the scenario driver's dump shows it).
  std::string screen() const;
  // The groups whose controls a player can touch now: the open overlay's, else the screen's.
  std::vector<std::shared_ptr<plat::Group>> touchableGroups() const;

 private:
  // Store links mapped to the desktop's own; a link the desktop could not open is told.
  void wireLinks();
};

}  // namespace meriwen
