#pragma once
// SIGTERM (the session ending), SIGINT (Ctrl-C in the terminal that started
// the program) and SIGHUP end the program the way its close box does, so the
// choices are saved, instead of killing it.
#include <QObject>
#include <functional>

// Runs action with the signal's number on owner's thread, from its event
// loop, whenever one of those signals arrives while owner lives. Message
// boxes and file pickers open then are closed first (as their Cancel does),
// and so is any that opens afterwards, so that nothing keeps the program from
// ending.
void on_terminate_signal(QObject& owner, std::function<void(int)> action);
