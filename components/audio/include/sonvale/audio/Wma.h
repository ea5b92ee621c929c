#pragma once
// WMA (version 2, in ASF) file object and the profile list of "WAVStream.dll".
#include "sonvale/audio/AudioFile.h"

#include <QList>
#include <QString>

#include <memory>

namespace sonvale::audio {

struct WmaProfile {
    int sampleRate = 44100;
    int channels = 2;
    int bitrate = 128;   // kbit/s
    QString description; // the data file's words; empty for the built-in profile
};

class WmaProfileList {
public:
    // Reads the data file (lines "rate;channels;kbit/s;description", '#' comments).
    // Throws AudioError when it is missing or holds no valid profile.
    void Load(const QString& path);
    int Count() const { return static_cast<int>(profiles_.size()); }
    // 1-based; out-of-range indexes are clamped.
    void Select(int index);
    int Selected() const { return selected_; }
    const WmaProfile& Current() const;
    QString Description() const;
    const QList<WmaProfile>& Profiles() const { return profiles_; }

private:
    QList<WmaProfile> profiles_;
    int selected_ = 1;
};

class WmaFile {
public:
    WmaFile();
    ~WmaFile();
    WmaFile(const WmaFile&) = delete;
    WmaFile& operator=(const WmaFile&) = delete;

    void SetOption(int option);
    // Takes the list's selected profile for the next CreateWrite.
    void SetProfile(const WmaProfileList& list);
    const WmaProfile& Profile() const { return profile_; }

    void OpenRead(const QString& path);
    QByteArray ReadBlock(qint64 count); // frames of 16-bit PCM; empty at the end
    void CreateWrite(const QString& path);
    void SetSourcePCM(int sampleRate, int channels);
    void WriteBlock(const QByteArray& pcm);
    void Close();
    const FormatInfo& Format() const;

private:
    AudioFile reader_;
    std::unique_ptr<detail::PcmWriter> writer_;
    WmaProfile profile_;
    mutable FormatInfo writeFormat_;
    int sourceRate_ = 44100;
    int sourceChannels_ = 2;
};

// Path of the profile data file in a program folder.
QString WmaProfileFile(const QString& programFolder);

} // namespace sonvale::audio
