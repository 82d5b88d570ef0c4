/*
 * Implements the play window's smaller commands as free functions that take a TfrmKestrovane
 * reference. They read and write its widgets and size fields directly, then ask the window to
 * refit its surface or redraw. Font and colour commands start the application dialogs from the
 * pane's current setting and convert between the stored colour form and QColor in both directions.
 * BuildMenus connects each menu item to a handler member of the window, and those handlers call
 * back into these functions. The two append helpers keep a plain-text pane capped to a character
 * count by trimming from its start after each insertion.
 */
#include "play/panes.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <optional>

#include "display/visual_properties.h"
#include "platform/dialogs.h"
#include "play/menu_items.h"
#include "play/pane_style.h"
#include "play/play_window.h"
#include "platform/text_codec.h"

namespace panes {

namespace {

// Creates a named menu item under `menu` and connects its triggered signal to a member of `w`. The
// window is the connection's context object, so the connection ends when the window is destroyed.
// The item is returned so callers can keep it in a window field.
QAction* Item(QMenu* menu, const char* name, const char* caption, void (TfrmKestrovane::*handler)(),
              TfrmKestrovane& w) {
  QAction* a = MenuItem(menu, name, caption);
  QObject::connect(a, &QAction::triggered, &w, handler);
  return a;
}

// The font dialog works on a copy: nothing changes unless the user confirms.
std::optional<PaneFont> AskFont(QWidget* parent, const PaneFont& start) {
  // The stored colour goes through ColorFromBgr for the dialog and comes back through
  // BgrFromColor, so the returned PaneFont carries its colour in the same form as `start`.
  const std::optional<Dialogs::FontChoice> chosen =
      AppDialogs().Font(parent, Dialogs::FontChoice{start.font, ColorFromBgr(start.color)});
  if (!chosen) return std::nullopt;
  return PaneFont{chosen->font, BgrFromColor(chosen->color)};
}

// The colour dialog's colour, which after Cancel is still the one it started
// with.
uint32_t AskColor(QWidget* parent, uint32_t start) {
  const std::optional<QColor> chosen = AppDialogs().Color(parent, ColorFromBgr(start));
  // Because Cancel yields the starting colour, callers can apply the result without checking for
  // it; doing so just reapplies the current colour.
  return chosen ? BgrFromColor(*chosen) : start;
}

void ApplyChatSizes(TfrmKestrovane& w) {
  // Only the widgets are clamped; the fields keep their value. For example, a height of 10 stepped
  // by -10 twice becomes -10 while the pane shows 0, and one +10 brings the field to 0, so the
  // pane is still 0 high.
  w.reNetGameLog->resize(std::max(0, w.ChatPaneWidth), std::max(0, w.ChatPaneHeight));
  // The chat line keeps its own height; only its width follows ChatLineWidth.
  w.edNetGameMessage->resize(std::max(0, w.ChatLineWidth), w.edNetGameMessage->height());
  // The surface follows, else a grown pane is cut off at its old edge.
  w.FitSurface();
}

}  // namespace

// The ClientOptions menu and its Partner Tells Font item are stored on the window because other
// commands switch them. The Options items are not stored and are reached only through their
// handlers.
void BuildMenus(TfrmKestrovane& w) {
  using W = TfrmKestrovane;
  QMenu* options = SubMenu(w.MainMenu1, "mnuiOptions", "Options");
  QMenu* chat = SubMenu(options, "mnuiChatWindow", "Chat window");
  Item(chat, "mnuiChatWindowFont", "Font", &W::mnuiChatWindowFontClick, w);
  Item(chat, "mnuiChatWindowColor", "Color", &W::mnuiChatWindowColorClick, w);
  Item(chat, "mnuiChatWindowPartnerTellsFont", "Partner Tells Font", &W::mnuiChatWindowPartnerTellsFontClick, w);
  Item(chat, "mnuiChatWindowPartnerTellsColor", "Partner Tells Color", &W::mnuiChatWindowPartnerTellsColorClick, w);
  QMenu* bpgn = SubMenu(options, "mnuiBPGNWindow", "BPGN Window");
  Item(bpgn, "mnuiBPGNWindowFont", "Font", &W::mnuiBPGNWindowFontClick, w);
  Item(bpgn, "mnuiBPGNWindowColor", "Color", &W::mnuiBPGNWindowColorClick, w);
  Item(options, "mnuiWindowColor", "Window Color", &W::mnuiWindowColorClick, w);

  // Only a client uses it; Start Server, Join and Disconnect switch it.
  w.mnuiClientOptions = SubMenu(w.MainMenu1, "mnuiClientOptions", "ClientOptions");
  w.mnuiClientOptions->menuAction()->setEnabled(false);
  w.mnuiPartnerTellsFont =
      Item(w.mnuiClientOptions, "mnuiPartnerTellsFont", "Partner Tells Font", &W::mnuiPartnerTellsFontClick, w);
  // It is created hidden, so it stays out of ClientOptions until its visibility is turned on.
  w.mnuiPartnerTellsFont->setVisible(false);

  // mnuBoard comes from the base window and must already exist here, since the item is added to it
  // directly.
  Item(w.mnuBoard, "mnuiBoardPhoenix", "Board Phoenix", &W::mnuiBoardPhoenixClick, w);
}


void CycleChatHeight(TfrmKestrovane& w) {
  int& h = w.ChatPaneHeight;
  // Any height below 170 goes to 170, any below 240 goes to 240, and 240 or more wraps to 70. For
  // example, 100 gives 170, 200 gives 240 and 300 gives 70; a height stepped below zero also lands
  // on 170.
  h = h < 170 ? 170 : h < 240 ? 240 : 70;
  ApplyChatSizes(w);
}

void StepChatHeight(TfrmKestrovane& w, int delta) {
  // No bounds are applied, so the field can go negative; ApplyChatSizes stops only the widget at
  // zero.
  w.ChatPaneHeight += delta;
  ApplyChatSizes(w);
}

void StepChatWidths(TfrmKestrovane& w, int delta) {
  // The log and the chat line widen together, keeping the gap between them. For example, 400 and
  // 300 with +10 become 410 and 310.
  w.ChatPaneWidth += delta;
  w.ChatLineWidth += delta;
  ApplyChatSizes(w);
}

void ChatWindowFont(TfrmKestrovane& w) {
  const std::optional<PaneFont> font = AskFont(&w, FontOf(w.reNetGameLog));
  // On Cancel this returns before touching any widget, so all three chat widgets keep their fonts.
  if (!font) return;
  // The log, the message line and the name edit all get the same font and colour, which keeps them
  // matched.
  for (QWidget* c : {static_cast<QWidget*>(w.reNetGameLog), static_cast<QWidget*>(w.edNetGameMessage),
                     static_cast<QWidget*>(w.edName)})
    SetPaneFont(c, *font);
}

void ChatWindowColor(TfrmKestrovane& w) {
  // There is no cancel check, because AskColor returns the log's current background on Cancel. The
  // loop then just reapplies it, which also brings the name edit and the message line into line
  // with the log.
  const uint32_t color = AskColor(&w, BackgroundOf(w.reNetGameLog));
  for (QWidget* c : {static_cast<QWidget*>(w.reNetGameLog), static_cast<QWidget*>(w.edName),
                     static_cast<QWidget*>(w.edNetGameMessage)})
    SetBackground(c, color);
}

void PartnerTellsFont(TfrmKestrovane& w) {
  // Both the Options item and the ClientOptions item reach this; only the partner-tells line
  // changes.
  if (const std::optional<PaneFont> font = AskFont(&w, FontOf(w.edPartnerTells))) SetPaneFont(w.edPartnerTells, *font);
}

void PartnerTellsColor(TfrmKestrovane& w) {
  SetBackground(w.edPartnerTells, AskColor(&w, BackgroundOf(w.edPartnerTells)));
}

void BpgnWindowFont(TfrmKestrovane& w) {
  const std::optional<PaneFont> font = AskFont(&w, FontOf(w.reBPGNGames));
  if (!font) return;
  SetPaneFont(w.reBPGNGames, *font);
  // The legal-move list keeps its own font and takes the colour only.
  SetPaneFont(w.txtAllMoves, PaneFont{w.txtAllMoves->font(), font->color});
}

void BpgnWindowColor(TfrmKestrovane& w) {
  // The record pane and the legal-move list share one background. On Cancel the record's current
  // colour is copied onto both.
  const uint32_t color = AskColor(&w, BackgroundOf(w.reBPGNGames));
  SetBackground(w.reBPGNGames, color);
  SetBackground(w.txtAllMoves, color);
}

void WindowColor(TfrmKestrovane& w) {
  // Setting the colour alone does not change the board picture, so it is cleared and drawn again
  // to show the new colour.
  w.SetWindowColor(AskColor(&w, w.WindowColor()));
  w.ClearPicture();
  w.DrawBoard();
}

void PartnerTellsLengthChanging(TfrmKestrovane& w) {
  // Padded on the left with "_" to the old length, then cut to the new one.
  const QString s = QString(std::max(0, w.PartnerTellsLength), QLatin1Char('_')) + w.edPartnerTells->text();
  // Order matters here: `s` was padded with the old length above, and this line only then replaces
  // it.
  w.PartnerTellsLength = w.udPartnerTellsSLN->value();
  // For example, old length 5 and text "abc" give "_____abc". A new length of 6 leaves "___abc",
  // while 2 leaves "bc", keeping the latest characters.
  w.edPartnerTells->setText(s.right(std::max(0, w.PartnerTellsLength)));
}

void NameGuard(TfrmKestrovane& w) {
  // While editing is on, typing is left alone. Otherwise any change, typed or set by code, is
  // undone back to the tooltip, which ShowName keeps as the accepted name.
  if (w.NameEditing) return;
  const QString accepted = w.edName->toolTip();
  // The comparison ends the loop. setText raises textChanged again, which brings this guard back
  // with equal texts, and then it does nothing.
  if (w.edName->text() != accepted) w.edName->setText(accepted);
}

void BoardPhoenix(TfrmKestrovane& w) {
  AppDialogs().Message(&w, QStringLiteral("Phoenix"), QStringLiteral("Phoenix is hidden now in board :)"),
                       {Dialogs::Answer::Ok}, Dialogs::Answer::Ok);
}

void AppendCapped(QPlainTextEdit* pane, const std::string& text, int limit) {
  // Empty text returns before any cursor moves, so the pane's scroll position is untouched.
  if (text.empty()) return;
  QTextCursor end(pane->document());
  end.movePosition(QTextCursor::End);
  // Normalising the line ends turns each "\r\n" into a single line break in the document.
  end.insertText(ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // characterCount includes the document's closing paragraph separator, and that count is what is
  // held to `limit`. For example, 120 counted with a limit of 100 removes the first 20 characters.
  const int excess = pane->document()->characterCount() - limit;
  if (excess > 0) {
    QTextCursor head(pane->document());
    // A fresh cursor starts at position 0, and KeepAnchor selects up to `excess`, so trimming can
    // cut the oldest line partway.
    head.setPosition(excess, QTextCursor::KeepAnchor);
    head.removeSelectedText();
  }
  // Moving the pane's own cursor to the end scrolls it so the newest text is shown.
  pane->moveCursor(QTextCursor::End);
}

void AddCappedLine(QPlainTextEdit* pane, const std::string& line, int limit) {
  // An empty line adds nothing, not even a line end.
  if (line.empty()) return;
  // An empty last block: the pane is empty or ends with a line end.
  const bool atLineStart = pane->document()->lastBlock().text().isEmpty();
  // For example, a pane ending in "abc" gets "\r\nxyz\r\n", while an empty pane gets "xyz\r\n".
  // The trailing line end leaves the next call at a line start.
  AppendCapped(pane, (atLineStart ? "" : "\r\n") + line + "\r\n", limit);
}

}  // namespace panes
