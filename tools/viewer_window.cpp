// The game viewer window and its report commands.
#include "tools/viewer_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolBar>
#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "display/board_display.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "tools/report_pane.h"

namespace {

using Answer = Dialogs::Answer;

// Height of the top row. Each control is centred in it, the about line takes one row below it, and
// the board starts two rows down.
constexpr int kRowHeight = 28;

// Builds the game pane and the report pane alike. They take plain text only and do not wrap, so a
// long move line stays on one line. Their default font is the report font at 10 points.
QTextEdit* MakeTextPane(QWidget* parent, const char* name) {
  auto* pane = new QTextEdit(parent);
  pane->setObjectName(QString::fromLatin1(name));
  pane->setLineWrapMode(QTextEdit::NoWrap);
  pane->setAcceptRichText(false);
  pane->document()->setDefaultFont(QFont(QString::fromLatin1(kReportFont), 10));
  pane->setContextMenuPolicy(Qt::NoContextMenu);  // the popup menu has no items
  return pane;
}

}  // namespace

// A complete sample game in BPGN form with CRLF line ends. Its moves interleave both boards, so
// the move numbers do not rise in text order (a 6 comes before a 5 near the end).
const char* const TfrmKestroView::kExampleGame =
    "[Event \"Bughouse example\"]\r\n"
    "[Site \"Kestrovane\"]\r\n"
    "[Date \"2026.03.14\"]\r\n"
    "[WhiteA \"Alena\"][WhiteAElo \"1810\"][BlackA \"Boris\"][BlackAElo \"1765\"]\r\n"
    "[WhiteB \"Cyril\"][WhiteBElo \"1902\"][BlackB \"Dana\"][BlackBElo \"1688\"]\r\n"
    "[TimeControl \"180+0\"]\r\n"
    "[Result \"1-0\"]\r\n"
    "\r\n"
    "1A.e4{179} 1B.d4{179} 1a.d5{178} 1b.Nf6{178} 2A.exd5{177} 2B.c4{177} 2a.Qxd5{176}\r\n"
    "2b.e6{175} 3A.Nc3{176} 3B.Nc3{175} 3a.Qa5{174} 3b.P@e4{172} 4A.Nf3{173} 4B.P@d5{171}\r\n"
    "4a.Nf6{172} 4b.exd5{168} 5A.Bc4{170} 5B.cxd5{168} 5a.P@e4{169} 6A.Nxe4{167}\r\n"
    "6a.Nxe4{165} 5b.P@c6{164}\r\n"
    "{Boris resigns} 1-0\r\n";

// The order of these steps matters. BuildControls creates reBpgnGame, whose text seeds the first
// game, and PlaceControls needs that game and its visual sizes. Until ReplaceGame runs, Guarded
// turns every handler into a no-op because Game() is still empty.
TfrmKestroView::TfrmKestroView(QWidget* parent, const QString& fileName) : TfrmKestroForm(parent) {
  setObjectName(QStringLiteral("TfrmKestroView"));
  FormCreate();
  BuildControls();
  BuildMenus();
  // The pane's own text, which holds no moves, gives the standard start position.
  ReplaceGame(std::make_unique<CKestroGame>(FromQString(reBpgnGame->toPlainText()), 1));
  // Ply 0 is the position before any move.
  Game()->GetPositionAtMove(Game()->Position, 0);
  DrawBoard();
  PlaceControls();
  fileName_ = fileName;
  // A name that is empty or only spaces opens nothing. LoadBpgnFile is called here directly rather
  // than through Guarded, so its exceptions leave the constructor instead of becoming an error
  // dialog.
  if (!fileName.trimmed().isEmpty()) LoadBpgnFile(fileName);
}

TfrmKestroView::~TfrmKestroView() = default;

