#pragma once
// Turns the components' messages into the words the user reads.
#include "sonvale/interfaces/Message.h"

#include <QString>

#include <exception>

namespace sonvale {

QString Text(const Message& message);
// A MessageError's message; any other exception's own what().
QString Text(const std::exception& error);

} // namespace sonvale
