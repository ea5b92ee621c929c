#pragma once
#include <QString>

namespace sonvale {

// Folder of the running executable, with a trailing '/'.
QString ProgramFolder();

// The folder of "General.ini" and "cdrip.ini", trailing '/': the program folder while this
// user can write it (a build tree), else $XDG_CONFIG_HOME/Sonvale/ (default ~/.config/Sonvale/),
// made on first use, for an installed copy. Every reader and writer of those files asks here.
QString SettingsFolder(const QString& programFolder);
QString SettingsFolder(); // for ProgramFolder()

// True for an existing regular file that is not hidden; folders, hidden files
// and any error give false. Never throws.
bool FileExists(const QString& path);

// The user's temporary folder with a trailing '/'.
QString GetTempFolder(bool longForm = true);

// A private folder (mode 0700) made once per process and removed when the
// process ends; temporary WAV files live here so no other user can plant a
// link under a fixed name. Trailing '/'. Throws std::runtime_error if it cannot be made.
QString PrivateTempFolder();

// A job's own temporary folder (mode 0700) inside PrivateTempFolder(), removed
// with everything in it when the object goes: two jobs at once never share a
// temporary file. Throws std::runtime_error if it cannot be made.
class JobTempFolder {
public:
    JobTempFolder();
    ~JobTempFolder();
    JobTempFolder(const JobTempFolder&) = delete;
    JobTempFolder& operator=(const JobTempFolder&) = delete;
    // Trailing '/'.
    const QString& Path() const { return path_; }

private:
    QString path_;
};

// Makes sure a folder path ends in exactly one '/'.
QString WithTrailingSlash(const QString& folder);

} // namespace sonvale
