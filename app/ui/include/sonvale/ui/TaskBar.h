#pragma once
// An explorer-style task bar: titled groups of clickable items, each with a
// hover hint. A click reports the item's key.
#include <QColor>
#include <QHash>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace sonvale::ui {

class TaskBar : public QWidget {
    Q_OBJECT
public:
    explicit TaskBar(QWidget* parent = nullptr);

    // Groups show in the order added; a group's colours: title background
    // light and dark, title text, item hover text.
    void AddGroup(const QString& key, const QString& title, const QString& description);
    void SetGroupColours(const QString& key, const QColor& light, const QColor& dark, const QColor& text,
                         const QColor& hover);
    void AddItem(const QString& group, const QString& key, const QString& title, const QString& description);
    QPushButton* Item(const QString& key) const { return items_.value(key); }
    QStringList Keys() const { return order_; }
    void SetItemEnabled(const QString& key, bool enabled);
    // Clicks the item as the user would (for the window's own code and tests).
    void Click(const QString& key);

signals:
    void itemClicked(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Group {
        QWidget* box = nullptr;
        QLabel* header = nullptr;
        QVBoxLayout* items = nullptr;
        QColor hover;
    };
    void Restyle(const QString& key);
    QVBoxLayout* layout_;
    QHash<QString, Group> groups_;
    QHash<QString, QPushButton*> items_;
    QStringList order_;
};

} // namespace sonvale::ui
