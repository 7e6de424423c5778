#pragma once
// A scrolling column of rows that builds a widget only for the rows in view
// (and a screen's worth around them), so a list of thousands of cards costs
// the few on screen. Each row has a key, a height for a width and a factory;
// a row whose key stays the same across setRows keeps its widget (moved to
// its new place), a new key builds a new one. Put a row's state in its key
// ("pending:42:busy") so a change of state builds it again. A widget may
// also be handed in ready-made (`fixed`): it stays for the list's life,
// measured by its own height for the width.
//
//   QList<LazyRowList::Row> rows;
//   rows.append({QStringLiteral("head"), [](int) { return 40; }, [] { return new QLabel("Titolo"); }});
//   list->setRows(std::move(rows));

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <functional>

class LazyRowList : public QScrollArea {
    Q_OBJECT
public:
    struct Row {
        QString key;
        // The row's height at a content width (logical px, its gap below included).
        std::function<int(int width)> height;
        // Builds the row's widget (the list becomes its parent).
        std::function<QWidget*()> build;
        // A widget that lives as long as the list (no factory needed).
        QPointer<QWidget> fixed;
    };

    explicit LazyRowList(QWidget* parent = nullptr);

    void setRows(QList<Row> rows);
    // Side padding of the rows.
    void setSidePadding(int left, int right);
    int rowCount() const { return int(m_rows.size()); }
    // The widgets built now (fixed ones included), by row key.
    QList<QWidget*> builtWidgets() const;
    // The built widget of a key, or nullptr.
    QWidget* widgetFor(const QString& key) const;
    // The built widget of the first row whose key starts with a prefix, or nullptr.
    QWidget* widgetWithKeyPrefix(const QString& prefix) const;
    // The content's height at the current width.
    int contentHeight() const { return m_total; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void place();

    QWidget* m_canvas;
    QList<Row> m_rows;
    QList<int> m_tops;
    int m_total = 0;
    int m_left = 0;
    int m_right = 0;
    QHash<QString, QPointer<QWidget>> m_built;
    bool m_placing = false;
};
