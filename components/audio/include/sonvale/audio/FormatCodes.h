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
    // WMA version 2 in ASF, with the profile of SetWMAFormat (the WAVE tag of WMA v2).
    kCodeWMA = 0x161,
    // FLAC (libFLAC) at the level, bits, rate and channels of SetFLACFormat.
    kCodeFLAC = 0xF1AC,
    // Opus in Ogg (libopusenc) with the settings of SetOPUSFormat.
    kCodeOPUS = 0x0F05,
};

// True for the twelve codes above.
bool IsKnownFormatCode(int code);

} // namespace sonvale::audio
