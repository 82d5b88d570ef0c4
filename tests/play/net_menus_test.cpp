// The NetGame menu's roads through the play window: Start Server with its port
// box, Login as administrator, Who, Join with its two queries, and Disconnect,
// each leaving the menus and controls as the user expects.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <memory>

#include "play/play_window.h"
#include "play/sounds_menu.h"
#include "tests/display/display_fixture.h"
#include "tests/platform/fake_dialogs.h"

namespace {

using Kind = AskedDialog::Kind;

// A port nobody listens on right now.
uint16_t FreePort() {
  // Port 0 lets the system choose an unused local port; the probe closes when it goes out of scope
  // at return, so the number it reports is free for the test to use.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// Each test gets a freshly built and shown play window on top of the program-folder fixture, with
// every dialog answered by the fake from its queued inputs.
class NetMenusTest : public testdisplay::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // The window is built only after the base SetUp has prepared the program folder.
    w_ = std::make_unique<TfrmKestrovane>();
    w_->resize(1300, 800);
    w_->show();
  }
  // The network log pane, where server, login, chat and connection lines are appended.
  QString Pane() const { return w_->reNetGameLog->toPlainText(); }
  // Measured against the window rather than the screen, so the answer depends only on the window's
  // own show and hide state.
  bool Visible(QWidget* widget) const { return widget->isVisibleTo(w_.get()); }

  FakeDialogs dialogs_;
  // Built from dialogs_, so dialogs_ must be declared above it; members are destroyed in reverse
  // order, so w_ goes first, while both are still alive.
  ScopedDialogs scoped_{dialogs_};
  std::unique_ptr<TfrmKestrovane> w_;
};

TEST_F(NetMenusTest, ServerStartsLogsInAnswersWhoAndDisconnects) {
  // A port that is no number, then one in use: nothing starts, the user is told.
  dialogs_.inputs.push_back(QStringLiteral("64x"));
  // "64x" is not a number, so this attempt fails on the port check and produces the first message.
  w_->mnuiStartServer->trigger();
  QTcpServer taken;
  // This listener keeps its port busy for the whole test, so the second Start Server attempt finds
  // the port taken and reports that it cannot start.
  ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
  dialogs_.inputs.push_back(QString::number(taken.serverPort()));
  w_->mnuiStartServer->trigger();
  const auto messages = dialogs_.Asked(Kind::Message);
  // One message for each failed attempt, and nothing else shown in between.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "The port must be a whole number from 1 to 65535.");
  EXPECT_TRUE(messages[1].text.startsWith("Cannot start the server on port")) << messages[1].text.toStdString();
  // Neither failure may leave the window half in server mode, so the menus must still offer Start
  // Server and not Disconnect.
  EXPECT_EQ(w_->NetworkMode, NetMode::Local);
  EXPECT_TRUE(w_->mnuiStartServer->isEnabled());
  EXPECT_FALSE(w_->mnuiDisconnect->isEnabled());
  // A window without a network game offers no training.
  for (int i = 1; i <= 4; ++i)
    EXPECT_FALSE(w_->findChild<QAction*>(QStringLiteral("mnuiHotseat%1").arg(i))->isEnabled()) << i;

  const uint16_t port = FreePort();
  dialogs_.inputs.push_back(QString::number(port));
  w_->mnuiStartServer->trigger();
  // value is the default the query offered, not the answer typed: the queued answer was the free
  // port, yet 6464 is what is recorded.
  const auto inputs = dialogs_.Asked(Kind::Input);
  EXPECT_EQ(inputs.back().title, "Net Game Server ");
  EXPECT_EQ(inputs.back().text, "Port (try 80 if proxy on road):");
  EXPECT_EQ(inputs.back().value, "6464");
  EXPECT_EQ(w_->NetworkMode, NetMode::ServerStarted);
  EXPECT_TRUE(Pane().contains("Starting server, listening...\n")) << Pane().toStdString();
  EXPECT_FALSE(w_->mnuiStartServer->isEnabled());
  EXPECT_FALSE(w_->mnuiJoinToServer->isEnabled());
  EXPECT_TRUE(w_->mnuiDisconnect->isEnabled());
  EXPECT_TRUE(Visible(w_->btnLogin));
  EXPECT_FALSE(Visible(w_->btnNewGame));
  // Before a login the name box holds the server's default name, and the window holds no roles.
  EXPECT_EQ(w_->edName->text(), "Supervisor");
  EXPECT_EQ(w_->OwnRoles, 0);
  // Sounds off, and their sub-menus with them.
  EXPECT_TRUE(w_->mnuiSoundsOff->isChecked());
  EXPECT_FALSE(w_->Sounds().mnuiSoundMove->isEnabled());
  EXPECT_FALSE(w_->Sounds().mnuiVoice[0]->isEnabled());

  w_->edName->setText(QStringLiteral("Tolvo"));
  w_->btnLogin->click();
  EXPECT_FALSE(Visible(w_->btnLogin));
  // A server login grants roles 7, that is, the three lowest bits.
  EXPECT_EQ(w_->OwnRoles, 7);
  EXPECT_TRUE(Pane().endsWith("Tolvo logged in as administrator."));
  for (QAction* a : w_->StartGameItems) EXPECT_TRUE(a->isEnabled());
  w_->mnuiWho->trigger();
  // Roles 7 is binary 00000111, and Who writes the bits lowest first, which gives "11100000".
  EXPECT_TRUE(Pane().endsWith("On this server is online 1 active chess players:\n"
                              "Tolvo                 Roles 11100000 [  1]"))
      << Pane().toStdString();

  // The administrator's chat goes round the server's own window.
  w_->edNetGameMessage->setText(QStringLiteral("<b>hello</b>"));
  QTest::keyClick(w_->edNetGameMessage, Qt::Key_Return);
  // The text goes out unescaped behind "name>", and the entry box is cleared for the next message.
  EXPECT_TRUE(Pane().endsWith("Tolvo><b>hello</b>")) << Pane().toStdString();
  EXPECT_TRUE(w_->edNetGameMessage->text().isEmpty());

  // Disconnect must undo each change the server start made: mode, menu states, the New Game button
  // and the start-game items.
  w_->mnuiDisconnect->trigger();
  EXPECT_EQ(w_->NetworkMode, NetMode::Local);
  EXPECT_TRUE(Pane().endsWith("Disconnecting ..."));
  EXPECT_TRUE(w_->mnuiStartServer->isEnabled());
  EXPECT_TRUE(w_->mnuiJoinToServer->isEnabled());
  EXPECT_FALSE(w_->mnuiDisconnect->isEnabled());
  EXPECT_TRUE(Visible(w_->btnNewGame));
  for (QAction* a : w_->StartGameItems) EXPECT_FALSE(a->isEnabled());
  // The port is free again.
  QTcpServer again;
  // Listening again on the very same port shows that stopping the server released its socket.
  EXPECT_TRUE(again.listen(QHostAddress::Any, port));
}

