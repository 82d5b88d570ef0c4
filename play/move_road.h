#pragma once
// The mouse road of a move on the play window's boards (selecting a piece,
// the promotion question) and the one road of every move, whoever makes it:
// the token is tried on the scratch position, then played here (local game)
// or sent as a frame (network game).
#include <string>

class TfrmKestrovane;

namespace move_road {

void MouseDown(TfrmKestrovane& w, int x, int y);
void MouseUp(TfrmKestrovane& w, int x, int y);
// Whether the window moves for `seat`: in a network game only for a seat it
// holds (the server's window plays its own moves without the server's check).
bool SeatMayMove(const TfrmKestrovane& w, int seat);
// False when the rules refuse the move, or the window does not hold its seat.
bool PlayOrSend(TfrmKestrovane& w, int kind, int from, int to, int promotion);
// The same road for a move token ("12B.Nf3") a computer player made for
// `seat` (-1: any seat); its board's half-made move gives way to it.
bool PlayOrSendToken(TfrmKestrovane& w, const std::string& token, int seat = -1);

}  // namespace move_road
