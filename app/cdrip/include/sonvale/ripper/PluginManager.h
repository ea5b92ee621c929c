#pragma once
// Writer plug-ins created by ProgID from the program folder's "plugins/" only.
#include <sonvale/interfaces/WaveDataWriter.h>
#include <sonvale/ripper/Messages.h>

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace sonvale {

inline const QString kWavWriterProgId = QStringLiteral("TarvoWaveDataWriter.cWavFileDataWriter");

class cPluginManager {
public:
    // pluginFolder is searched alone; nothing else on the library path is loaded.
    explicit cPluginManager(const QString& pluginFolder, MessageFn messages = {});
    ~cPluginManager();
    cPluginManager(const cPluginManager&) = delete;
    cPluginManager& operator=(const cPluginManager&) = delete;

    // The program's one manager (ProgramFolder() + "plugins/"), made on first use.
    static cPluginManager& Instance();
    void SetMessageHandler(MessageFn messages) { messages_ = std::move(messages); }

    bool AddPlugin(const QString& progId);
    int PluginCount() const { return static_cast<int>(instances_.size()); }
    int ProgIdCount() const { return static_cast<int>(progIds_.size()); }
    QString PluginProgId(int index) const; // 1-based position in the ProgID list
    IPluginInformation* PluginInformationByIndex(int index) const;
    IPluginInformation* PluginInformation() const { return PluginInformationByIndex(selected_); }
    int SelectedPluginIndex() const { return selected_; }
    void SetSelectedPluginIndex(int index) { selected_ = index; }
    // The instance at SelectedPluginIndex, or nullptr when there is none.
    IWaveDataWriter* WaveWriter() const;

private:
    struct Library;
    void Say(MessageIcon icon, const Message& text) const;
    QString folder_;
    MessageFn messages_;
    std::vector<QString> progIds_;
    // Instance list in order of registration, one per distinct ProgID.
    std::vector<std::pair<QString, std::unique_ptr<IPluginObject>>> instances_;
    std::map<QString, std::unique_ptr<Library>> libraries_;
    int selected_ = 1;
};

} // namespace sonvale
