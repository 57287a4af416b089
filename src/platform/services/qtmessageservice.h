#pragma once
// The program's message service: Qt message boxes and file dialogs (see messages.h
// for how boxes block their window and how callers on other threads wait).

#include "platform/services/messages.h"

namespace platform {

MessageService& qtMessageService();

}  // namespace platform
