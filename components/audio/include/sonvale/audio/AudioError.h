#pragma once
#include "sonvale/interfaces/Message.h"

namespace sonvale::audio {

// Every failure of the audio component: what happened as a message and,
// where the underlying library numbers it, that number (0 otherwise).
class AudioError : public MessageError {
public:
    explicit AudioError(Message message, int number = 0) : MessageError(std::move(message), number) {}
};

} // namespace sonvale::audio
