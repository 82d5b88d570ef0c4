// One external XBoard engine run as a child process.
#include "engines/xboard_engine_agent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#endif

#include "engines/core/engine_seats.h"

// Path joins the folder and the file name as they are, so the folder is expected to end in its
// separator, as in "/usr/games/" with "sjeng".
CXBoardEngineAgent::CXBoardEngineAgent(int id, const std::string& folder, const std::string& fileName)
    : Id(id), Name(fileName), Path(folder + fileName), Folder(folder) {}

// Stop sends quit and then escalates to terminate and kill, so an agent dropped while its engine
// runs still ends the process.
CXBoardEngineAgent::~CXBoardEngineAgent() {
  if (Running) Stop();
}

namespace {

// Read gives this notice when the engine runs but has written nothing; ReadMove compares against
// it so that an idle read shows nothing.
constexpr const char* kNoNewData = "\r\nNo new data received.";

// Lines by which an engine shows it has read its set-up (errors do not count).
constexpr std::string_view kAnswers[] = {"move ", "tellics", "telluser", "feature ", "pong",
                                         "resign", "offer draw", "1-0", "0-1", "1/2-1/2"};

// Each answer is matched as a prefix of the whole line, so "feature done=1" and "move e2e4" count,
// and "pong 3" counts as well.
bool IsAnswer(std::string_view line) {
  return std::any_of(std::begin(kAnswers), std::end(kAnswers),
                     [line](std::string_view answer) { return line.substr(0, answer.size()) == answer; });
}

// "Error (unknown command): setboard", "tellusererror Illegal position".
bool RefusesPosition(std::string_view line) {
  // Two forms count: an "Error" line that names setboard, or any line that holds "Illegal
  // position".
  return (line.substr(0, 5) == "Error" && line.find("setboard") != std::string_view::npos) ||
         line.find("Illegal position") != std::string_view::npos;
}

// The output text starts with a line break, like the other notices, so it begins a new line of the
// pane.
std::string EndedText(int exitCode) {
  char line[96];
  std::snprintf(line, sizeof line, "\r\nEngine has ended (exit code %d).", exitCode);
  return line;
}

}  // namespace

// An empty result means the file exists, is a plain file and is executable; Launch prefers this
// reason over Qt's error string.
std::string CXBoardEngineAgent::FileProblem(const std::string& path) {
  const QFileInfo file(QString::fromStdString(path));
  return !file.exists()         ? "the file " + path + " is missing"
         : !file.isFile()       ? path + " is not a file"
         : !file.isExecutable() ? "the file " + path + " is not executable"
                                : std::string();
}

// Returns -1 with StartError set when the launch fails, else 0. Starting stays true until
// NoteAnswers sees an answer, and the lines sent until then are kept for one restart.
int CXBoardEngineAgent::Start() {
  // Whatever a running engine still has to say belongs to its earlier game.
  if (Running) Stop();
  if (!Launch()) return -1;
  Resyncs = 0;
  Starting = true;
  Restarted = false;
  SentWhileStarting.clear();
  return 0;
}

// The new process replaces Process and the buffers are reset only once it has started, so a failed
// launch leaves them as they were.
bool CXBoardEngineAgent::Launch() {
  auto process = std::make_unique<QProcess>();
  const QString path = QString::fromStdString(Path);
  process->setProgram(path);
  process->setWorkingDirectory(QFileInfo(path).absolutePath());
  // Merged channels let the engine's error output reach Read together with its normal output.
  process->setProcessChannelMode(QProcess::MergedChannels);
  if (Environment) process->setProcessEnvironment(*Environment);
#ifdef Q_OS_LINUX
  // The engine ends with this program, also when the program is killed and
  // cannot stop it (an engine reading a closed input may spin for ever).
  const pid_t parent = getpid();
  // Runs in the child before the engine starts: the kill signal follows the parent's death, and
  // the getppid check catches a parent that died before prctl took effect.
  process->setChildProcessModifier([parent] {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
  });
#endif
  process->start();
  // Waits at most 5 s for the engine to start.
  if (!process->waitForStarted(5000)) {
    StartError = FileProblem(Path);
    if (StartError.empty()) StartError = process->errorString().toStdString();
    return false;
  }
  StartError.clear();
  Process = std::move(process);
  Lines.Clear();
  StartLines.Clear();
  Moves.clear();
  Sayings.clear();
  GreetingSeen = false;
  SetUps = 0;
  // Running is set last, after the process and its buffers are ready.
  Running = 1;
  return true;
}

