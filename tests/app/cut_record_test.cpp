// Games the play window writes, cut inside a move as a crash leaves a file,
// go through the repair tool into games the program loads and replays again.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "tests/play/net_fixture.h"
#include "tools/repair_window.h"
#include "tools/viewer_window.h"

namespace {

class CutRecordTest : public nettest::NetWindowsTest {};

TEST_F(CutRecordTest, GamesCutInsideAMoveAreRepairedWithoutThatMoveAndLoadAgain) {
  // The server's user plays every seat of a network game: the record is the
  // program's own, with its time stamps.
  ASSERT_NO_FATAL_FAILURE(StartServerAndLogIn("Admin"));
  for (int seat = 0; seat < 4; ++seat) nettest::Session(Server()).TakeRole(seat);
  ASSERT_TRUE(nettest::Wait([&] { return Server().OwnRoles == 7 + 8 + 16 + 32 + 64; })) << Describe();
  Server().StartGameMenuClick(0);
  nettest::Lcg random(20261212);
  const std::array<TfrmKestrovane*, 4> bySeat = {&Server(), &Server(), &Server(), &Server()};
  std::vector<std::string> heads;
  for (int n = 0; n < 30; ++n) {
    LegalMoveEntry move;
    std::string head;
    ASSERT_NO_FATAL_FAILURE(PlayOneMove(random, bySeat, move, head));
    heads.push_back(head);
  }
  const std::string file = program_ + "/played.BPGN";
  dialogs_.files = {QString::fromStdString(file)};
  Server().btnSaveXPGN->click();
  std::string record;
  ASSERT_TRUE(file_io::ReadFile(file, record));
  ASSERT_NE(record.find("{C:[T:"), std::string::npos) << record;

  // Seven copies, each cut inside one of the last moves (three inside the
  // same one, the last of them in its time stamp), as a daily log goes on
  // after a crash.
  struct Cut {
    int move;    // 1-based in the record
    int offset;  // bytes of that move's line kept
    int kept;    // whole moves left
  };
  const int last = static_cast<int>(heads.back().size());
  const Cut cuts[] = {{26, static_cast<int>(heads[25].find('.')) + 1, 25},
                      {27, static_cast<int>(heads[26].find('.')) + 2, 26},
                      {28, static_cast<int>(heads[27].size()) - 1, 27},
                      {29, static_cast<int>(heads[28].size()), 28},
                      {30, last + 1, 29},
                      {30, last + 3, 29},
                      {30, last + 8, 30}};
  std::string damaged;
  for (const Cut& cut : cuts) {
    size_t line = 0;
    for (int i = 0; i < cut.move; ++i) line = record.find("\r\n ", line + 1);
    ASSERT_NE(line, std::string::npos);
    const std::string& head = heads[static_cast<size_t>(cut.move - 1)];
    ASSERT_EQ(record.compare(line + 3, head.size(), head), 0) << record.substr(line, 40);
    damaged += record.substr(0, line + 3 + static_cast<size_t>(cut.offset)) + "\r\n";
  }
  const std::string damagedFile = program_ + "/damaged.BPGN";
  ASSERT_TRUE(file_io::WriteFileAtomic(damagedFile, damaged));

  // The viewer cannot load a cut game and says why.
  {
    TfrmKestroView view(nullptr, QString::fromStdString(damagedFile));
    EXPECT_EQ(view.Game()->LoadFailed, 1);
    const QString pane = view.reBpgnGame->toPlainText();
    EXPECT_TRUE(pane.startsWith(QStringLiteral("This game could not be loaded:\nErr: "))) << pane.toStdString();
    EXPECT_TRUE(pane.contains(QString::fromStdString(view.Game()->ErrorLog.substr(2)))) << pane.toStdString();
  }

  // With the default options every game is refused for its comments, and the
  // statistics say how to repair them.
  TfrmBPGNRepairer repairer;
  dialogs_.files = {QString::fromStdString(damagedFile)};
  ASSERT_TRUE(repairer.LoadBpgn1());
  dialogs_.messages = {Dialogs::Answer::No};
  repairer.bbtnProcess->click();
  const repair::RepairResult& refused = repairer.LastRun();
  EXPECT_EQ(refused.games, 7);
  EXPECT_EQ(refused.errors, 7);
  EXPECT_EQ(repairer.Bpgn3(), damaged.substr(damaged.find("[Event")));
  EXPECT_TRUE(repairer.txtLog->toPlainText().startsWith(QString::fromStdString(
      refused.summary +
      "\nGames skipped for their comments: 7. Tick \"Remove Comments\" and press Repair again to repair them."
      "\n<Log>:")))
      << repairer.txtLog->toPlainText().toStdString();

  // With "Remove Comments" each cut move is dropped with a line in the log,
  // and a cut time stamp goes with the other comments; no game is lost.
  repairer.chRemoveComments->setChecked(true);
  dialogs_.messages = {Dialogs::Answer::No};
  repairer.bbtnProcess->click();
  const repair::RepairResult& run = repairer.LastRun();
  EXPECT_EQ(run.games, 7);
  EXPECT_EQ(run.errors, 0) << run.runLog;
  EXPECT_EQ(run.duplicates, 1);
  EXPECT_EQ(run.written, 6);
  for (int game = 1; game <= 7; ++game)
    EXPECT_EQ(run.runLog.find(" dropped. |Game:" + std::to_string(game) + " ") != std::string::npos, game < 7)
        << run.runLog;
  const std::string repairedFile = program_ + "/repaired.BPGN";
  dialogs_.files = {QString::fromStdString(repairedFile)};
  ASSERT_TRUE(repairer.SaveBpgn2());

  // Every repaired game loads and replays to its last whole move.
  TfrmKestroView view(nullptr, QString::fromStdString(repairedFile));
  ASSERT_EQ(view.Bpgn()->GameCount(), 6);
  const int shown[] = {0, 1, 2, 3, 4, 6};  // the cuts written, the duplicate left out
  for (int game = 0; game < 6; ++game) {
    SCOPED_TRACE(game + 1);
    if (game > 0) view.btnViewGame->trigger();
    const CKestroGame& g = *view.Game();
    ASSERT_EQ(g.LoadFailed, 0) << g.ErrorLog;
    const int kept = cuts[shown[game]].kept;
    ASSERT_EQ(g.MoveCount, kept);
    for (int i = 0; i < kept; ++i)
      EXPECT_EQ(nettest::HeadOf(g.Moves[static_cast<size_t>(i)].token), heads[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(view.reBpgnGame->toPlainText().toStdString().find("could not"), std::string::npos);
  }
}

}  // namespace
