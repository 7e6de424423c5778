#pragma once
// The third step of the client's workout builder: one card per chosen
// exercise (thumbnail, name and muscle, the sets / reps / rest cells or the
// minutes of a cardio one, its alternatives and its note), the supersets
// and circuits as folding blocks of their members, the pills that make
// them, and drag handles that reorder the top-level items.

#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class ClientBuilderState;
class QLabel;
class QScrollArea;
class QVBoxLayout;
enum class BlockKind;

// What an entry card opens beyond its own cells (the page provides them).
struct ClientEntryActions {
    std::function<void(int uid)> showDetail;
    std::function<void(int uid, QPoint globalPos)> videoMenu;
};

class ClientBuilderEntriesStep : public QWidget {
    Q_OBJECT
public:
    ClientBuilderEntriesStep(ClientBuilderState& state, ClientEntryActions actions, QWidget* parent = nullptr);

    void refresh();
    QWidget* supersetPill() const { return m_superset; }
    QWidget* circuitPill() const { return m_circuit; }
    QWidget* list() const { return m_listHost; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // The sheets and dialogs the cards open (public for the page's tests).
    QCoro::Task<void> showPresetSheet(int uid, QString metric);
    QCoro::Task<void> showCreateGroupSheet(BlockKind kind);
    QCoro::Task<void> editGroupRepeat(QString groupId);
    QCoro::Task<void> showNoteDialog(int uid);
    QCoro::Task<void> pickAlternative(int uid);
    // A drop of the top-level item `from` before the item now at `to`.
    void dropBlock(int from, int to);

private:
    QWidget* buildEntryCard(int uid, int dragIndex, QWidget* parent);
    QWidget* buildGroupBlock(const QString& groupId, int position, QWidget* parent);
    void edit(const std::function<void()>& op);

    ClientBuilderState& m_state;
    ClientEntryActions m_actions;
    QWidget* m_pillRow = nullptr;
    QWidget* m_superset = nullptr;
    QWidget* m_circuit = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listHost = nullptr;
    QVBoxLayout* m_list = nullptr;
};
