#pragma once

namespace sonvale::audio {

// Format codes of CreateWrite.
enum FormatCode : int {
    kCodeACM = 1,
    kCodeMP3 = 2,
    kCodeOGG = 4,
    kCodeVOX = 5,
    kCodeAC3 = 14,
    kCodeIMAADPCM = 16,
    kCodeWAV = 20,
    kCodeAAC = 22,
    kCodeAMR = 23,
};

// True for the nine codes above.
bool IsKnownFormatCode(int code);

} // namespace sonvale::audio
