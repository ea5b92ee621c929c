#pragma once
// One walk over a command's words for every command: "--name value" and
// "--name=value" mean the same.
#include <QString>
#include <QStringList>

#include <functional>

namespace sonvale::cli {

class OptionWalker {
public:
    explicit OptionWalker(const QStringList& args) : args_(args) {}

    // Moves to the next word; false after the last.
    bool Next() {
        if (++i_ >= args_.size())
            return false;
        word_ = args_[i_];
        name_ = word_;
        inline_.clear();
        hasInline_ = false;
        const int eq = word_.indexOf(QLatin1Char('='));
        if (word_.startsWith(QLatin1String("--")) && eq > 2) {
            name_ = word_.left(eq);
            inline_ = word_.mid(eq + 1);
            hasInline_ = true;
        }
        return true;
    }
    // The option without its "=value".
    const QString& Name() const { return name_; }
    // The word as it was given.
    const QString& Word() const { return word_; }
    // The option's value: the inline one or the next word; false when there is none.
    bool Value(QString& out) {
        if (hasInline_) {
            out = inline_;
            hasInline_ = false;
            return true;
        }
        if (i_ + 1 >= args_.size())
            return false;
        out = args_[++i_];
        return true;
    }
    std::function<bool(QString&)> ValueFn() {
        return [this](QString& out) { return Value(out); };
    }
    // The words after the current one (after "--").
    QStringList Rest() const { return args_.mid(i_ + 1); }

private:
    QStringList args_;
    int i_ = -1;
    QString word_, name_, inline_;
    bool hasInline_ = false;
};

} // namespace sonvale::cli