// A set-up is about to be sent: the output waiting and the moves not yet
// taken answer an earlier one, and the engine is to greet again.
void CXBoardEngineAgent::ForgetOutput() {
  // Moves, sayings, the pending go and the refusal flag all belonged to the earlier set-up.
  Moves.clear();
  Sayings.clear();
  GoAfterNextMove = false;
  PositionRefused = false;
  Lines.Clear();
  GreetingSeen = false;
  // SetUps counts set-ups since the launch. The first one has nothing earlier to drain; later ones
  // discard whatever is already in the pipe, without blocking.
  if (SetUps++ == 0 || !Process || Process->state() == QProcess::NotRunning) return;
  Process->waitForReadyRead(0);
  Process->readAll();
}

// Always returns 0. The line is recorded before the running check, so a line sent to an engine
// that just died while starting is still replayed by StartOnceMore.
int CXBoardEngineAgent::Send(const std::string& line) {
  if (!Running || !Process) return 0;
  if (Starting && !Restarted) SentWhileStarting.push_back(line);
  if (Process->state() == QProcess::NotRunning) return 0;
  // CleanEngineLine removes control bytes and cuts the line to kEngineLineLimit; the newline ends
  // the command.
  const std::string text = CleanEngineLine(line) + "\n";
  Process->write(text.data(), static_cast<qint64>(text.size()));
  Process->waitForBytesWritten(0);
  return 0;
}

// Returns the number of bytes read; otherwise 0, with `text` set to a notice.
int CXBoardEngineAgent::Read(std::string& text) {
  if (!Running || !Process) {
    text = "\r\nEngine don't run.";
    return 0;
  }
  if (Process->bytesAvailable() == 0) Process->waitForReadyRead(0);
  const qint64 waiting = Process->bytesAvailable();
  if (waiting > 0) {
    // At most kBufferSize - 1 bytes are taken; the rest waits for the next call.
    const QByteArray data = Process->read(std::min<qint64>(waiting, kBufferSize - 1));
    text.assign(data.constData(), static_cast<size_t>(data.size()));
    if (Starting) NoteAnswers(text);
    return static_cast<int>(text.size());
  }
  if (Process->state() == QProcess::NotRunning) {
    // Only the first death during start-up restarts the engine; after that, or after the start-up,
    // the death is final.
    if (Starting && !Restarted) return StartOnceMore(text);
    // The engine died: say so once, and stop using it.
    text = EndedText(Process->exitCode());
    // Dropping the process here makes later calls report that the engine does not run.
    Process.reset();
    Running = 0;
    return 0;
  }
  text = kNoNewData;
  return 0;
}

void CXBoardEngineAgent::NoteAnswers(const std::string& output) {
  // StartLines joins output across reads into whole lines, so an answer split between two reads is
  // still seen.
  for (const std::string& line : StartLines.Feed(output)) {
    if (!IsAnswer(line)) continue;
    Starting = false;
    SentWhileStarting.clear();
    StartLines.Clear();
    return;
  }
}

// Engines that keep files in the user's home may lose a race to create them
// when two start at once on a new account; the second start finds them made.
int CXBoardEngineAgent::StartOnceMore(std::string& text) {
  // The exit code is read before the process is dropped, so the failure note can still give it.
  const int exitCode = Process->exitCode();
  Process.reset();
  // Set before the relaunch so the replayed Sends are not recorded again and a second death ends
  // the engine.
  Restarted = true;
  text = "\r\n" + Name + " ended during start-up; starting it once more.\r\n";
  if (!Launch()) {
    text += EndedText(exitCode);
    Running = 0;
    return 0;
  }
  // Lines sent before the death go to the new process in their first order; "xboard" is shown the
  // way Greet shows it.
  for (const std::string& line : SentWhileStarting) {
    Send(line);
    text += line == "xboard" ? "xboard mode: starting engine: " + Name + "\r\n" : Log(line);
  }
  SentWhileStarting.clear();
  return 0;
}

