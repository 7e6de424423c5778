#pragma once
// The frame every panel of the client dashboard shares: the home card
// decoration of the light and the dark look, the inner border of blocks
// inside a card, the panel title style, the panel card (HomePanel) with its
// header link (HomePanelLink), the empty-state block (HomePanelEmpty) and
// isoDate, the day key of the home's data requests. Everything reads the
// current look and accent each time it is built or painted.

#include "config/app_cards.h"
#include "icons/app_glyph.h"
#include "widgets/focus_mark.h"
#include "widgets/layout.h"

#include <QDate>
#include <QMargins>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class QScrollArea;

// The card of the home: white with a faint border and shadow in the light
// look, the kit's card in the dark look.
BoxDecoration homeCardDecoration(double radius = 20);
// The border of blocks inside a card.
BoxBorder homeInnerBorder();
// 16 px, weight 800, letter spacing -0.3, near-black or near-white.
ui::TextStyle homePanelTitleStyle();
// "YYYY-MM-DD" of the date's own fields, the year with at least four digits.
QString isoDate(const QDate& date);
// A client tab page's frame: the page takes the client background and one
// frameless scroll area filling it (vertical only), named `scrollName`.
QScrollArea* clientPageScroll(QWidget* page, const QString& scrollName);
// Paints a decoration given in logical px into a widget rect.
void paintHomeCard(QPainter& painter, const QRectF& rect, const BoxDecoration& decoration);

// A painted surface with the home card decoration behind its layout.
class HomeCard : public QWidget {
    Q_OBJECT
public:
    explicit HomeCard(double radius = 20, QWidget* parent = nullptr);
    // A fresh card in place of `current` (if any) in the layout of `host`,
    // which holds nothing else: views that show new data by building their
    // card again.
    static HomeCard* replaceIn(QWidget* host, QWidget*& current);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_radius;
};

// The header link: label in the accent and the forward arrow; with an
// action the whole area takes taps and shows the clicking hand.
class HomePanelLink : public FocusPressable {
    Q_OBJECT
public:
    HomePanelLink(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QString accessibleLabel() const override { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    double focusRingRadius() const override { return 6; }

private:
    QString m_label;
};

struct HomePanelOptions {
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> linkLabel;
    std::function<void()> onLink;
    std::function<void()> onTap;
    QMargins padding{18, 16, 18, 18};
};

// The panel card: title (and subtitle) with an optional link on the right,
// 14 px, then the body. With onTap the whole card presses (scale 0.99).
class HomePanel : public QWidget {
    Q_OBJECT
public:
    HomePanel(HomePanelOptions options, QWidget* body, QWidget* parent = nullptr);
    HomePanelLink* link() const { return m_link; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QWidget* body() const { return m_body; }
    // The Pressable around the card, when the card has an action.
    class Pressable* pressable() const { return m_pressable; }
    // Replaces the body (the slot's content arriving).
    void setBody(QWidget* body);

private:
    QWidget* m_card;
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    HomePanelLink* m_link = nullptr;
    QWidget* m_body;
    class Pressable* m_pressable = nullptr;
};

// The empty state: a tinted square with the icon, title and body beside it,
// an optional action below.
class HomePanelEmpty : public QWidget {
    Q_OBJECT
public:
    HomePanelEmpty(AppGlyph icon, const QString& title, const QString& body, QWidget* action = nullptr,
                   QWidget* parent = nullptr);
};

// The colour of homeInnerBorder() (one side).
QColor homeInnerBorderColor();

// A panel's outer view: holds the current content and replaces it on each
// rebuild, so the masonry sees one child whose height follows the content.
class HomePanelHost : public QWidget {
    Q_OBJECT
public:
    explicit HomePanelHost(const QString& key, QWidget* parent = nullptr);
    // Replaces the shown content (the previous one is deleted later).
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    int rebuilds() const { return m_rebuilds; }

private:
    QVBoxLayout* m_box;
    QWidget* m_content = nullptr;
    int m_rebuilds = 0;
};
