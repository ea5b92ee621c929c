/*
 * Holds the table of WMA encoding profiles, and writes and reads WMA files. A profile list is
 * loaded from a text file, one entry is selected by its number counted from 1, and a file object
 * takes a copy of that entry. CreateWrite reads the copied profile and the source PCM format at
 * the moment it is called, so both have to be set before it. Blocks then go through a PcmWriter
 * that fits them to the FFmpeg encoder, and Close finishes the file. Reading is handed to an inner
 * reader.
 */
#include "sonvale/audio/Wma.h"

#include "Internal.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace sonvale::audio {

QString WmaProfileFile(const QString& programFolder) {
    QString folder = programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("WAVStream.dll");
}

// Parses into a local list and replaces the members only once a valid line was found, so a failed
// load leaves the earlier profiles and selection in place.
void WmaProfileList::Load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw AudioError({MessageCode::WmaProfileFileUnreadable, {path, f.errorString()}});
    QList<WmaProfile> list;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(';'));
        if (parts.size() < 4)
            continue;
        bool ok1 = false, ok2 = false, ok3 = false;
        WmaProfile p;
        p.sampleRate = parts[0].trimmed().toInt(&ok1);
        p.channels = parts[1].trimmed().toInt(&ok2);
        p.bitrate = parts[2].trimmed().toInt(&ok3);
        // Joins the rest again, so a description may hold semicolons: "44100;2;128;a;b" gives
        // "a;b".
        p.description = parts.mid(3).join(QLatin1Char(';')).trimmed();
        if (ok1 && ok2 && ok3 && p.sampleRate > 0 && (p.channels == 1 || p.channels == 2) && p.bitrate > 0)
            list.append(p);
    }
    if (list.isEmpty())
        throw AudioError({MessageCode::WmaProfileFileEmpty, {path}});
    profiles_ = list;
    selected_ = 1;
}

void WmaProfileList::Select(int index) {
    if (profiles_.isEmpty())
        throw AudioError(Message(MessageCode::WmaProfileListEmpty));
    // With 17 profiles, 0 selects 1 and 99 selects 17. The check for an empty list must come
    // first, as clamp needs its upper bound not below the lower one.
    selected_ = std::clamp(index, 1, Count());
}

const WmaProfile& WmaProfileList::Current() const {
    if (profiles_.isEmpty())
        throw AudioError(Message(MessageCode::WmaProfileListEmpty));
    return profiles_[selected_ - 1];
}

QString WmaProfileList::Description() const {
    return Current().description;
}

WmaFile::WmaFile() = default;
WmaFile::~WmaFile() {
    // An exception leaving a destructor would end the program.
    try {
        Close();
    } catch (...) {
        // nothing to tell from a destructor
    }
}

void WmaFile::SetOption(int) {}

void WmaFile::SetProfile(const WmaProfileList& list) {
    profile_ = list.Current();
}

void WmaFile::OpenRead(const QString& path) {
    Close();
    reader_.OpenRead(path);
}

QByteArray WmaFile::ReadBlock(qint64 count) {
    return reader_.ReadBlock(count);
}

void WmaFile::SetSourcePCM(int sampleRate, int channels) {
    sourceRate_ = sampleRate;
    sourceChannels_ = channels;
}

void WmaFile::CreateWrite(const QString& path) {
    Close();
    detail::FFEncoderSetup setup;
    setup.codec = QStringLiteral("wmav2");
    setup.muxer = QStringLiteral("asf");
    setup.primeOneFrame = true;
    setup.sampleRate = profile_.sampleRate;
    setup.channels = profile_.channels;
    // The profile counts kbit/s and the encoder bit/s: 128 becomes 128000.
    setup.bitrate = profile_.bitrate * 1000LL;
    writer_ = std::make_unique<detail::PcmWriter>(detail::MakeFFmpegEncoder(path, setup), sourceRate_,
                                                  sourceChannels_);
    writeFormat_ = FormatInfo{};
    writeFormat_.SampleRate = profile_.sampleRate;
    writeFormat_.Channels = profile_.channels;
    writeFormat_.Bitrate = profile_.bitrate;
    writeFormat_.BlockAlign = profile_.channels * 2;
}

void WmaFile::WriteBlock(const QByteArray& pcm) {
    if (!writer_)
        throw AudioError(Message(MessageCode::NoWmaFileCreated));
    writer_->Write(pcm.constData(), pcm.size());
    writeFormat_.Position += pcm.size() / (sourceChannels_ * 2);
    writeFormat_.Length = writeFormat_.Position;
}

void WmaFile::Close() {
    reader_.Close();
    if (writer_) {
        // Moved out first, so writer_ is already empty if Close throws and a second Close does not
        // finish the same file again.
        std::unique_ptr<detail::PcmWriter> w = std::move(writer_);
        w->Close();
    }
}

const FormatInfo& WmaFile::Format() const {
    if (reader_.IsOpen())
        return reader_.Format();
    writeFormat_.Description = {MessageCode::DescribeWma, {WmaProfileDescription(profile_.description)}};

    // Until a writer exists the format follows the profile, so settings can be shown before a file
    // is created.
    if (!writer_) {
        writeFormat_.SampleRate = profile_.sampleRate;
        writeFormat_.Channels = profile_.channels;
        writeFormat_.Bitrate = profile_.bitrate;
    }
    return writeFormat_;
}

} // namespace sonvale::audio