// Always returns 1. Process and Running are cleared first, so the agent is idle at once; LastStop
// is shared, so it can be updated after Stop returns.
int CXBoardEngineAgent::Stop() {
  std::unique_ptr<QProcess> owned = std::move(Process);
  Running = 0;
  // waitForFinished(0) only checks whether the process has ended, without waiting.
  if (!owned || owned->state() == QProcess::NotRunning || owned->waitForFinished(0)) {
    // Nothing to end: it had ended by itself (or never ran).
    LastStop = std::make_shared<EngineEnd>(EngineEnd::HadEnded);
    return 1;
  }
  // From here the process belongs to the wait below or to its callbacks and parent, no longer to
  // the agent.
  QProcess* process = owned.release();
  auto outcome = std::make_shared<EngineEnd>(EngineEnd::Pending);
  LastStop = outcome;
  process->write("quit\n");
  process->waitForBytesWritten(0);
  // Closing the write channel gives the engine end of input after "quit".
  process->closeWriteChannel();
  // With no application object no timer can fire, so quit, terminate and kill follow each other
  // within the grace periods here.
  if (!QCoreApplication::instance()) {
    // No event loop to end it later: wait the grace periods here.
    EngineEnd end = EngineEnd::Quit;
    if (!process->waitForFinished(QuitGraceMs)) {
      end = EngineEnd::Terminated;
      process->terminate();
      if (!process->waitForFinished(TerminateGraceMs)) {
        end = EngineEnd::Killed;
        process->kill();
        process->waitForFinished(TerminateGraceMs);
      }
    }
    *outcome = end;
    delete process;
    return 1;
  }
  // The application deletes (and so kills) what is still running when it ends.
  process->setParent(QCoreApplication::instance());
  // `phase` holds the last step taken. When the process finishes, it is copied to `outcome`: Quit
  // if it ended within QuitGraceMs, Terminated after terminate, Killed after kill.
  auto phase = std::make_shared<EngineEnd>(EngineEnd::Quit);
  QObject::connect(process, &QProcess::finished, process, [process, phase, outcome]() {
    *outcome = *phase;
    process->deleteLater();
  });
  // The timers have the process as their context, so they do not fire once it has been deleted.
  QTimer::singleShot(QuitGraceMs, process, [process, phase]() {
    if (process->state() == QProcess::NotRunning) return;
    *phase = EngineEnd::Terminated;
    process->terminate();
  });
  QTimer::singleShot(QuitGraceMs + TerminateGraceMs, process, [process, phase]() {
    if (process->state() == QProcess::NotRunning) return;
    *phase = EngineEnd::Killed;
    process->kill();
  });
  return 1;
}

// For example "sjeng<- new", followed by CR LF.
std::string CXBoardEngineAgent::Log(const std::string& command) { return Name + "<- " + command + "\r\n"; }

std::string CXBoardEngineAgent::SendLogged(const std::string& command) {
  Send(command);
  return Log(command);
}

std::string CXBoardEngineAgent::VariantCommand(int32_t variant) const {
  // 1 is bughouse, 5 is Coin, and any other value falls back to chess.
  return variant == 1 ? "variant bughouse" : variant == 5 ? "variant coin" : "variant chess";
}

// A new set-up starts with "xboard", after which only new output counts.
std::string CXBoardEngineAgent::Greet() {
  // Old output is dropped before "xboard", so only output written after it can count as the new
  // greeting.
  ForgetOutput();
  Send("xboard");
  return "xboard mode: starting engine: " + Name + "\r\n";
}

void CXBoardEngineAgent::SetUpFor(const EngineGameSetup& setup) {
  Post = setup.post;
  LevelB = setup.level;
  Side = setup.side;
  // Variant 0 keeps the variant the agent already has; holdings and coin are stored in Analysis,
  // which InitGame also reads.
  if (setup.variant != 0) Variant = setup.variant;
  Analysis.holdingCommand = setup.holdings;
  Analysis.coinCommand = setup.coin;
}

std::string CXBoardEngineAgent::InitGame() {
  std::string transcript = Greet();
  transcript += SendLogged(Post ? "post" : "nopost");
  transcript += SendLogged(Easy ? "easy" : "hard");
  transcript += SendLogged("new");
  transcript += SendLogged(VariantCommand(Variant));
  if (Variant == 1) transcript += SendLogged(Analysis.holdingCommand);
  if (Variant == 5) transcript += SendLogged(Analysis.coinCommand);
  transcript += SendLogged(LevelCommand());
  transcript += SendLogged("white");
  // Only an engine playing white (Side 15) is told to go; an engine playing black waits for a
  // move.
  if (Side == 15) transcript += SendLogged("go");
  return transcript;
}

std::string CXBoardEngineAgent::InitAnalysis() {
  std::string transcript = Greet();
  transcript += SendLogged("new");
  transcript += SendLogged("analyze");
  transcript += SendLogged(VariantCommand(Analysis.variant));
  transcript += SendLogged("post");
  if (Analysis.variant == 1) transcript += SendLogged(Analysis.holdingCommand);
  if (Analysis.variant == 5) transcript += SendLogged(Analysis.coinCommand);
  transcript += SendLogged(Analysis.side ? "black" : "white");
  transcript += SendLogged(Analysis.setboardCommand);
  transcript += SendLogged("analyze");
  return transcript;
}

