// The ComputerPlayer menu: it shows the seats' computer players and sets them.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

#include "engines/core/engine_seats.h"
#include "engines/core/kestro_engine.h"
#include "engines/xboard_engine_agent.h"
#include "play/engine_control.h"
#include "play/play_window.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace {

using Answer = Dialogs::Answer;

// kLevels shares its index with powerNames and PowerItems: item i sets the built-in player's level
// to kLevels[i]. GiveSeatBuiltIn searches this table to find which power item to check for a
// level.
constexpr int kLevels[4] = {elRandom, elRules, elKingSafety, elSearch};

}  // namespace

// BuildMenu finds the power items by object name and inserts each seat's items before the timer
// item. It then appends the no-engines and hotseat items at the menu's end. Show(false) runs only
// after SeatItems and SpeedItems are filled, because Show indexes both for every seat.
void EngineControl::BuildMenu() {
  QMenu* ai = w_.mnuiAI->menu();
  // Each action is owned by the window and gets an object name, so findChild can reach it later;
  // EnterMode looks up mnuiHotseat1..4 this way. A null `before` appends the action at the end of
  // the menu.
  auto item = [this](QMenu* menu, QAction* before, const std::string& name, const QString& caption, bool checkable) {
    auto* a = new QAction(caption, &w_);
    a->setObjectName(QString::fromLatin1(name.c_str()));
    a->setCheckable(checkable);
    menu->insertAction(before, a);
    return a;
  };
  const char* powerNames[4] = {"mnuiEnginePowerRandomLegalMoves", "mnuiEnginePowerWeakNewbie",
                               "mnuiEnginePowerWeakNewbie2", "mnuiEnginePowerWeakComp"};
  for (int i = 0; i < 4; ++i) {
    PowerItems[i] = w_.findChild<QAction*>(QString::fromLatin1(powerNames[i]));
    // A power item the window lacks leaves its slot null; GiveSeatBuiltIn checks for null before
    // using it.
    if (!PowerItems[i]) continue;
    // The starting level comes from an item that is already checked. With none checked,
    // builtInLevel keeps its earlier value; with several checked, the last one in order wins.
    if (PowerItems[i]->isChecked()) seats_.builtInLevel = kLevels[i];
    QObject::connect(PowerItems[i], &QAction::triggered, &w_, [this, i] { seats_.builtInLevel = kLevels[i]; });
  }
  mnuiDebugComputerThinking001 = w_.findChild<QAction*>(QStringLiteral("mnuiDebugComputerThinking001"));
  if (mnuiDebugComputerThinking001) mnuiDebugComputerThinking001->setCheckable(true);

  // The two marks follow the seats: a click on either changes nothing.
  QObject::connect(w_.mnuiBughouseKestroEngine, &QAction::triggered, &w_, [this] { Show(false); });
  QObject::connect(w_.mnuiXBoardChessEngine, &QAction::triggered, &w_, [this] { Show(false); });
  QAction* timer = w_.mnuiXBoardChessEngineTimer;
  const char* captions[3] = {"None", "Sjeng (or RuvokB)", "Sunsetter"};
  const char* suffixes[3] = {"None", "Sjeng", "Sunsetter"};
  // Per seat, in menu order: a separator, a disabled heading, three checkable engine items in one
  // exclusive QActionGroup (so a seat shows one engine at a time), then a speed item.
  for (int seat = 0; seat < 4; ++seat) {
    QObject::connect(w_.mnuiBugEngineRoles[seat], &QAction::triggered, &w_, [this, seat] { SeatRoleClick(seat); });
    // The seat's tag keeps object names distinct across seats, e.g. base + "Sjeng" for each seat.
    const std::string base = std::string("mnuiXBoardChessEngine") + kSeats[seat].tag;
    // Each seat's items under a heading that names the seat.
    ai->insertSeparator(timer);
    item(ai, timer, base + "Heading", QStringLiteral("Engine for ") + QString::fromLatin1(kSeats[seat].caption), false)
        ->setEnabled(false);
    auto* group = new QActionGroup(&w_);
    for (int i = 0; i < 3; ++i) {
      // The index becomes the EngineItem, so captions and suffixes must follow the enum's order.
      // Index 0 is routed to SeatNoneClick, and Show checks SeatItems[seat][s.engine] by the same
      // value.
      const auto engine = static_cast<EngineItem>(i);
      SeatItems[seat][i] = item(ai, timer, base + suffixes[i], QString::fromLatin1(captions[i]), true);
      group->addAction(SeatItems[seat][i]);
      QObject::connect(SeatItems[seat][i], &QAction::triggered, &w_,
                       [this, seat, engine] { engine == kNone ? SeatNoneClick(seat) : SeatEngineClick(seat, engine); });
    }
    // Until an engine is chosen, the Sjeng item's tip shows the seat's path; Show later updates
    // the tip of whichever item is checked.
    SeatItems[seat][kSjeng]->setStatusTip(PathToQString(seats_.seat[seat].path));
    // The caption stays empty here; Show writes "Speed : n" into it.
    SpeedItems[seat] = item(ai, timer, base + "SettingsSpeed", QString(), false);
    QObject::connect(SpeedItems[seat], &QAction::triggered, &w_, [this, seat] { SeatSpeedClick(seat); });
  }
  Show(false);
  ai->insertSeparator(timer);
  QObject::connect(w_.mnuiXBoardChessEngineTimer, &QAction::triggered, &w_,
                   &TfrmKestrovane::mnuiXBoardChessEngineTimerClick);
  ai->addSeparator();
  // With nullptr as `before`, the item lands after the separator added just above.
  mnuiNoEngines = item(ai, nullptr, "mnuiNoEngines", QStringLiteral("No computer players"), false);
  QObject::connect(mnuiNoEngines, &QAction::triggered, &w_, &TfrmKestrovane::mnuiNoEnginesClick);
  ai->addSeparator();
  void (TfrmKestrovane::*handlers[4])() = {&TfrmKestrovane::mnuiHotseat1Click, &TfrmKestrovane::mnuiHotseat2Click,
                                           &TfrmKestrovane::mnuiHotseat3Click, &TfrmKestrovane::mnuiHotseat4Click};
  for (int i = 0; i < 4; ++i) {
    // The names run from mnuiHotseat1 while the array runs from 0; EnterMode enables the items by
    // these names.
    mnuiHotseat[i] = item(ai, nullptr, "mnuiHotseat" + std::to_string(i + 1), ToQString(TrainingCaption(i + 1)), false);
    QObject::connect(mnuiHotseat[i], &QAction::triggered, &w_, handlers[i]);
    mnuiHotseat[i]->setEnabled(false);  // until a server starts
  }
}

