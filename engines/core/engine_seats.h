#pragma once
// The greeting lines of the engines, the speed item's hint, the game kinds
// each engine plays, and the checking of an engine's move on a scratch
// position before it goes the road of every move.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/kestro_game.h"
#include "game/position.h"

// The lines by which an engine says it is ready.
extern const char* const kEngineGreetings[3];
// Position of the first greeting line in `text`, npos when there is none.
size_t FindEngineGreeting(std::string_view text);

// "Winboard Engine WhiteA speed : 5", the speed item's hint.
std::string EngineSpeedHint(int seat, int speed);
// "1".."9" read as a speed; 0 for anything else.
int ReadEngineSpeed(std::string_view text);

// Which new-game kinds start Sjeng (0, 101-199, 501-599) and Sunsetter (0, 101-199).
bool KindAllowsSjeng(int kind);
bool KindAllowsSunsetter(int kind);

// An engine's coordinate move for `seat`, read and tried on the game's
// scratch position (the current position is left alone): the move token
// ("12B.Nf3") when the rules let the seat play it, else empty.
std::string EngineMoveToken(CKestroGame& game, int seat, const std::string& coordinateMove);

// The number of extra pawn steps BpgnToEngineText needs: 1 for a double step.
int ExtraPawnSteps(int from, int to);
