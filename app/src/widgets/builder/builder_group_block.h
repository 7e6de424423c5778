#pragma once
// A superset or circuit of the workout builder: a framed block whose header
// folds it (kind mark, label, group letter, member count, the count field,
// delete and chevron) and whose body holds the member cards and the add
// slot. The whole block and its add slot take drops (the exercise becomes
// the group's last member).

#include <QColor>
#include <QJsonObject>
#include <QWidget>
#include <functional>

class QLineEdit;
namespace builder_paint {
class MotionValue;
}

struct BuilderGroup;

// The letters of the blocks: "A".."H" by position, clamped.
QString builderGroupLetter(int position);
// The letter of a superset member: "A".."H", "?" from the ninth on.
QString builderMemberLetter(int position);

class BuilderDropTarget : public QWidget {
    Q_OBJECT
public:
    explicit BuilderDropTarget(std::function<void(const QJsonObject&)> onDrop, QWidget* parent = nullptr);
    bool isHovered() const { return m_hover; }
    std::function<void(bool)> onHoverChanged;

protected:
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void setHover(bool hover);
    std::function<void(const QJsonObject&)> m_onDrop;
    bool m_hover = false;
};

class BuilderGroupBlock : public BuilderDropTarget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QJsonObject&)> onDrop;  // at the end of the group
        std::function<void()> onToggle;
        std::function<void()> onDelete;
        std::function<void(const QString&)> onCount;
    };
    BuilderGroupBlock(const BuilderGroup& group, int position, int memberCount, bool collapsed, Callbacks callbacks,
                      QWidget* parent = nullptr);

    static QColor colorOf(const BuilderGroup& group);
    QString groupId() const { return m_id; }
    QColor color() const { return m_color; }
    // Where the member cards go (above the add slot); hidden while folded.
    QWidget* body() const { return m_body; }
    void addMember(QWidget* card);
    QLineEdit* countField() const { return m_count; }
    QWidget* header() const { return m_header; }
    QWidget* deleteButton() const { return m_delete; }
    QWidget* addSlot() const { return m_slot; }
    QString addSlotText() const;
    // The block was drawn folded (or not) before this one replaced it: the
    // chevron turns (180 ms) and the body grows or shrinks from the top (200 ms).
    void animateFoldFrom(bool wasCollapsed);
    bool isCollapsed() const { return m_collapsed; }
    double chevronAngle() const;
    double bodyReveal() const;

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_id;
    QColor m_color;
    bool m_superset;
    int m_members;
    Callbacks m_cb;
    QWidget* m_header = nullptr;
    QWidget* m_body = nullptr;
    QLineEdit* m_count = nullptr;
    QWidget* m_delete = nullptr;
    BuilderDropTarget* m_slot = nullptr;
    QWidget* m_chevron = nullptr;
    bool m_collapsed = false;
    builder_paint::MotionValue* m_chevronAngle = nullptr;
    builder_paint::MotionValue* m_bodyReveal = nullptr;

    void applyBodyReveal();
};
