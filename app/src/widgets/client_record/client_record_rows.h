#pragma once
// The long lists of the client record sheet drawn without a widget per
// line: a record can carry a hundred appointments and dozens of notes, and
// a card of labels and layouts per entry made the sheet slow to build.
//
// - RowText: one text in one font and colour, shaped once (ShapedText) and
//   broken into lines once per width; identical texts of a list share the
//   shaping (RowTextShop).
// - AppointmentList: the appointment cards of one list (upcoming or past),
//   painted; its height follows its width, each width laid out once, and
//   only the cards in the exposed area are drawn.
// - NoteCard: one internal note, painted (title, content, footer), with
//   the edit and delete buttons of the user's own notes. Its content
//   becomes selectable text (a label over the painted one) the first time
//   it is pressed.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPainter;
class AppActionIconButton;

namespace record_rows {

struct RowTextShaping;

class RowText {
public:
    RowText() = default;
    RowText(std::shared_ptr<RowTextShaping> shaping, QColor color);
    bool isEmpty() const;
    QString text() const;
    double naturalWidth() const;
    // The height of the text broken at `width` (no width: one line per hard line).
    double heightAt(std::optional<double> width) const;
    // Draws the text from `topLeft`, broken at `width`; `rightAligned`
    // puts each line's end at topLeft.x() + width.
    void paint(QPainter& painter, const QPointF& topLeft, std::optional<double> width, bool rightAligned = false) const;

private:
    std::shared_ptr<RowTextShaping> m_shaping;
    QColor m_color;
};

// Shapes each distinct text of a font once.
class RowTextShop {
public:
    RowText text(const QString& text, const QFont& font, const QColor& color);

private:
    QHash<QString, std::shared_ptr<RowTextShaping>> m_shaped;
};

class AppointmentList : public QWidget {
    Q_OBJECT
public:
    AppointmentList(const QList<QJsonObject>& appointments, bool past, QWidget* parent = nullptr);
    ~AppointmentList() override;

    int rowCount() const;
    // The card of a row at the current width.
    QRect rowRect(int row) const;
    // The texts a row's card shows, in reading order.
    QStringList rowTexts(int row) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row;
    struct Placement;
    struct Stack;
    const Stack& stackAt(int width) const;
    Placement place(const Row& row, double width) const;

    bool m_past;
    QColor m_base;
    std::vector<Row> m_rows;
    mutable QHash<int, std::shared_ptr<Stack>> m_stacks;
};

class NoteCard : public QWidget {
    Q_OBJECT
public:
    // `own`: the note is the user's (edit and delete shown); the actions
    // are empty while the section is busy.
    NoteCard(const QJsonObject& note, bool own, std::function<void()> onEdit, std::function<void()> onDelete,
             QWidget* parent = nullptr);

    QString title() const;
    QString content() const;
    QString footer() const;
    // The selectable content once the note was pressed there (else nullptr).
    QLabel* contentLabel() const { return m_contentLabel; }
    // The area of the content (empty without content).
    QRect contentRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Geometry {
        double topRow = 0;
        double title = 0;
        double contentTop = 0;
        double content = 0;
        double footerTop = 0;
        double total = 0;
    };
    Geometry geometryAt(int width) const;
    double titleWidth(int width) const;
    void makeContentSelectable();
    void placeChildren();

    RowText m_title;
    RowText m_content;
    RowText m_footer;
    QString m_contentText;
    AppActionIconButton* m_edit = nullptr;
    AppActionIconButton* m_delete = nullptr;
    QLabel* m_contentLabel = nullptr;
};

}  // namespace record_rows
