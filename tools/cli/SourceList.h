#pragma once
// The options convert and diet share for whole libraries: sources listed in
// a file (--from), the slice of them one process takes (--shard K/N), and a
// report for programs (--json). The slicing is pure so that N processes on N
// machines agree on it without talking to each other.
#include "CliOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <optional>

namespace sonvale::cli {

// 64-bit FNV-1a: the same value on every machine, build and run.
std::uint64_t Fnv1a64(const QByteArray& bytes);

// Slice k of n, 1 <= k <= n.
struct Shard {
    int k = 1;
    int n = 1;
};

// "K/N" with 1 <= K <= N; nullopt for anything else.
std::optional<Shard> ParseShard(const QString& word);

// Whether path falls into the slice: hash of its UTF-8 bytes, exactly as
// listed, modulo n is k - 1. Every path lies in exactly one slice of n.
bool InShard(const QString& path, Shard shard);

// The paths of the slice, in their order.
QStringList ShardOf(const QStringList& paths, Shard shard);

// A list of sources: one path a line, UTF-8, blank lines (nothing but white
// space) ignored, a trailing '\r' dropped. Nothing else is trimmed: a path may
// begin or end with a space.
QStringList ParseSourceList(const QByteArray& text);

struct SourceOptions {
    QStringList lists;          // --from FILE, "-" for standard input
    std::optional<Shard> shard; // --shard K/N
    bool json = false;          // --json

    // Takes the option walk is on when it is one of ours (with its value):
    // false for another; usageError is set when its value is not valid.
    bool Take(OptionWalker& walk, QString& usageError);
    // Adds the sources of the lists to files; false with error when a list
    // cannot be read.
    bool AddListed(QStringList& files, QString& error) const;
    // This process's sources: the last step before the run is built.
    QStringList Slice(const QStringList& files) const { return shard ? ShardOf(files, *shard) : files; }
    // The end of a command whose slice holds no source: nothing to do is
    // success, so every process of a sharded run can end well.
    int EmptySlice(const char* command, std::FILE* json) const;
};

} // namespace sonvale::cli
