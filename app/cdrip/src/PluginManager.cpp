/*
 * Loads writer plug-ins from shared libraries and owns the objects they create. AddPlugin turns a
 * "Library.Class" name into a library file, opens it once, asks its factory for the object and
 * keeps it only if it can write wave data. The lookups below take 1-based indexes into what
 * AddPlugin stored. Problems are reported through the message callback given at construction.
 */
#include <sonvale/ripper/PluginManager.h>

#include <sonvale/common/Paths.h>

#include <QFile>
#include <QRegularExpression>

#include <dlfcn.h>

namespace sonvale {

struct cPluginManager::Library {
    void* handle = nullptr;
    PluginFactoryFn factory = nullptr;
    // Plug-ins are never removed, so their code stays loaded for the process.
};

cPluginManager::cPluginManager(const QString& pluginFolder, MessageFn messages)
    : folder_(WithTrailingSlash(pluginFolder)), messages_(std::move(messages)) {}

cPluginManager::~cPluginManager() {
    // Objects go before the libraries that hold their code, which stay mapped.
    instances_.clear();
}

cPluginManager& cPluginManager::Instance() {
    // Built on the first call, and C++ makes that happen once even with several threads calling.
    static cPluginManager manager(ProgramFolder() + QStringLiteral("plugins/"));
    return manager;
}

void cPluginManager::Say(MessageIcon icon, const Message& text) const {
    if (messages_)
        messages_(icon, text, Message());
}

// Returns true if the ProgID is usable, including when it was added before. A failure has already
// been reported through Say, and leaves progIds_ and instances_ as they were.
bool cPluginManager::AddPlugin(const QString& progId) {
    auto cannotCreate = [&] {
        Say(MessageIcon::Information, Message(MessageCode::PluginNotCreated, {progId}));
        return false;
    };
    // "Library.Class"; the library part names a file in the plug-in folder and
    // nothing else, so a ProgID can never point outside it.
    static const QRegularExpression form(QStringLiteral("^([A-Za-z0-9_]+)\\.([A-Za-z0-9_]+)$"));
    const auto m = form.match(progId);
    if (!m.hasMatch())
        return cannotCreate();
    const QString libName = m.captured(1);
    const QByteArray className = m.captured(2).toLatin1();

    Library* lib = nullptr;
    // One library may hold several classes, so "Out.A" and "Out.B" share one handle and factory.
    if (auto it = libraries_.find(libName); it != libraries_.end()) {
        lib = it->second.get();
    } else {
        const QString path = folder_ + libName + QStringLiteral(".so");
        if (!QFile::exists(path))
            return cannotCreate();
        // RTLD_NOW makes a library with unresolved symbols fail here instead of in the middle of a
        // rip, and RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded later.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return cannotCreate();
        auto factory = reinterpret_cast<PluginFactoryFn>(dlsym(handle, kPluginFactorySymbol));
        if (!factory) {
            dlclose(handle);
            return cannotCreate();
        }
        auto owned = std::make_unique<Library>();
        owned->handle = handle;
        owned->factory = factory;
        lib = owned.get();
        libraries_.emplace(libName, std::move(owned));
    }

    // Owned from here on, so each early return below also deletes the object.
    std::unique_ptr<IPluginObject> object(lib->factory(className.constData(), kPluginAbiVersion));
    if (!object)
        return cannotCreate();
    if (!object->AsWaveDataWriter()) {
        Say(MessageIcon::Exclamation, Message(MessageCode::PluginNotAWriter));

        return false;
    }
    // Recorded before the check for duplicates, so the two lists can differ. Adding A, A, B gives
    // progIds_ A, A, B but instances_ A, B; an index into one must not be used for the other.
    progIds_.push_back(progId);
    for (const auto& entry : instances_)
        if (entry.first == progId)
            return true; // the earlier object stays; the new one is released
    instances_.emplace_back(progId, std::move(object));
    return true;
}

QString cPluginManager::PluginProgId(int index) const {
    if (index < 1 || index > ProgIdCount())
        return {};
    return progIds_[size_t(index - 1)];
}

// The manager keeps ownership of the returned object. Index 1 is the first plug-in, and an index
// out of range gives null.
IPluginInformation* cPluginManager::PluginInformationByIndex(int index) const {
    if (index < 1 || index > PluginCount())
        return nullptr;
    return instances_[size_t(index - 1)].second->AsPluginInformation();
}

// Null until a valid plug-in is selected. AddPlugin admits only objects that offered a writer.
IWaveDataWriter* cPluginManager::WaveWriter() const {
    if (selected_ < 1 || selected_ > PluginCount())
        return nullptr;
    return instances_[size_t(selected_ - 1)].second->AsWaveDataWriter();
}

} // namespace sonvale