TEST_F(NetMenusTest, JoinAsksAddressAndPortAndSaysWhenNoServerAnswers) {
  // The mode stays Local and Join stays enabled, so a cancelled query starts nothing.
  w_->mnuiJoinToServer->trigger();  // the address query cancelled
  EXPECT_EQ(w_->NetworkMode, NetMode::Local);
  EXPECT_TRUE(w_->mnuiJoinToServer->isEnabled());

  const uint16_t port = FreePort();
  // The answers are consumed in the order asked: first the address, then the port.
  dialogs_.inputs.push_back(QStringLiteral("127.0.0.1"));
  dialogs_.inputs.push_back(QString::number(port));
  // The log setting is noted, and Make Logs is turned on, so the end of the test can check that a
  // failed Join restores the first and keeps the second.
  const bool logBefore = w_->mnuiLogGameBeforeStartingNew->isChecked();
  w_->mnuiMakeLogs->setChecked(true);
  w_->mnuiJoinToServer->trigger();
  const auto inputs = dialogs_.Asked(Kind::Input);
  // Three queries in all: the cancelled address query, then this attempt's address and port.
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[1].title, "Net game server ");
  EXPECT_EQ(inputs[1].value, "127.0.0.1");
  EXPECT_EQ(inputs[2].title, "Net Game Server");
  EXPECT_EQ(inputs[2].text, "Port :");
  // Until the connection attempt fails, the window is already in joined-client mode, with Login
  // and Disconnect offered.
  EXPECT_EQ(w_->NetworkMode, NetMode::ClientJoined);
  EXPECT_TRUE(Visible(w_->btnLogin));
  EXPECT_TRUE(w_->mnuiDisconnect->isEnabled());
  EXPECT_TRUE(Pane().endsWith("Trying connect as client (wait please 1 minute) ..."));
  const QString error = "Error connecting to server: 127.0.0.1 port: " + QString::number(port) +
                        ". Sorry no server found.";
  // Nothing listens on the free port; qWaitFor keeps processing events, so the socket's error can
  // arrive and be logged within 30 s.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Pane().endsWith(error); }, 30000)) << Pane().toStdString();

  // A failed Join says why and leaves the window as it was before it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.Asked(Kind::Message).empty(); }, 30000));
  // The failure is also shown to the user, in exactly the text written to the pane.
  EXPECT_EQ(dialogs_.Asked(Kind::Message).back().text, error);
  EXPECT_EQ(w_->NetworkMode, NetMode::Local);
  EXPECT_TRUE(w_->mnuiJoinToServer->isEnabled());
  EXPECT_TRUE(w_->mnuiStartServer->isEnabled());
  EXPECT_FALSE(w_->mnuiDisconnect->isEnabled());
  EXPECT_TRUE(Visible(w_->btnNewGame));
  EXPECT_TRUE(w_->btnSetupPosition->isEnabled());
  EXPECT_FALSE(Visible(w_->btnLogin));
  EXPECT_FALSE(Visible(w_->reNetGameLog));
  EXPECT_EQ(w_->mnuiLogGameBeforeStartingNew->isChecked(), logBefore);
  EXPECT_TRUE(w_->mnuiMakeLogs->isChecked());
  w_->btnNewGame->click();
  // After the failed Join a local new game still writes the default 180+0 time control into the
  // record.
  EXPECT_NE(w_->RecordPane().Text().find("[TimeControl \"180+0\"]"), std::string::npos);
}

}  // namespace