std::string CXBoardEngineAgent::ReadMove(std::string& text) {
  text.clear();
  std::string output;
  // ShownFrom marks where in `text` the answer to the latest set-up begins: 0 for all of it, npos
  // for none yet.
  ShownFrom = 0;
  if (Read(output) > 0) {
    text = output;
    const bool greeted = GreetingSeen;
    for (const std::string& line : Lines.Feed(output)) {
      // Lines up to and including the greeting are skipped, so they add no moves, sayings or
      // refusals.
      if (!GreetingSeen) {
        GreetingSeen = FindEngineGreeting(line) != std::string::npos;
        continue;
      }
      if (RefusesPosition(line)) PositionRefused = true;
      if (EngineSaying saying = ReadEngineSaying(line); saying.kind != EngineSaying::None)
        Sayings.push_back(std::move(saying));
      const std::string move = EngineLineBuffer::MoveOfLine(line);
      if (move.empty()) continue;
      XBoardMove parsed;
      // Only moves that parse as XBoard moves are queued; the others are only noted in the text.
      if (ParseXBoardMove(move, parsed))
        Moves.push_back(move);
      else
        text += "\r\nNot an XBoard move, not played: " + move;
    }
    if (!GreetingSeen) {
      ShownFrom = std::string::npos;
    } else if (!greeted) {
      const size_t at = FindEngineGreeting(output);
      // For "noise\nfeature ..." the greeting is at 6; rfind from 5 finds the newline at 5, so
      // ShownFrom is 6. A greeting at 0, or one not found in this read, gives 0.
      const size_t lineEnd = at == std::string::npos || at == 0 ? std::string::npos : output.rfind('\n', at - 1);
      ShownFrom = at == std::string::npos || lineEnd == std::string::npos ? 0 : lineEnd + 1;
    }
  } else if (output != kNoNewData) {
    text = output;
  }
  // One move is returned per call; the others wait in Moves for the next reads.
  if (Moves.empty()) return {};
  std::string move = Moves.front();
  Moves.pop_front();
  return move;
}

std::vector<EngineSaying> CXBoardEngineAgent::TakeSayings() {
  std::vector<EngineSaying> said;
  said.swap(Sayings);
  return said;
}

std::string CXBoardEngineAgent::RefuseMove(const std::string& move, const TwoBoardPosition& position, int board) {
  std::string text = "\r\nMove refused by the rules: " + move;
  // Queued moves followed the refused one, so they are dropped.
  Moves.clear();
  // Only Start resets Resyncs, so the limit holds for the whole game.
  if (Resyncs >= MaxResyncs) return text + "\r\nEngine not set up again: retry limit reached.\r\n";
  ++Resyncs;
  char line[80];
  std::snprintf(line, sizeof line, "\r\nSetting the engine up again (%d of %d).\r\n", Resyncs, MaxResyncs);
  text += line;
  return text + Resync(position, board);
}

std::string CXBoardEngineAgent::Resync(const TwoBoardPosition& position, int board) {
  // With go set, the engine is told to move at once from the position.
  return SetUpPosition(position, board, true);
}

std::string CXBoardEngineAgent::InitPosition(const TwoBoardPosition& position, int board) {
  std::string transcript = Greet();
  transcript += SendLogged(Post ? "post" : "nopost");
  transcript += SendLogged(Easy ? "easy" : "hard");
  // A nonzero side to move counts as black (1). For example, Side 1 gives own 1, and with black to
  // move on the board the engine goes at once.
  const int32_t toMove = board == 1 ? position.sideToMoveA : position.sideToMoveB;
  const int32_t own = Side == 15 ? 0 : 1;
  return transcript + SetUpPosition(position, board, (toMove != 0 ? 1 : 0) == own);
}

std::string CXBoardEngineAgent::LevelCommand() const {
  char level[64];
  // LevelB holds the speed taken from the seat's set-up.
  std::snprintf(level, sizeof level, "level %d %d %d", LevelA, LevelB, LevelC);
  return level;
}

// The position goes in while the engine plays neither side ("force"):
// some engines given a position they are to move in would move at once
// and then, told to go, play the other side too.
std::string CXBoardEngineAgent::SetUpPosition(const TwoBoardPosition& position, int board, bool go) {
  // Moves the engine queued belong to the position being replaced.
  Moves.clear();
  std::string text;
  text += SendLogged("new");
  text += SendLogged(VariantCommand(Variant));
  text += SendLogged(LevelCommand());
  text += SendLogged("force");
  text += SendLogged(BoardToSetboard(position, board, true));
  if (Variant == 5) text += SendLogged(CoinToXBoard(position, board));
  // When the engine is not to move now, GoWithHands follows the next move.
  GoAfterNextMove = !go;
  if (go) text += GoWithHands(position, board);
  return text;
}

std::string CXBoardEngineAgent::GoWithHands(const TwoBoardPosition& position, int board) {
  // For bughouse and Coin the hands go in after "go"; they are not part of the setboard line.
  GoAfterNextMove = false;
  std::string text = SendLogged("go");
  if (Variant == 1 || Variant == 5) text += SendLogged(HoldingsToXBoard(position, board));
  return text;
}
