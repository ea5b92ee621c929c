/*
 * Drives one APE converter object for the settings window: a list of compression levels, a
 * progress bar, a warning callback and a tag form. Compressing and decompressing clear the output
 * name, hand both names over and run on the calling thread; an ApeError raised there becomes a
 * warning and a false result. Progress comes back through the handler set in the constructor.
 * Tagging has its own rule: a bad track number is thrown to the caller, while an ApeError from
 * writing the tag is dropped.
 */
#include "sonvale/ape/ApeRoutines.h"
#include "sonvale/text/Text.h"

#include <QFile>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace sonvale::ape {

namespace {

bool Exists(const QString& name) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(QFile::encodeName(name).toStdString(), ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

void Delete(const QString& name) {
    std::error_code ec;
    std::filesystem::remove(QFile::encodeName(name).toStdString(), ec);
}

} // namespace

const std::array<ApeRoutines::CompressionEntry, 4>& ApeRoutines::CompressionEntries() {
    static const std::array<CompressionEntry, 4> entries = {{
        {QStringLiteral("快速压缩(Fast)"), 1000},
        {QStringLiteral("普通压缩(Normal)"), 2000},
        {QStringLiteral("高压缩比(High)"), 3000},
        {QStringLiteral("极高压缩比(Extra High)"), 4000},
    }};
    return entries;
}

ApeRoutines::ApeRoutines(std::function<void(int)> bar, std::function<void(const QString&)> warn,
                         MacLibrary& library)
    : m_cMACAudio(library), bar_(std::move(bar)), warn_(std::move(warn)) {
    // Progress goes to the tool's bar; this handler never asks to stop.
    m_cMACAudio.Progress = [this](float nPercentDone, bool&) {
        // The converter reports a fraction and the bar takes whole percent: 0.256 becomes 26.
        if (bar_)
            bar_(int(std::lround(nPercentDone * 100.0f)));
    };
}

void ApeRoutines::SetSelectedIndex(int index) {
    // An index outside the list is ignored, which keeps selected_ valid for the unchecked lookups
    // in Apply and APECompress.
    if (index >= 0 && index < int(CompressionEntries().size()))
        selected_ = index;
}

QString ApeRoutines::Apply() {
    const auto& entry = CompressionEntries()[std::size_t(selected_)];
    m_cMACAudio.setCompressionLevel(entry.level);
    return entry.text;
}

bool ApeRoutines::APECompress(QString WAVFile, QString APEFile) {
    try {
        // Compress refuses a name taken by another file, so the old output has to go first.
        if (!APEFile.isEmpty() && Exists(APEFile))
            Delete(APEFile);
        m_cMACAudio.setCompressionLevel(CompressionEntries()[std::size_t(selected_)].level);
        m_cMACAudio.setWavFileName(WAVFile);
        m_cMACAudio.setApeFileName(APEFile);
        return m_cMACAudio.Compress();
    } catch (const ApeError& e) {
        if (warn_)
            warn_(QStringLiteral("APE压缩过程错误: ") + Text(e));
        return false;
    }
}

bool ApeRoutines::APEDecompress(QString APEFile, QString WAVFile) {
    try {
        if (m_cMACAudio.Processing())
            m_cMACAudio.Cancel();
        if (!WAVFile.isEmpty() && Exists(WAVFile))
            Delete(WAVFile);
        m_cMACAudio.setWavFileName(WAVFile);
        m_cMACAudio.setApeFileName(APEFile);
        return m_cMACAudio.Decompress();
    } catch (const ApeError& e) {
        if (warn_)
            warn_(QStringLiteral("APE解压过程错误: ") + Text(e));
        return false;
    }
}

void ApeRoutines::APECancel() {
    // While idle the bar keeps its last value.
    if (!m_cMACAudio.Processing())
        return;
    m_cMACAudio.Cancel();
    if (bar_)
        bar_(0);
}

void ApeRoutines::APESetID3(QString APEFile, QString Title, QString Artist, QString Album, QString Track) {
    // Must come before the setters: it replaces the whole tag record with the one read from the
    // file, so a year and genre already there are kept.
    m_cMACAudio.setApeFileName(APEFile);
    bool number = false;
    const int value = Track.trimmed().toInt(&number);
    if (!number)
        throw ApeError(13, "类型不匹配");
    // One byte holds the track, so 255 passes and 256 is refused.
    if (value < 0 || value > 255)
        throw ApeError(6, "溢出");
    try {
        m_cMACAudio.setAlbum(Album);
        m_cMACAudio.setArtist(Artist);
        m_cMACAudio.setTitle(Title);
        m_cMACAudio.setComment(QStringLiteral("由 Sonvale 5.0－全能转换版 制作"));
        m_cMACAudio.setTrack(static_cast<unsigned char>(value));
        m_cMACAudio.ApplyID3Tag();
    } catch (const ApeError&) {
        // tagging is best effort
    }
}

} // namespace sonvale::ape
