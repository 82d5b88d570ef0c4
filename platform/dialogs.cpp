/*
 * Provides the Qt implementation of the Dialogs interface and the switch that lets a test put its
 * own in its place. AppDialogs hands out the installed implementation, or a QtDialogs built on
 * first use when none is installed. Each picker turns Qt's own sign of cancelling into nullopt: a
 * false ok flag, an invalid colour, an empty file name or a rejected dialog. Message builds a
 * QMessageBox from the Answer list and maps the clicked button back to its Answer.
 * InputWholeNumber calls Input and Error through AppDialogs, so scripted dialogs answer it too.
 */
#include "platform/dialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Linear search of the offered buttons; Message uses it to pick the box's icon.
bool Has(const std::vector<Dialogs::Answer>& buttons, Dialogs::Answer answer) {
  for (const Dialogs::Answer b : buttons) {
    if (b == answer) return true;
  }
  return false;
}

// The font dialog and a colour button in one window, so Cancel drops both.
class FontColorDialog : public QDialog {
 public:
  // The font dialog is embedded as a plain child widget with its own buttons hidden, so only this
  // dialog's OK and Cancel close the window. color_ starts at the preset and changes only when the
  // colour picker returns a valid colour, so cancelling the picker keeps the earlier colour.
  FontColorDialog(QWidget* parent, const Dialogs::FontChoice& preset) : QDialog(parent), color_(preset.color) {
    setWindowTitle(QStringLiteral("Font"));
    fonts_ = new QFontDialog(preset.font, this);
    // An embedded native dialog would open as a window of its own, so the Qt-drawn one is required
    // here.
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts_->setWindowFlags(Qt::Widget);
    auto* colorRow = new QHBoxLayout;
    swatch_ = new QLabel(this);
    swatch_->setFixedSize(40, 20);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setAutoFillBackground(true);
    auto* pick = new QPushButton(QStringLiteral("&Color..."), this);
    colorRow->addWidget(new QLabel(QStringLiteral("Color:"), this));
    colorRow->addWidget(swatch_);
    colorRow->addWidget(pick);
    colorRow->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
    ShowColor();
    connect(pick, &QPushButton::clicked, this, [this] {
      const QColor chosen = QColorDialog::getColor(color_, this, QStringLiteral("Font color"));
      if (chosen.isValid()) {
        color_ = chosen;
        ShowColor();
      }
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  // Meant to be read after exec() returned Accepted; the font is taken from the embedded dialog as
  // it stands then.
  Dialogs::FontChoice Choice() const { return {fonts_->currentFont(), color_}; }

 private:
  // The label shows the colour through its palette's Window role, which it paints because
  // auto-fill was set in the constructor.
  void ShowColor() {
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, color_);
    swatch_->setPalette(palette);
  }
  QFontDialog* fonts_ = nullptr;
  QLabel* swatch_ = nullptr;
  QColor color_;
};

// Picks where the file dialog starts: ("", "a.ini") gives "a.ini", ("games", "") gives "games",
// and ("games", "a.ini") gives "games/a.ini".
QString StartPath(const QString& folder, const QString& fileName) {
  if (folder.isEmpty()) return fileName;
  return fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
}

class QtDialogs final : public Dialogs {
 public:
  Answer Message(QWidget* parent, const QString& title, const QString& text, const std::vector<Answer>& buttons,
                 Answer defaultButton) override {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    // A box that offers Yes or All is a question; any other box is information.
    box.setIcon(Has(buttons, Answer::Yes) || Has(buttons, Answer::All) ? QMessageBox::Question
                                                                         : QMessageBox::Information);
    std::vector<std::pair<QAbstractButton*, Answer>> made;
    for (const Answer answer : buttons) {
      QAbstractButton* button = nullptr;
      switch (answer) {
        case Answer::Yes: button = box.addButton(QMessageBox::Yes); break;
        case Answer::No: button = box.addButton(QMessageBox::No); break;
        case Answer::Ok: button = box.addButton(QMessageBox::Ok); break;
        case Answer::Cancel: button = box.addButton(QMessageBox::Cancel); break;
        // All has no standard button, so it is a text button in the accept role.
        case Answer::All: button = box.addButton(QStringLiteral("All"), QMessageBox::AcceptRole); break;
      }
      // Every enum case makes a button, and the pairs let a clicked custom button be mapped back
      // to its Answer.
      made.emplace_back(button, answer);
    }
    // An empty button list still gets one OK, so the box can be closed and answers Ok.
    if (made.empty()) made.emplace_back(box.addButton(QMessageBox::Ok), Answer::Ok);
    const auto find = [&](Answer a) -> QAbstractButton* {
      for (const auto& [button, answer] : made) {
        if (answer == a) return button;
      }
      return nullptr;
    };
    // A default answer that is not among the buttons finds nullptr, so the cast fails and no
    // default is set.
    if (auto* button = qobject_cast<QPushButton*>(find(defaultButton))) box.setDefaultButton(button);
    // Escape and the close box answer Cancel, else No, else a lone OK.
    QAbstractButton* escape = find(Answer::Cancel);
    if (!escape) escape = find(Answer::No);
    // With a lone button such as {Yes}, Escape answers that button.
    if (!escape && made.size() == 1) escape = made.front().first;
    if (escape) box.setEscapeButton(escape);
    box.exec();
    // When the box was closed without a click, the escape button's answer counts. With neither a
    // click nor an escape button, such as for {Yes, All}, nothing matches and the result is
    // Cancel.
    QAbstractButton* clicked = box.clickedButton() ? box.clickedButton() : escape;
    for (const auto& [button, answer] : made) {
      if (clicked == button) return answer;
    }
    // Cancel is returned even when Cancel was not among the buttons.
    return Answer::Cancel;
  }

  std::optional<QString> Input(QWidget* parent, const QString& title, const QString& prompt,
                               const QString& value) override {
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
    // Only a cancelled box gives nullopt; OK on an empty line returns an empty string.
    if (!ok) return std::nullopt;
    return text;
  }

  std::optional<QColor> Color(QWidget* parent, const QColor& color) override {
    const QColor chosen = QColorDialog::getColor(color, parent, QStringLiteral("Color"));
    // getColor returns an invalid colour when the user cancels.
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
  }

  std::optional<FontChoice> Font(QWidget* parent, const FontChoice& preset) override {
    FontColorDialog dialog(parent, preset);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
  }

  std::optional<QString> OpenFile(QWidget* parent, const QString& title, const QString& folder,
                                  const QString& fileName, const QString& filter) override {
    const QString chosen = QFileDialog::getOpenFileName(parent, title, StartPath(folder, fileName), filter);
    // The file dialogs return an empty name on cancel.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
  }

  std::optional<QString> SaveFile(QWidget* parent, const QString& title, const QString& folder,
                                  const QString& fileName, const QString& filter) override {
    const QString chosen = QFileDialog::getSaveFileName(parent, title, StartPath(folder, fileName), filter);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
  }

  void Error(QWidget* parent, const QString& text) override {
    // A full stop is added unless the text ends in "." or a character that
    // sorts before it, as the class library's error box does.
    QString shown = text;
    // QChar compares code units: "Disk full" becomes "Disk full.", and "Done!" stays as it is
    // because '!' sorts before '.', but "Done?" becomes "Done?." because '?' sorts after it.
    if (!shown.isEmpty() && shown.back() > QChar('.')) shown += QChar('.');
    QString title = QGuiApplication::applicationDisplayName();
    if (title.isEmpty()) title = QCoreApplication::applicationName();
    QMessageBox::critical(parent, title, shown);
  }
};

// Not owned; set by SetAppDialogs, and nullptr means the Qt dialogs are used.
Dialogs* installed = nullptr;

}  // namespace

Dialogs& AppDialogs() {
  // A function-local static, built on the first call and used whenever nothing is installed.
  static QtDialogs qtDialogs;
  return installed ? *installed : qtDialogs;
}

void SetAppDialogs(Dialogs* dialogs) { installed = dialogs; }

std::optional<int> InputWholeNumber(QWidget* parent, const QString& title, const QString& prompt, int value) {
  const std::optional<QString> entry = AppDialogs().Input(parent, title, prompt, QString::number(value));
  if (!entry) return std::nullopt;
  bool ok = false;
  // Surrounding spaces are dropped, so " 42 " gives 42. An empty entry, "4.2", or a number too
  // large for int fails and is quoted untrimmed in the error box.
  const int number = entry->trimmed().toInt(&ok);
  if (ok) return number;
  AppDialogs().Error(parent, QStringLiteral("'%1' is not a valid integer value").arg(*entry));
  return std::nullopt;
}
