#pragma once
// The section kit of the client record sheet (widgets/client_record/client_full_details_sheet):
// every card of the sheet is drawn with it, and later record views (the
// CRM's client detail, the documents desk) reuse it.
//
//   auto* shell = new record_kit::SectionShell({.title = t("Pagamenti & ricavi"), .icon = "cash-stack",
//                                               .accent = ClientColors::success()});
//   shell->setBody(body);
//
// - SectionShell: a full-width card (inner margins 14, radius 12, hairline
//   border, 10 px above it) with a header row (icon 15 px, title 12.5 bold
//   cut with an ellipsis, an optional trailing view) and an optional body
//   10 px below. An accent tints the card (5 % fill, 28 % border, the icon);
//   a tap action makes the whole card pressable.
// - Section: a titled card of label/value rows, with optional extra rows
//   behind a chevron, an edit action ("Aggiungi" when empty, else
//   "Modifica") and rows shown as links. Without rows and without an edit
//   action it takes no room at all.
// - HeaderAction: the accent icon and bold label of a header action; at
//   half opacity and inert without an action.
// - SectionPlaceholder: a card with one muted message.
// Icons are named as the icon set names them ("cash-stack") or by an asset
// path ("assets/icons/pack0809/wallet_check.svg").

#include "models/client_record.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;
class TintedBox;

namespace record_kit {

// Flags the sections keep while the sheet is open (extra rows shown, a
// history opened), by a key of the section's own: a reload that rebuilds
// the cards finds them again.
using ViewFlags = std::shared_ptr<QHash<QString, bool>>;

// The colours of the kit.
QColor toneColor(client_record::Tone tone);
// Muted ink: black 40 % in the light look, white 33 % in the dark one.
QColor mutedInk();
QColor mutedText();

class HeaderAction : public QWidget {
    Q_OBJECT
public:
    HeaderAction(const QString& icon, const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    bool isActive() const { return bool(m_onTap); }
    void setOnTap(std::function<void()> onTap);
    // What a tap does (and a screen reader's press: a push button named by its label).
    Q_INVOKABLE void activate();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    QString m_label;
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

class SectionShell : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title{};
        QString icon{};
        QWidget* trailing = nullptr;
        std::optional<QColor> accent{};
        std::optional<QColor> titleColor{};
        std::function<void()> onTap{};
    };
    explicit SectionShell(Options options, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    // The body under the header (replaces the one set before).
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }
    // The card itself (for a tap: TintedBox::setOnTap).
    TintedBox* card() const { return m_card; }
    void activate();

private:
    QString m_title;
    TintedBox* m_card;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    std::function<void()> m_onTap;
};

class SectionPlaceholder : public SectionShell {
    Q_OBJECT
public:
    SectionPlaceholder(const QString& title, const QString& icon, const QString& message, QWidget* parent = nullptr);
};

class Section : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title{};
        QString icon{};
        QList<client_record::Row> rows{};
        QList<client_record::Row> extraRows{};
        std::function<void()> onEdit{};
        QHash<QString, std::function<void()>> links{};  // by row label
        ViewFlags flags{};                              // keeps "extra rows shown"
        QString flagKey{};
    };
    explicit Section(Options options, QWidget* parent = nullptr);

    bool isEmptySection() const { return m_options.rows.isEmpty() && m_options.extraRows.isEmpty(); }
    bool extraShown() const { return m_extraShown; }
    void toggleExtra();
    // The label/value lines shown now.
    QList<client_record::Row> shownRows() const;
    HeaderAction* editAction() const { return m_edit; }

private:
    void rebuildBody();

    Options m_options;
    bool m_extraShown = false;
    SectionShell* m_shell = nullptr;
    HeaderAction* m_edit = nullptr;
    QWidget* m_chevron = nullptr;
    QWidget* m_bodyHost = nullptr;
};

// ---- Small views the sections share ----
// A label in a style; selectable when asked (its text becomes selectable
// the first time it is pressed or focused). Its height at a width is kept.
QLabel* label(const QString& text, double size, int weight, const QColor& color, bool selectable = false,
              QWidget* parent = nullptr);
// A wrapping muted line.
QLabel* mutedLine(const QString& text, double size = 11, QWidget* parent = nullptr);
// A small pill: the label in bold in the colour, on its 15 % tint with a 40 % border.
QWidget* pill(const QString& text, const QColor& color, QWidget* parent = nullptr);
// One label/value line: the label in a column `labelWidth` wide, the value
// selectable (so identifiers can be copied).
QWidget* kvLine(const QString& label, const QString& value, int labelWidth = 140, QWidget* parent = nullptr);
// A chevron that points up when `up`.
QWidget* chevron(bool up, double size = 18, const QColor& color = QColor(), QWidget* parent = nullptr);
// An icon of the set (or an asset path) in a colour.
QWidget* icon(const QString& name, double size, const QColor& color, QWidget* parent = nullptr);
// A row that toggles something: chevron and text, tappable.
TintedBox* toggleLine(const QString& text, bool open, std::function<void()> onTap, QWidget* parent = nullptr);
// A thin divider.
QWidget* divider(QWidget* parent = nullptr);
// The heading of a list of entries to answer: the icon on a 28 px box in the
// colour's tint, then the title (15, bold; its label named titleName).
QWidget* tintedHeader(const QString& title, const QColor& color, const QString& icon, const QString& titleName,
                      QWidget* parent = nullptr);
// The top of the record's sheets: drag handle, the title (16 bold) with the
// close button, and a divider. The close button is handed back (so a busy
// sheet can dim it); it runs onClose unless it is disabled.
QWidget* sheetTop(const QString& title, std::function<void()> onClose, QWidget** closeButton, QWidget* parent = nullptr);
// Dims a close button and makes it ignore taps (or restores it).
void setCloseEnabled(QWidget* closeButton, bool enabled);
// A column without margins (the body of a shell).
QWidget* column(QVBoxLayout** layout, double spacing = 0, QWidget* parent = nullptr);

}  // namespace record_kit
