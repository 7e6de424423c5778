#pragma once
// The header of the wide diet view: today's date over the home's glow, the
// title "Il tuo piano, in ritmo." and a subtitle line (which day is being
// viewed), with the caller's action buttons at the right.

#include <QList>
#include <QString>
#include <QWidget>

class ElidedLabel;
class HomeHero;

class DietHeader : public QWidget {
    Q_OBJECT
public:
    DietHeader(const QString& subtitle, QList<QWidget*> actions, QWidget* parent = nullptr);
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    QString title() const;
    HomeHero* hero() const { return m_hero; }

private:
    class TitleLine;
    HomeHero* m_hero;
    TitleLine* m_title;
    ElidedLabel* m_subtitle;
};
