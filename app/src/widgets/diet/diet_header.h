#pragma once
// The header of the wide diet view: today's date over the home's glow, the
// title "Il tuo piano, in ritmo." and a subtitle line (which day is being
// viewed), with the caller's action buttons at the right; where the title
// would be cut beside them, the buttons go under the subtitle.

#include <QList>
#include <QString>
#include <QWidget>

class ElidedLabel;
class HomeHero;
class QBoxLayout;

class DietHeader : public QWidget {
    Q_OBJECT
public:
    DietHeader(const QString& subtitle, QList<QWidget*> actions, QWidget* parent = nullptr);
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    QString title() const;
    HomeHero* hero() const { return m_hero; }
    // The buttons stand under the subtitle (the width is too short for the title beside them).
    bool actionsBelow() const;
    // Whether the title shows whole at the header's width.
    bool titleWhole() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class TitleLine;
    void placeActions();
    QBoxLayout* m_row = nullptr;
    QBoxLayout* m_buttons = nullptr;
    HomeHero* m_hero;
    TitleLine* m_title;
    ElidedLabel* m_subtitle;
};
