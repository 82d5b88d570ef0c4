/*
 * Writes the record's move tokens. MoveToBpgn passes this game's kind to MoveTokenText, which
 * reads the moving piece and the target from the position, takes the number prefix from that
 * board's plies, and spells the move as a drop, a pawn move, castling or a piece move.
 */
#include "game/kestro_game.h"

std::string CKestroGame::MoveToBpgn(const TwoBoardPosition& position, int kind, int from, int to,
                                    int promotion, int pliesA, int pliesB) const {
  // The record always writes king moves with both squares; Ingols games also write quiet pawn
  // moves with both squares.
  return MoveTokenText(position, kind, from, to, promotion, pliesA, pliesB, KingMoveText::BothSquares,
                       GameKind == gkIngols);
}

std::string CKestroGame::MoveTokenText(const TwoBoardPosition& position, int kind, int from, int to, int promotion,
                                       int pliesA, int pliesB, KingMoveText king, bool ingolsPawns) {
  const int board = (kind == mkMoveA || kind == mkWhiteDropA || kind == mkBlackDropA) ? 1 : 2;
  ConstBoardRef b = BoardOf(position, board);
  const bool drop = kind >= mkWhiteDropA;
  const bool inBoard = to >= 0 && to < kSquares;

  int piece;
  if (drop) {
    // A drop's piece comes from its holding slot, so slot 7 gives (2)*2+2 = 6, plus 1 for black =
    // 7, and slot -1 wraps to 4, giving 10.
    piece = ((from % 5 + 5) % 5) * 2 + 2 + ((kind == mkBlackDropA || kind == mkBlackDropB) ? 1 : 0);
  } else {
    piece = (from >= 0 && from < kSquares) ? b.squares[from] : pcBorder;
  }
  // Any code outside 0..pcBKing becomes pcBorder before it indexes kUpperPieceLetters.
  if (piece < 0 || piece > pcBKing) piece = pcBorder;
  const int toCode = inBoard ? b.squares[to] : pcBorder;
  bool capture = inBoard && toCode != pcEmpty;
  // A pawn landing on the en-passant square counts as a capture, so it is written with its file
  // and "x".
  if (TypeOf(piece) == ptPawn && to == *b.epSquare) capture = true;

  // For example, board 2, black, pliesB 5 gives (5+2)/2 = 3 and letter 'b', so the prefix is
  // "3b.".
  const std::string prefix = MoveNumberText(board, ColourOf(piece), board == 1 ? pliesA : pliesB);

  const char letter = kUpperPieceLetters[piece];
  std::string text;
  if (from < 26) {
    text += letter;
    text += '@';
    text += SquareName(to);
  } else if (TypeOf(piece) == ptPawn) {
    if (capture) {
      text += static_cast<char>(FileOf(from) + 'a');
      text += 'x';
      text += SquareName(to);
    } else if (ingolsPawns) {
      text += SquareName(from) + SquareName(to);
    } else {
      text += SquareName(to);
    }
    if (promotion != 0 && promotion > 0 && promotion <= pcBKing) {
      text += '=';
      text += kUpperPieceLetters[promotion];
    }
  } else if (TypeOf(piece) == ptKing && ((from == sq::e1 && to == sq::c1) || (from == sq::e8 && to == sq::c8))) {
    text += "O-O-O";
  } else if (TypeOf(piece) == ptKing && ((from == sq::e1 && to == sq::g1) || (from == sq::e8 && to == sq::g8))) {
    text += "O-O";
  } else {
    text += letter;
    // The thinking log's TargetOnly style leaves out a king's from-square.
    if (TypeOf(piece) != ptKing || king == KingMoveText::BothSquares) text += SquareName(from);
    if (capture) text += 'x';
    text += SquareName(to);
  }
  return prefix + text;
}
