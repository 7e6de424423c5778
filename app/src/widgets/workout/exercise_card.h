#pragma once
// The exercise list of the workout player: one card per plain exercise (the
// current one opens into its set rows), one block per superset or circuit
// (members, then one panel per round), and the dropset block inside a set
// row. Rows are kept per set entry, so typing is never interrupted by a
// redraw and rows keep their inputs when rows above them go.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class ElidedLabel;
class QVBoxLayout;
class GlyphButton;
class AppActionButton;
class SetInput;
class WorkoutPlayerHost;
namespace core {
class ClockTimer;
}
namespace workout {
struct ExerciseEntry;
struct SetEntry;
class WorkoutSession;
}  // namespace workout

// One set row (plain card) or one cell row (group round).
class SetRow : public QWidget {
    Q_OBJECT
public:
    enum class Kind { plain, cell };
    SetRow(WorkoutPlayerHost& host, quint64 exerciseUid, quint64 setUid, Kind kind, QWidget* parent = nullptr);
    // number: the set's position (plain) or the member's letter (cell).
    void refresh(const workout::WorkoutSession& s, const workout::ExerciseEntry& e, int setIndex, const QString& label,
                 bool active, bool closed, const QColor& accent);
    quint64 setUid() const { return m_setUid; }
    GlyphButton* tickButton() const { return m_tick; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int exerciseIndex() const;
    int setIndex() const;
    void buildDropset(const workout::WorkoutSession& s, const workout::SetEntry& set, bool ticked);

    WorkoutPlayerHost& m_host;
    quint64 m_exerciseUid;
    quint64 m_setUid;
    Kind m_kind;
    QColor m_tint;
    QColor m_border;
    QLabel* m_lead = nullptr;
    GlyphButton* m_leadMark = nullptr;
    SetInput* m_first = nullptr;
    SetInput* m_second = nullptr;
    QWidget* m_spacer = nullptr;
    GlyphButton* m_toDropset = nullptr;
    GlyphButton* m_remove = nullptr;
    GlyphButton* m_tick = nullptr;
    QWidget* m_dropset = nullptr;  // the dropset block, while the set is one
    QVBoxLayout* m_dropsetColumn = nullptr;
    QList<SetInput*> m_stageInputs;
    bool m_cardio = false;
};

// A plain exercise.
class ExerciseCard : public QWidget {
    Q_OBJECT
public:
    ExerciseCard(WorkoutPlayerHost& host, quint64 uid, QWidget* parent = nullptr);
    void refresh(const workout::WorkoutSession& s);
    quint64 uid() const { return m_uid; }
    bool isOpen() const { return m_setArea != nullptr; }
    QList<SetRow*> rows() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    int index() const;
    void openSetArea(bool open);

    WorkoutPlayerHost& m_host;
    quint64 m_uid;
    bool m_current = false;
    bool m_done = false;
    bool m_pressed = false;
    bool m_longPressed = false;
    core::ClockTimer* m_holdTimer = nullptr;
    QString m_title, m_subtitle, m_badge, m_note;
    ElidedLabel* m_noteLabel = nullptr;
    GlyphButton* m_swap = nullptr;
    QWidget* m_setArea = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    QLabel* m_colA = nullptr;
    QLabel* m_colB = nullptr;
    AppActionButton* m_add = nullptr;
    QHash<quint64, SetRow*> m_rows;
    QVBoxLayout* m_column = nullptr;
};

// A superset or circuit drawn from its first member.
class GroupBlock : public QWidget {
    Q_OBJECT
public:
    GroupBlock(WorkoutPlayerHost& host, const QString& groupId, QWidget* parent = nullptr);
    void refresh(const workout::WorkoutSession& s, int firstIndex);
    QString groupId() const { return m_groupId; }
    QList<SetRow*> cells() const { return m_cells.values(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    WorkoutPlayerHost& m_host;
    QString m_groupId;
    QColor m_color;
    QWidget* m_header = nullptr;
    QLabel* m_title = nullptr;
    ElidedLabel* m_subtitle = nullptr;
    QLabel* m_pill = nullptr;
    GlyphButton* m_chevron = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyColumn = nullptr;
    QHash<quint64, SetRow*> m_cells;
    int m_builtShape = -1;  // members × rounds the body was built for
    QList<QWidget*> m_roundPanels;
};
