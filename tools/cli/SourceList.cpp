/*
 * Collects the sources of a run from list files and cuts them down to one process's share. Take
 * records the options, AddListed then reads the lists into the files, and Slice keeps the paths
 * whose hash falls into the shard. The choice depends on a path's bytes alone, not on its
 * position, so every process must be given the same spelling of a path.
 */
#include "SourceList.h"
#include "CliCommand.h"
#include "JsonLines.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace sonvale::cli {

std::uint64_t Fnv1a64(const QByteArray& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte such as 0xC3 would be sign-extended and
        // flip the upper bits too, giving another hash than elsewhere.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::optional<Shard> ParseShard(const QString& word) {
    // Nine digits at most keep toInt from overflowing: 999999999 still fits an int.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})/([0-9]{1,9})$"));
    const QRegularExpressionMatch m = form.match(word);
    if (!m.hasMatch())
        return std::nullopt;
    const Shard s{m.captured(1).toInt(), m.captured(2).toInt()};
    // Refuses 0/4 and 5/4; n >= 1 also keeps the modulo in InShard from dividing by zero.
    if (s.k < 1 || s.n < 1 || s.k > s.n)
        return std::nullopt;
    return s;
}

bool InShard(const QString& path, Shard shard) {
    // k counts from 1 and remainders from 0: with n = 4, a hash leaving remainder 2 belongs to
    // shard 3/4.
    return Fnv1a64(path.toUtf8()) % static_cast<std::uint64_t>(shard.n) ==
           static_cast<std::uint64_t>(shard.k - 1);
}

QStringList ShardOf(const QStringList& paths, Shard shard) {
    QStringList out;
    for (const QString& p : paths)
        if (InShard(p, shard))
            out << p;
    return out;
}

QStringList ParseSourceList(const QByteArray& text) {
    QStringList out;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Trimming serves only this test; the path is added with its spaces.
        if (!line.trimmed().isEmpty())
            out << QString::fromUtf8(line);
    }
    return out;
}

bool SourceOptions::Take(OptionWalker& walk, QString& usageError) {
    const QString& a = walk.Name();
    QString value;
    if (a == QLatin1String("--from")) {
        if (!walk.Value(value) || value.isEmpty())
            usageError = QStringLiteral("--from needs a file (- for standard input)");
        else
            lists << value;
    } else if (a == QLatin1String("--shard")) {
        // The assignment is part of the test, so a bad value leaves shard empty.
        if (!walk.Value(value) || !(shard = ParseShard(value)))
            usageError = QStringLiteral("--shard takes K/N with 1 <= K <= N");
    } else if (a == QLatin1String("--json")) {
        json = true;
    } else {
        return false;
    }
    // Also true after a bad value, so callers must look at usageError as well.
    return true;
}

bool SourceOptions::AddListed(QStringList& files, QString& error) const {
    for (const QString& list : lists) {
        QFile f(list);
        const bool open =
            list == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly) : f.open(QIODevice::ReadOnly);
        if (!open) {
            // Sources from lists read before this one stay in files.
            error = QStringLiteral("--from: cannot read %1: %2").arg(list, f.errorString());
            return false;
        }
        files += ParseSourceList(f.readAll());
    }
    return true;
}

int SourceOptions::EmptySlice(const char* command, std::FILE* json) const {
    std::fprintf(stderr, "sonvale-cli %s: no source falls into shard %d/%d\n", command, shard ? shard->k : 1,
                 shard ? shard->n : 1);
    // A program reading the JSON still gets its last line, with every count 0.
    if (json)
        PrintJsonLine(json, SummaryObject(convert::JobOutcome()));
    return kExitOk;
}

} // namespace sonvale::cli