// Show makes the menu follow seats_. Checking a seat's engine item lets the group uncheck the
// other two. A mark changes only when its check differs from the seats' state, and only such a
// change is spoken when `announce` is true. Example: seat 0 was Sjeng and is now kNone, so
// AnyEngine() is false while the mark is checked; the mark is unchecked and, with announce,
// EnginesOnNote(false, false) is spoken.
void EngineControl::Show(bool announce) {
  for (int seat = 0; seat < 4; ++seat) {
    const SeatPlayer& s = seats_.seat[seat];
    // s.engine indexes the array directly, so it must lie within the three engine items.
    SeatItems[seat][s.engine]->setChecked(true);
    // The kNone item's tip is left as it was.
    if (s.engine != kNone) SeatItems[seat][s.engine]->setStatusTip(PathToQString(s.path));
    w_.mnuiBugEngineRoles[seat]->setChecked(s.builtIn);
    SpeedItems[seat]->setText(QStringLiteral("Speed : %1").arg(s.speed));
    SpeedItems[seat]->setStatusTip(ToQString(EngineSpeedHint(seat, s.speed)));
  }
  const std::pair<QAction*, bool> marks[2] = {{w_.mnuiXBoardChessEngine, seats_.AnyEngine()},
                                              {w_.mnuiBughouseKestroEngine, EngineRolesMask() != 0}};
  for (const auto& [mark, on] : marks) {
    if (on == mark->isChecked()) continue;
    mark->setChecked(on);
    if (announce) Talk(EnginesOnNote(mark == w_.mnuiBughouseKestroEngine, on));
  }
}

// The dialog opens at defaultPath's folder and file. A cancel or an empty answer returns false and
// leaves defaultPath unchanged.
bool EngineControl::ChooseEngineExe() {
  const QFileInfo current(PathToQString(seats_.defaultPath));
  const std::optional<QString> file = AppDialogs().OpenFile(&w_, QStringLiteral("Chess engine"), current.absolutePath(),
                                                            current.fileName(), QStringLiteral("Chess engine (*)"));
  if (!file || file->isEmpty()) return false;
  seats_.defaultPath = PathFromQString(*file);
  return true;
}

// The action toggles before triggered fires, so isChecked() is already the new state.
// SeatNoneClick then drops the seat's external engine whether the role went on or off. The
// built-in player joins at once only when the role is on, a computer player is chosen for the
// seat, and the game is bughouse or Coin.
void EngineControl::SeatRoleClick(int seat) {
  seats_.seat[seat].builtIn = w_.mnuiBugEngineRoles[seat]->isChecked();
  Show(true);
  SeatNoneClick(seat);
  if (!seats_.seat[seat].builtIn || !ComputerPlayerChosen(seat)) return;
  if (w_.Game()->GameKind == gkBughouse || w_.Game()->GameKind == gkCoin) BuiltInPlaysNow();
}

// The choice is cleared and announced before the seat's engine is stopped.
void EngineControl::SeatNoneClick(int seat) {
  seats_.seat[seat].engine = kNone;
  Show(true);
  StopSeatEngine(seat);
}