void TfrmKestroView::BuildControls() {
  QWidget* surface = Surface();
  ToolBar1 = new QToolBar(surface);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  // Adds a tool-bar action whose tooltip falls back to the caption when the hint is empty. Its
  // handler runs through Guarded, so a thrown std::exception becomes an error dialog instead of
  // leaving the slot.
  const auto tool = [this](const char* name, const QString& caption, const QString& hint,
                           void (TfrmKestroView::*handler)()) {
    QAction* action = ToolBar1->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint.isEmpty() ? caption : hint);
    connect(action, &QAction::triggered, this, [this, handler] { Guarded(handler); });
    return action;
  };
  spbtnBPGNExample = tool("spbtnBPGNExample", QStringLiteral("Example"), QStringLiteral("BPGN Example"),
                          &TfrmKestroView::mnuiKVYBPGNExampleClick);
  sbtnBPGNOpen = tool("sbtnBPGNOpen", QStringLiteral("Open"),
                      QStringLiteral("Open BPGN (bughouse chess portable game notation)  file"),
                      &TfrmKestroView::mnuiKVYBPGNOpenClick);
  btnViewGame = tool("btnViewGame", QStringLiteral("View NEXT game"), QString(), &TfrmKestroView::btnViewGameClick);
  btnFlipGame = tool("btnFlipGame", QStringLiteral("Flip Game"), QString(), &TfrmKestroView::btnFlipGameClick);
  // Both stay off until LoadBpgnFile or the Example command gives them a game to act on.
  btnViewGame->setEnabled(false);
  btnFlipGame->setEnabled(false);
  ToolBar1->adjustSize();

  chbTolvoEnergyBoard = new QCheckBox(QStringLiteral("Tolvo Energy Board"), surface);
  chbTolvoEnergyBoard->setObjectName(QStringLiteral("chbTolvoEnergyBoard"));
  // QCheckBox::clicked is emitted on user clicks, not by setChecked, so setting the box from code
  // does not rerun the energy handler.
  connect(chbTolvoEnergyBoard, &QCheckBox::clicked, this, [this] { Guarded(&TfrmKestroView::chbTolvoEnergyBoardClick); });
  btnInsertDiagram = new QPushButton(QStringLiteral("Insert Diagram"), surface);
  btnInsertDiagram->setObjectName(QStringLiteral("btnInsertDiagram"));
  // The button and the "Insert diagram of actual position" menu item share one handler.
  connect(btnInsertDiagram, &QPushButton::clicked, this,
          [this] { Guarded(&TfrmKestroView::mnuiShowPositionInPrintFormatClick); });
  btnInsertBFEN = new QPushButton(QStringLiteral("Insert BFEN"), surface);
  btnInsertBFEN->setObjectName(QStringLiteral("btnInsertBFEN"));
  connect(btnInsertBFEN, &QPushButton::clicked, this, [this] { Guarded(&TfrmKestroView::btnInsertBFENClick); });
  // Checked with a value of 8, AutoDiagramLines returns 8. Unchecked, it returns 0 whatever the
  // spin box holds.
  cbAutoDiagram = new QCheckBox(surface);
  cbAutoDiagram->setObjectName(QStringLiteral("cbAutoDiagram"));
  cbAutoDiagram->setChecked(true);
  lblAutoDiagram = new QLabel(QStringLiteral("Auto Diagram after :"), surface);
  lblAutoDiagram->setObjectName(QStringLiteral("lblAutoDiagram"));
  lblAutoDiagram->setToolTip(QStringLiteral("Insert Chess Diagram after every N lines"));
  csedAutoDiagram = new QSpinBox(surface);
  csedAutoDiagram->setObjectName(QStringLiteral("csedAutoDiagram"));
  csedAutoDiagram->setRange(1, 1000);
  csedAutoDiagram->setValue(8);
  Label1 = new QLabel(QStringLiteral("lines."), surface);
  Label1->setObjectName(QStringLiteral("Label1"));

  txtAboutGame = new QPlainTextEdit(surface);
  txtAboutGame->setObjectName(QStringLiteral("txtAboutGame"));
  txtAboutGame->setReadOnly(true);
  txtAboutGame->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The pane is read-only, but any change that still reaches it is undone by txtAboutGameChange.
  connect(txtAboutGame, &QPlainTextEdit::textChanged, this, &TfrmKestroView::txtAboutGameChange);
  SetAbout(QStringLiteral("No game loaded now. Click \"BPGN Example\" or \"Open BPGN\"."));

  sbGame = new QScrollBar(Qt::Horizontal, surface);
  sbGame->setObjectName(QStringLiteral("sbGame"));
  // The range stays 0..0 until a game sets the maximum to its move count.
  sbGame->setRange(0, 0);
  connect(sbGame, &QScrollBar::valueChanged, this, &TfrmKestroView::sbGameChange);
  reBpgnGame = MakeTextPane(surface, "reBpgnGame");
  reBpgnGame->setPlainText(QStringLiteral("BPGN Game"));
  reRTFGame = MakeTextPane(surface, "reRTFGame");

  // The top row: tool bar, then the energy box and the report controls.
  int x = 0;
  // Places each widget after the previous one with a 6-pixel gap and centres it vertically in the
  // row. For example, a widget 22 pixels high is placed 3 pixels down, since (28 - 22) / 2 = 3.
  const auto row = [&x](QWidget* widget, int y) {
    widget->adjustSize();
    widget->move(x, y + (kRowHeight - widget->height()) / 2);
    x += widget->width() + 6;
  };
  for (QWidget* widget : std::initializer_list<QWidget*>{ToolBar1, chbTolvoEnergyBoard, btnInsertDiagram, btnInsertBFEN,
                                                         cbAutoDiagram, lblAutoDiagram, csedAutoDiagram, Label1})
    row(widget, 0);
  // The about line spans the whole top row, but is never narrower than 640 pixels.
  txtAboutGame->setGeometry(0, kRowHeight, std::max(x, 640), kRowHeight);
  // This first placement is provisional; WindowLayout later moves the board just under the about
  // line.
  imgBoard->move(0, kRowHeight * 2);
  connect(imgBoard, &BoardImage::MouseUp, this, &TfrmKestroView::imgBoardMouseUp);
}

