#pragma once
#include <stdexcept>
#include <string>

#include <QString>

namespace sonvale::audio {

// Every failure of the audio component: a readable (Chinese) description and,
// where the underlying library numbers it, that number (0 otherwise).
class AudioError : public std::runtime_error {
public:
    explicit AudioError(const QString& description, int number = 0)
        : std::runtime_error(description.toStdString()), number_(number) {}
    int number() const { return number_; }
    QString description() const { return QString::fromUtf8(what()); }

private:
    int number_;
};

} // namespace sonvale::audio
