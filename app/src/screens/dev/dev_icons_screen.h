#pragma once
// "Icone — inventario": every icon set of the program with the name by which
// code refers to each icon (a tap copies it), searchable by name, and the
// two fixed to-do lists of the icon work. Fixed developer texts.

#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;

class DevIconsScreen : public QWidget {
    Q_OBJECT
public:
    explicit DevIconsScreen(QWidget* parent = nullptr);
    void setQuery(const QString& query);
    QString query() const { return m_query; }
    // The headings shown now, e.g. "LOGINICONS (3)".
    QStringList shownHeadings() const;
    // The names of the tiles shown now, in order.
    QStringList shownTiles() const;
    int shownMissingChips() const;
    int shownFramelessChips() const;

private:
    void applyQuery();
    QString m_query;
};