// Same wiring as the tool-bar actions: every menu handler is called through Guarded.
QAction* TfrmKestroView::MenuItem(QMenu* menu, const char* name, const QString& caption,
                                  void (TfrmKestroView::*handler)()) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(QString::fromLatin1(name));
  connect(item, &QAction::triggered, this, [this, handler] { Guarded(handler); });
  return item;
}

void TfrmKestroView::BuildMenus() {
  QMenu* game = MainMenu1->addMenu(QStringLiteral("Game"));
  game->menuAction()->setObjectName(QStringLiteral("mnuiKVYGame"));
  mnuiKVYBPGNExample =
      MenuItem(game, "mnuiKVYBPGNExample", QStringLiteral("BPGN Example"), &TfrmKestroView::mnuiKVYBPGNExampleClick);
  mnuiKVYBPGNOpen =
      MenuItem(game, "mnuiKVYBPGNOpen", QStringLiteral("Open BPGN file"), &TfrmKestroView::mnuiKVYBPGNOpenClick);

  QMenu* rtf = MainMenu1->addMenu(QStringLiteral("RTF Document"));
  rtf->menuAction()->setObjectName(QStringLiteral("mnuiRTFDoc"));
  MenuItem(rtf, "mnuiRTFUndo", QStringLiteral("Undo"), &TfrmKestroView::mnuiRTFUndoClick);
  MenuItem(rtf, "mnuiRTFCopy", QStringLiteral("Copy"), &TfrmKestroView::mnuiRTFCopyClick);
  MenuItem(rtf, "mnuiRTFRatify", QStringLiteral("Ratify point"), &TfrmKestroView::mnuiRTFRatifyClick);
  MenuItem(rtf, "mnuiShowPositionInPrintFormat", QStringLiteral("Insert diagram of actual position"),
           &TfrmKestroView::mnuiShowPositionInPrintFormatClick);
  mnuiShowGameInPrintFormat = MenuItem(rtf, "mnuiShowGameInPrintFormat", QStringLiteral("Show game in RTF format"),
                                       &TfrmKestroView::mnuiShowGameInPrintFormatClick);
  MenuItem(rtf, "mnuiShowGameInRTFFormat2", QStringLiteral("Show game in RTF format 2"),
           &TfrmKestroView::mnuiShowGameInRTFFormat2Click);
  mnuiShowAllGamesInPrintFormat =
      MenuItem(rtf, "mnuiShowAllGamesInPrintFormat", QStringLiteral("Show all games in RTF format"),
               &TfrmKestroView::mnuiShowAllGamesInPrintFormatClick);
  MenuItem(rtf, "mnuiRTFClear", QStringLiteral("Clear"), &TfrmKestroView::mnuiRTFClearClick);
  MenuItem(rtf, "mnuiRTFPaste", QStringLiteral("Paste"), &TfrmKestroView::mnuiRTFPasteClick);
  MenuItem(rtf, "mnuiRTFCut", QStringLiteral("Cut"), &TfrmKestroView::mnuiRTFCutClick);
  MenuItem(rtf, "mnuiRTFSelectAll", QStringLiteral("Select all"), &TfrmKestroView::mnuiRTFSelectAllClick);
  MenuItem(rtf, "mnuiRTFSave", QStringLiteral("Save RTF document"), &TfrmKestroView::mnuiRTFSaveClick);
  MenuItem(rtf, "mnuiRTFPrintNow", QStringLiteral("Print Now"), &TfrmKestroView::mnuiRTFPrintNowClick);
  // There is no game to write until one is loaded.
  mnuiShowGameInPrintFormat->setEnabled(false);
  mnuiShowAllGamesInPrintFormat->setEnabled(false);
}

