#pragma once
// Entry point of the format settings windows ("格式设置" of the tool windows).
#include "sonvale/common/Paths.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/convert/FormatOptions.h"

#include <QString>

class QWidget;

namespace sonvale::formats {

// What a settings window changes: one tool's output settings. A tool window implements it.
class FormatSettingsHost {
public:
    virtual ~FormatSettingsHost() = default;
    // The tool's whole output set-up (row, FormatParams, MP3/AAC settings, ACM format,
    // WMA profile, APE level). Apply/OK write into it; Cancel leaves it alone.
    virtual convert::OutputChoice& Choice() = 0;
    // Called after Apply/OK changed Choice(): the tool re-sets its writer and labOutInfo
    // (the text is convert::DescribeChoice(Choice(), ProgramFolder())).
    virtual void ChoiceApplied() = 0;
    virtual QString ProgramFolder() const = 0; // where "WAVStream.dll" lies
    // General.ini, which holds what all tools share (the ID3v2 version).
    virtual QString GeneralIniPath() const { return SettingsFolder(ProgramFolder()) + settings::kGeneralIni; }
};

// Opens the settings window of row (convert::kRowMP3 ...) modally over parent.
// Returns true when the user applied a change. Rows without settings (WAV, ACM) return false.
bool OpenFormatSettings(QWidget* parent, int row, FormatSettingsHost& host);

} // namespace sonvale::formats
