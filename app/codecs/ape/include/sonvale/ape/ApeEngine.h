#pragma once
// Everything the program does with Monkey's Audio files goes through this
// header: the routes compress and decompress, the rip tags, the settings
// window lists the levels. The default engine drives our codec
// (sonvale/apelib) directly; tests install engines of their own.
#include "sonvale/interfaces/Message.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

namespace sonvale {

// An APE failure: its number and text, as the routes print them.
class ApeError : public MessageError {
public:
    ApeError(int number, Message message) : MessageError(std::move(message), number) {}
    // The codec's own words.
    ApeError(int number, const std::string& description)
        : MessageError(Verbatim(QString::fromStdString(description)), number) {}
};

class ApeEngine {
public:
    using Progress = std::function<void(int percent)>;
    virtual ~ApeEngine() = default;

    // Compresses a PCM WAV file at level 1000, 2000, 3000 or 4000, encoding up
    // to threads frames at once (same bytes for every count). Returns false
    // when stop became true (the partial output is deleted); throws ApeError.
    virtual bool Compress(const QString& wavIn, const QString& apeOut, int level, const Progress& progress,
                          const std::atomic<bool>& stop, int threads = 1) = 0;
    // Decompresses an APE file back to WAV; same results as Compress.
    virtual bool Decompress(const QString& apeIn, const QString& wavOut, const Progress& progress,
                            const std::atomic<bool>& stop) = 0;
    // False for an APE file of a version this engine cannot decode (it looks
    // at the header only): the routes then read it with the general decoder.
    virtual bool Decodes(const QString& apeIn) { return !apeIn.isEmpty(); }
    // Writes the ID3v1 tag of an APE file. A track that is not a number from 0
    // to 255 throws ApeError; every other tagging failure is ignored.
    virtual void SetId3(const QString& apeFile, const QString& title, const QString& artist,
                        const QString& album, const QString& track) = 0;
};

// The installed engine, or nullptr while none is (APE routes then report that
// APE is not available). Not owned.
inline ApeEngine*& ApeEngineSlot() {
    static ApeEngine* engine = nullptr;
    return engine;
}
inline void SetApeEngine(ApeEngine* engine) {
    ApeEngineSlot() = engine;
}
inline ApeEngine* GetApeEngine() {
    return ApeEngineSlot();
}

namespace ape {

// The engine on our codec, one for the process; install it with SetApeEngine().
// Calls on different threads run side by side, each with its own progress and stop.
ApeEngine& DefaultApeEngine();

// The error a codec result code raises: numbered code OR 4096, with the codec's text.
ApeError CodecError(int code);

struct CompressionEntry {
    QString text;
    int level;
};
// The compression levels in the order the settings window lists them, their texts in the
// interface language. Only the level is stored or compared, never the text.
std::array<CompressionEntry, 4> CompressionEntries();

} // namespace ape

} // namespace sonvale