// Does nothing while the window is closing or before a game exists, so handlers may dereference
// Game() without checking. Only std::exception is caught and shown; any other exception
// propagates.
void TfrmKestroView::Guarded(void (TfrmKestroView::*handler)()) {
  if (Closing() || !Game()) return;
  try {
    (this->*handler)();
  } catch (const std::exception& e) {
    AppDialogs().Error(this, ToQString(e.what()));
  }
}

// Cancel is the default button, so only an explicit Ok returns true.
bool TfrmKestroView::Confirm(const QString& title, const QString& text) {
  return AppDialogs().Message(this, title, text, {Answer::Ok, Answer::Cancel}, Answer::Cancel) == Answer::Ok;
}

// --- showing games ---

void TfrmKestroView::ShowGameText(const std::string& text, int ply) {
  // Replaces the current game with one parsed from `text`, fills the game pane, replays to `ply`
  // and syncs the scroll bar.
  ReplaceGame(std::make_unique<CKestroGame>(text, 1));
  CKestroGame& game = *Game();
  // A game that does not load is shown as far as it loaded; the pane says why.
  reBpgnGame->setPlainText(ToQString(game.LoadFailed ? "This game could not be loaded:" + game.ErrorLog +
                                                           "\r\n\r\n" + game.SourceText
                                                     : game.GameText));
  game.GetPositionAtMove(game.Position, ply);
  DrawBoard();
  // Blocks sbGameChange while the range and value change, so the replay is not run a second time.
  // The value comes from ReplayIndex, which is where GetPositionAtMove actually left the game.
  const QSignalBlocker block(sbGame);
  sbGame->setMaximum(game.MoveCount);
  sbGame->setValue(game.ReplayIndex);
}