void EngineControl::SetSeatEngine(int seat, EngineItem engine, bool announce) {
  seats_.Choose(seat, engine);
  Show(announce);
}

// A defaultPath that does not fit the engine is replaced first, so the dialog opens at that
// engine's default. Its result is not checked: after a cancel the seat still takes defaultPath,
// whether the earlier one or the default just set.
void EngineControl::SeatEngineClick(int seat, EngineItem engine) {
  if (!PathFitsEngine(seats_.defaultPath, engine)) seats_.defaultPath = DefaultPathFor(engine);
  ChooseEngineExe();
  seats_.seat[seat].path = seats_.defaultPath;
  SetSeatEngine(seat, engine, true);
  if (ComputerPlayerChosen(seat)) JoinGameUnderWay(seat);
}

// A cancelled box gives 0, as does any answer ReadEngineSpeed turns into 0; either way the speed
// is left unchanged.
void EngineControl::SeatSpeedClick(int seat) {
  const std::optional<QString> answer =
      AppDialogs().Input(&w_, QStringLiteral("Winboard Engine Speed"),
                         QStringLiteral("Please type number (1 = lightning, 2, ... , 9 = very slow)"),
                         QString::number(seats_.seat[seat].speed));
  const int speed = answer ? ReadEngineSpeed(FromQString(*answer)) : 0;
  if (speed == 0) return;
  seats_.seat[seat].speed = speed;
  Show(false);
}

// The interval lives in the timer action's data, and its caption shows it. An answer below
// kEngineTimerMinMs is refused with a message, leaving both unchanged.
void EngineControl::EngineTimerItem() {
  QAction* timer = w_.mnuiXBoardChessEngineTimer;
  const QString title = QStringLiteral("Read engine messages timer");
  const std::optional<int> ms = InputWholeNumber(&w_, title, QStringLiteral("In miliseconds:"), timer->data().toInt());
  if (!ms) return;
  if (*ms < kEngineTimerMinMs) {
    AppDialogs().Message(&w_, title, QStringLiteral("The timer needs at least %1 ms.").arg(kEngineTimerMinMs),
                         {Answer::Ok}, Answer::Ok);
    return;
  }
  timer->setData(*ms);
  timer->setText(ToQString(EngineTimerCaption(*ms)));
}

// All choices are cleared and the marks updated silently before any engine is stopped. One spoken
// note then replaces the per-mark notes.
void EngineControl::NoComputerPlayers() {
  seats_.ChooseNone();
  Show(false);
  for (int seat = 0; seat < 4; ++seat) StopSeatEngine(seat);
  Talk("All computer chess engines are OFF now.");
}

void EngineControl::AutoMoveClicked() {
  Talk(seats_.AutoMoveNote(w_.chbTestAutoMove->isChecked() && EngineRolesMask() != 0));
}

// A seat without an agent ignores the line; otherwise the cleaned text is sent and echoed in the
// seat's pane.
void EngineControl::SendToEngineClick(int seat) {
  if (!agents_[seat]) return;
  const std::string text = CleanEngineLine(FromQString(w_.edXBoardEngine[seat]->text()));
  agents_[seat]->Send(text);
  AddPaneLine(seat, TypedLine(text));
}

// builtInLevel is a single value in seats_, so this seat's level is also the level of every other
// built-in seat. The matching power item is checked if it exists, and the seat's external engine
// is dropped.
void EngineControl::GiveSeatBuiltIn(int seat, int level) {
  for (int i = 0; i < 4; ++i)
    if (kLevels[i] == level && PowerItems[i]) PowerItems[i]->setChecked(true);
  seats_.builtInLevel = level;
  seats_.seat[seat].builtIn = true;
  seats_.seat[seat].engine = kNone;
  Show(false);
}

// Path and speed are stored before SetSeatEngine, so Show displays them.
void EngineControl::GiveSeatEngine(int seat, EngineItem engine, const std::string& path, int speed) {
  seats_.seat[seat].path = path;
  seats_.seat[seat].speed = speed;
  SetSeatEngine(seat, engine, false);
}

// Sunsetter always maps to its copy below the program's folder. Every other item gets the bundled
// Sjeng85, except when that file is missing and /usr/games/sjeng exists; if neither exists, the
// bundled path is still returned.
std::string EngineControl::DefaultPathFor(EngineItem item) {
  if (item == kSunsetter) return paths::Below("\\Engines\\Sunsetter\\Sunsetter.exe");
  const std::string own = paths::Below("\\Engines\\Sjeng85\\Sjeng85.Exe");
  const auto exists = [](const std::string& path) { return QFileInfo::exists(PathToQString(path)); };
  if (!exists(own) && exists("/usr/games/sjeng")) return "/usr/games/sjeng";
  return own;
}
