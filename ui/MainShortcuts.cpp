#include "ui/MainShortcuts.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include "ui/Mainform.h"

void AddMainShortcuts(TMainScreen* main) {
  struct Command {
    const char* button;
    QKeySequence keys;
    void (TMainScreen::*run)();
  };
  const Command commands[] = {
      {"LoadButton", QKeySequence(Qt::CTRL | Qt::Key_O), &TMainScreen::LoadButtonClick},
      {"PrintButton", QKeySequence(Qt::CTRL | Qt::Key_P), &TMainScreen::PrintButtonClick},
      {"OptionsButton", QKeySequence(Qt::CTRL | Qt::Key_Comma), &TMainScreen::OptionsButtonClick},
      {"QuitButton", QKeySequence(Qt::CTRL | Qt::Key_Q), &TMainScreen::QuitButtonClick},
  };
  for (const Command& command : commands) {
    auto* shortcut = new QShortcut(command.keys, main);
    QObject::connect(shortcut, &QShortcut::activated, main, command.run);
    if (auto* button = main->findChild<QPushButton*>(QLatin1String(command.button))) {
      button->setToolTip(QStringLiteral("%1 (%2)").arg(
          button->text().remove(QStringLiteral("...")),
          command.keys.toString(QKeySequence::NativeText)));
    }
  }
}