// Loads the whole file and shows the game after GameNumber. The title shows the text length in
// bytes and the path. The about line reads GameNumber after GetGame has run.
void TfrmKestroView::LoadBpgnFile(const QString& fileName) {
  bpgn_ = std::make_unique<CBpgn>(PathFromQString(fileName));
  fileName_ = fileName;
  setWindowTitle(QStringLiteral("Kestro View: (%1B) %2").arg(bpgn_->TextLength).arg(fileName));
  ShowGameText(bpgn_->GetGame(bpgn_->GameNumber + 1), 0);
  SetAbout(QString::number(bpgn_->GameNumber) + QLatin1Char('.') + ToQString(Game()->Title));
  // A loaded file enables next-game, flip and both report commands. The Example command turns two
  // of these off again.
  for (QAction* item : {btnViewGame, btnFlipGame, mnuiShowGameInPrintFormat, mnuiShowAllGamesInPrintFormat})
    item->setEnabled(true);
  PlaceControls();
}

// Without a loaded file there is no next game. With one, each click asks for the game after the
// current GameNumber.
void TfrmKestroView::btnViewGameClick() {
  if (!bpgn_) return;
  ShowGameText(bpgn_->GetGame(bpgn_->GameNumber + 1), 0);
  SetAbout(QString::number(bpgn_->GameNumber) + QLatin1Char('.') + ToQString(Game()->Title));
  PlaceControls();
}

// Shows the built-in game. bpgn_ is left as it was, but next-game and all-games are disabled
// because they read from the file, not from this text.
void TfrmKestroView::mnuiKVYBPGNExampleClick() {
  const std::string text = kExampleGame;
  setWindowTitle(QStringLiteral("KVX: View Games: (%1B) %2").arg(text.size()).arg(QStringLiteral("Example")));
  reBpgnGame->setPlainText(ToQString(text));
  ShowGameText(text, 0);
  SetAbout(QStringLiteral("Example game"));
  btnViewGame->setEnabled(false);
  mnuiShowAllGamesInPrintFormat->setEnabled(false);
  btnFlipGame->setEnabled(true);
  mnuiShowGameInPrintFormat->setEnabled(true);
  PlaceControls();
}

// The dialog is modal, so the window may have started closing while it was open; the Closing check
// keeps a late choice from loading.
void TfrmKestroView::mnuiKVYBPGNOpenClick() {
  const std::optional<QString> name = AppDialogs().OpenFile(
      this, QStringLiteral("Open BPGN file"), PathToQString(BpgnFolder), QString(),
      QStringLiteral("Any chess game (*.PGN *.BPGN);;One-board chess game (*.PGN);;Two-board game (*.BPGN);;"
                     "All files (*.*)"));
  if (name && !Closing()) LoadBpgnFile(*name);
}

// Reads the ply before ShowGameText replaces the game, then replays the board-swapped text to that
// same ply. The swapped text becomes the new game's SourceText, so the next flip swaps it back.
void TfrmKestroView::btnFlipGameClick() {
  const int ply = sbGame->value();
  const std::string text = SwapBoardsInBpgn(Game()->SourceText);
  reBpgnGame->setPlainText(ToQString(text));
  ShowGameText(text, ply);
}

// --- stepping ---

void TfrmKestroView::sbGameChange(int position) {
  // This slot is connected directly, not through Guarded, so it makes its own checks.
  if (Closing() || !Game()) return;
  // Skips the replay when the game already stands there. This happens when imgBoardMouseUp sets
  // the value after stepping.
  if (Game()->ReplayIndex == position) return;
  Game()->GetPositionAtMove(Game()->Position, position);
  DrawBoard();
}

