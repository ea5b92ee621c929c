#pragma once
// How the ripper's logic speaks to the user: the window shows boxes, the CLI
// prints lines, tests record them.
#include "sonvale/interfaces/Message.h"

#include <QString>

#include <functional>

namespace sonvale {

enum class MessageIcon { Information, Exclamation, Error, Question };

using MessageFn = std::function<void(MessageIcon icon, const Message& text, const Message& title)>;

} // namespace sonvale
