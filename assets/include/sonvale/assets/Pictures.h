#pragma once
// The program's pictures, drawn from code so the build needs no binary art.
#include <QImage>
#include <QList>
#include <QString>

namespace sonvale::assets {

// Theme colours shared by every picture.
inline constexpr QRgb kBlueDark = 0xff1f4f9e;
inline constexpr QRgb kBlue = 0xff3a76d0;
inline constexpr QRgb kBlueLight = 0xff8fb5ee;
inline constexpr QRgb kGreyFace = 0xffdedede; // the skinned window background (222, 222, 222)

// Maps the design's font names ("宋体", "黑体", "Tahoma") onto installed fonts.
void InstallFontSubstitutions();

// The pictures that carry words take them from the window, in the language it shows.
QImage SplashPicture(const QString& tagline);            // 348 x 127
QImage WaitPicture();                                    // 185 x 83
QImage BannerPicture(int width, const QString& tagline); // 72 high
QImage AboutHeading(int width);                          // 64 high
QImage WindowIcon();                                     // 16 x 16
QImage AppIcon(int size); // the window icon drawn at size x size (the desktop's icon)

// One line of the credits: a heading, a name, or a gap between groups.
struct CreditLine {
    enum Kind { Heading, Name, Gap };
    QString text;
    Kind kind = Name;
};
QImage CreditsPicture(int width, const QList<CreditLine>& lines); // 1600 high

// Frame pieces by name: imgTitleMain, imgTitleLeft, imgTitleRight, imgWindowLeft, imgWindowRight,
// imgWindowBottom, imgWindowBottomLeft, imgWindowBottomRight, BackGround, close2, min2, max2,
// imgTitleClose, imgTitleMinimize (the last two are the hover looks).
QImage SkinPiece(const QString& name);

// Link pictures: "about", "discuz", "userguide", "help", "folder", "newfolder"; mouseIn gives the hover look.
QImage LinkPicture(const QString& name, bool mouseIn);

// Button images written as TGA files into lib/: mcdrp, mconv, md, mr, f, n, u, h, c1..c4.
QImage ButtonImage(const QString& name);
// A tool picture (mcdrp, mconv, md, mr) with label as its caption; the files carry ToolLabel's.
QImage ToolPicture(const QString& name, const QString& label);
QString ToolLabel(const QString& name);
QStringList ButtonImageNames();

} // namespace sonvale::assets