// Any button other than the left steps back one ply. The left button steps forward on the board
// under the cursor: for example, with OriginX 10 and SquareSize 40, a click at x >= 417 picks
// board 2.
void TfrmKestroView::imgBoardMouseUp(Qt::MouseButton button, int x, int) {
  if (Closing() || !Game() || Game()->MoveCount == 0) return;
  CKestroGame& game = *Game();
  if (button != Qt::LeftButton) {
    game.GetPositionAtMove(game.Position, game.ReplayIndex - 1);
  } else {
    const KestrovaneVisualProperties& v = Visual();
    const int board = x >= v.OriginX + 10 * v.SquareSize + 7 ? 2 : 1;
    game.StepToNextMoveOnBoard(game.Position, board);
  }
  DrawBoard();
  // Setting the value triggers sbGameChange, which returns at once because ReplayIndex already
  // matches.
  sbGame->setValue(game.ReplayIndex);
}

// --- energy and the about line ---

void TfrmKestroView::chbTolvoEnergyBoardClick() {
  // Mirrors the box into the menu item before running the menu handler, so both show the same
  // state.
  mnuiEnergyBoard->setChecked(chbTolvoEnergyBoard->isChecked());
  mnuiEnergyBoardClick();
}

// settingAbout_ makes txtAboutGameChange ignore this change, and aboutText_ keeps the text to
// restore.
void TfrmKestroView::SetAbout(const QString& text) {
  settingAbout_ = true;
  aboutText_ = text;
  txtAboutGame->setPlainText(text);
  settingAbout_ = false;
}

// Any change made outside SetAbout is undone by writing the stored text back.
void TfrmKestroView::txtAboutGameChange() {
  if (settingAbout_ || txtAboutGame->toPlainText() == aboutText_) return;
  SetAbout(aboutText_);
}

// --- layout ---

void TfrmKestroView::FormActivate() { actWindowLayout->trigger(); }

// Puts the board one pixel under the about line, redraws the current ply and then lays out the
// controls that hang below and beside the board.
void TfrmKestroView::WindowLayout() {
  imgBoard->move(0, txtAboutGame->geometry().bottom() + 1);
  CKestroGame& game = *Game();
  game.GetPositionAtMove(game.Position, game.ReplayIndex);
  DrawBoard();
  PlaceControls();
  ScrollToStart();
}

// Stacks the scroll bar (17 pixels high) and the game pane (240 pixels) under the board, at least
// 200 pixels wide, and puts the report pane to their right. For example, with the board at y 56,
// OriginY 5 and PictureHeight 400, the game pane spans 478..717 and the report pane is 717 - 56 +
// 1 = 662 high.
void TfrmKestroView::PlaceControls() {
  const KestrovaneVisualProperties& v = Visual();
  const int width = std::max(v.PictureWidth, 200);
  const int top = imgBoard->y() + v.OriginY + v.PictureHeight;
  {
    // Blocked because a new maximum can clamp the value, which would otherwise run sbGameChange.
    const QSignalBlocker block(sbGame);
    sbGame->setMaximum(Game()->MoveCount);
  }
  sbGame->setGeometry(v.OriginX, top, width, 17);
  reBpgnGame->setGeometry(v.OriginX, top + 17, width, 240);
  const int left = v.OriginX + width + 8;
  const int bottom = reBpgnGame->geometry().bottom();
  reRTFGame->setGeometry(left, imgBoard->y(), 640, bottom - imgBoard->y() + 1);
  FitSurface();
}

// --- the report ---

int TfrmKestroView::AutoDiagramLines() const { return cbAutoDiagram->isChecked() ? csedAutoDiagram->value() : 0; }

void TfrmKestroView::mnuiRTFUndoClick() { reRTFGame->undo(); }
void TfrmKestroView::mnuiRTFCopyClick() { reRTFGame->copy(); }
// Empties the undo history, so Undo cannot go back past this point.
void TfrmKestroView::mnuiRTFRatifyClick() { reRTFGame->document()->clearUndoRedoStacks(); }
void TfrmKestroView::mnuiRTFPasteClick() { reRTFGame->paste(); }
void TfrmKestroView::mnuiRTFCutClick() { reRTFGame->cut(); }
void TfrmKestroView::mnuiRTFSelectAllClick() { reRTFGame->selectAll(); }

