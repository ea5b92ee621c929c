#pragma once
// Output names from a template such as "%albumartist%/%album%/%tracknumber% -
// %title%", shared by the converter, the diet and the ripper. The name rules
// (CleanName, ExpandNameTemplate) know nothing of files; the converter's part
// fills the fields from a source file's own tags.
#include "sonvale/tags/TagSet.h"

#include <QString>

namespace sonvale {

// Makes one part of a path harmless: separators and the characters Windows
// forbids become "_", runs of dots become one and a final dot goes, control
// characters become "_", spaces at the ends go, and a leading dot becomes "_" (so
// "." and ".." become "_"). The result is never empty: a blank name gives "_".
QString CleanName(const QString& name);

// CleanName, but empty when nothing usable is left (a blank name).
QString CleanNamePart(const QString& name);

// The fields a naming template may use, as %name%.
struct NameFields {
    QString trackNumber, discNumber, title, artist, albumArtist, album, year, genre, source;
};

// Whether every %field% of tmpl is known; why names the first that is not.
bool ValidNameTemplate(const QString& tmpl, QString* why = nullptr);

// A relative path without extension from a template such as
// "%albumartist%/%album%/%tracknumber% - %title%". The template's own "/" make
// folders; each value is cleaned as a name part first, so a "/" in a title
// stays in the file name. Track and disc numbers are given two digits. A
// folder whose part comes out empty is left out; an empty file name becomes
// emptyName.
QString ExpandNameTemplate(const QString& tmpl, const NameFields& fields, const QString& emptyName);

namespace convert {

// The fields of a source file from its tags: the number before a "/" of
// TRACKNUMBER and DISCNUMBER ("3/12" gives 3), the year of DATE, the artist
// where there is no album artist, and the file's own name without extension
// as source and where there is no title, so that an output is never named
// only by its number.
class OutputClaim;

NameFields SourceNameFields(const QString& input, const tags::TagSet& tags);

// The first name input's output is given (the underscore rule goes on from
// it): outFolder + the template filled from input's tags + "." + extension,
// or FirstOutputName's when tmpl is empty (the tags are then not read). The
// name may hold folders below outFolder.
QString TemplateOutputName(const QString& outFolder, const QString& inputPath, const QString& extension,
                           const QString& tmpl);
QString TemplateOutputName(const QString& outFolder, const QString& inputPath, const QString& extension,
                           const QString& tmpl, const tags::TagSet& tags);

// ClaimFreeName(first, inputPath) once the folders of first are made.
OutputClaim ClaimNameFrom(const QString& first, const QString& inputPath);

} // namespace convert

} // namespace sonvale
