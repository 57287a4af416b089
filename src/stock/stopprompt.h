#pragma once
// The stop prompt of a fatal data error: it shows its text and offers to end the
// program or to go on. Whatever led to it has been undone before it is shown, so
// that neither answer leaves anything half-written.

#include <functional>

#include <QString>

class QWidget;

namespace stock {

inline const QString kStopText = QStringLiteral("Zapišite si napako, končajte program in pokličite podporo !");

// Shows the prompt; true when the user goes on. Ending the program runs the end
// action (see setEndProgramAction) and answers false.
bool stopPrompt(const QString& text = kStopText, QWidget* parent = nullptr);

// What ending the program does: by default the application's event loop is left
// with exit code 1. Returns the action it replaces.
std::function<void()> setEndProgramAction(std::function<void()> action);

}  // namespace stock