// Replays to the current ply first so that Position matches what the board shows before the
// diagram is written.
void TfrmKestroView::mnuiShowPositionInPrintFormatClick() {
  CKestroGame& game = *Game();
  game.GetPositionAtMove(game.Position, game.ReplayIndex);
  TextEditReportSink sink(reRTFGame);
  InsertDiagramRtf(sink, game, game.Position);
}

// Appends the current position as one BPGN set-up line at the report's end.
void TfrmKestroView::btnInsertBFENClick() {
  TextEditReportSink sink(reRTFGame);
  sink.AddLine(Game()->BpgnSetupText(Game()->Position));
}

// Both single-game reports replace the report; a diagram interval of 0 means no automatic
// diagrams.
void TfrmKestroView::mnuiShowGameInPrintFormatClick() {
  reRTFGame->clear();
  TextEditReportSink sink(reRTFGame);
  WriteGameRtf(sink, *Game(), AutoDiagramLines());
}

void TfrmKestroView::mnuiShowGameInRTFFormat2Click() {
  reRTFGame->clear();
  TextEditReportSink sink(reRTFGame);
  WriteGameRtf2(sink, *Game(), AutoDiagramLines());
}

// The question names a duration word derived from the file's byte length. Cancel leaves the report
// untouched.
void TfrmKestroView::mnuiShowAllGamesInPrintFormatClick() {
  if (!bpgn_) return;
  const QString text = QStringLiteral("If number of games is big, could take ") +
                       ToQString(ExportDurationWord(bpgn_->TextLength)) +
                       QStringLiteral(" of text processing. Continue ?");
  if (!Confirm(QStringLiteral("Export all games into RTF ?"), text)) return;
  reRTFGame->clear();
  // The game shown stays shown: boards, scroll bar, game pane and about line.
  TextEditReportSink sink(reRTFGame);
  WriteAllGamesRtf(sink, *bpgn_, AutoDiagramLines());
}

void TfrmKestroView::mnuiRTFClearClick() {
  if (Confirm(QStringLiteral("RTF Clear ?"), QStringLiteral("Clear and losing all content ?"))) reRTFGame->clear();
}

// A name without a dot gets ".RTF" appended. A failed write throws, and Guarded shows that as an
// error dialog.
void TfrmKestroView::mnuiRTFSaveClick() {
  std::optional<QString> name = AppDialogs().SaveFile(this, QStringLiteral("Save RTF document"), PathToQString(BpgnFolder),
                                                      QString(), QStringLiteral("Rich Text Edit (*.RTF)"));
  if (!name || Closing()) return;
  if (!name->contains(QLatin1Char('.'))) *name += QStringLiteral(".RTF");
  if (!file_io::WriteFileAtomic(PathFromQString(*name), DocumentToRtf(*reRTFGame->document())))
    throw std::runtime_error("Cannot create file \"" + PathFromQString(*name) + "\".");
}

// A non-empty PrintToFile sends the output to that PDF file. Otherwise the default printer is
// used, and only when there is none is a PDF file name asked for. Cancelling that dialog prints
// nothing.
void TfrmKestroView::mnuiRTFPrintNowClick() {
  if (!Confirm(QStringLiteral("Start printing ?"), QStringLiteral("Start print now ?"))) return;
  QPrinter printer(QPrinter::HighResolution);
  QString pdf = PrintToFile;
  if (pdf.isEmpty() && QPrinterInfo::defaultPrinter().isNull()) {
    // No printer on this system: print to a PDF file instead.
    const std::optional<QString> name = AppDialogs().SaveFile(this, QStringLiteral("Print to PDF"),
                                                              PathToQString(BpgnFolder), QString(),
                                                              QStringLiteral("PDF (*.pdf)"));
    if (!name || Closing()) return;
    pdf = *name;
  }
  if (!pdf.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  }
  PrintDocument(*reRTFGame->document(), printer, windowTitle());
}
