/*
 * Gives the main window's commands keyboard shortcuts by creating one action per table entry and
 * connecting it to the click method of the matching button. The buttons are looked up by object
 * name to receive a tooltip, so they must exist and be named before this runs.
 */
#include "ui/MainShortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QPushButton>

#include "ui/Mainform.h"

using namespace pelmark;

void AddMainShortcuts(TMainScreen* main) {
  struct Command {
    const char* button;
    const char* action;
    const char* caption;
    QKeySequence keys;
    void (TMainScreen::*run)();
  };
  const Command commands[] = {
      {"LoadButton", "LoadAction", "&Load...", QKeySequence(Qt::CTRL | Qt::Key_O),
       &TMainScreen::LoadButtonClick},
      {"PrintButton", "PrintAction", "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P),
       &TMainScreen::PrintButtonClick},
      {"OptionsButton", "OptionsAction", "&Options...", QKeySequence(Qt::CTRL | Qt::Key_Comma),
       &TMainScreen::OptionsButtonClick},
      {"QuitButton", "QuitAction", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q),
       &TMainScreen::QuitButtonClick},
  };
  for (const Command& command : commands) {
    auto* action = new QAction(QLatin1String(command.caption), main);
    action->setObjectName(QLatin1String(command.action));
    action->setShortcut(command.keys);
    // A shortcut works only while its action belongs to a widget; being the main window's child is
    // not enough.
    main->addAction(action);
    QObject::connect(action, &QAction::triggered, main, command.run);
    // A button that is not found costs only the tooltip; the shortcut still works.
    if (auto* button = main->findChild<QPushButton*>(QLatin1String(command.button))) {
      button->setToolTip(QStringLiteral("%1 (%2)").arg(
          button->text().remove(QStringLiteral("...")),
          command.keys.toString(QKeySequence::NativeText)));
    }
  }
}
