#pragma once
// The hero at the top of the client dashboard: today's date in capitals in
// the accent colour, over a slowly drifting accent glow. The glow lies
// behind the page's content (it reaches past the hero on both sides and up
// under the top bar), so it is a widget of the page's content that the hero
// keeps in place: the nearest ancestor marked with markGlowHost, else the
// hero's parent.

#include <QDate>
#include <QPointer>
#include <QWidget>

class QLabel;

class HeroGlow : public QWidget {
    Q_OBJECT
public:
    explicit HeroGlow(QWidget* parent = nullptr);
    // The ambient value the glow was last painted with (t).
    double phase() const;

protected:
    void paintEvent(QPaintEvent*) override;
};

class HomeHero : public QWidget {
    Q_OBJECT
public:
    explicit HomeHero(bool wide, QWidget* parent = nullptr);
    ~HomeHero() override;

    // "lunedì 5 gennaio" / "Monday, January 5" (fixed name lists, no translation table).
    static QString dateLabel(const QDate& date);
    static void markGlowHost(QWidget* host);

    QString caption() const;
    HeroGlow* glow() const { return m_glow; }
    // Builds the caption for today again (a new day, a new language).
    void refresh();

protected:
    void showEvent(QShowEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeGlow();
    bool m_wide;
    QLabel* m_caption;
    QPointer<HeroGlow> m_glow;
    QPointer<QWidget> m_host;
};
