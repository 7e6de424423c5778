#pragma once
// Chips for picking one or more of the gym's active trainers (the offer and
// personal-training pack forms place it). The view only reports taps: a tap
// on a chip calls onToggle with that trainer's id; the caller owns the set
// and hands it back with setSelection.

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

class TrainerChip;

class TrainerMultiSelect : public QWidget {
    Q_OBJECT
public:
    static inline const QString kEmptyText =
        QStringLiteral("Nessun trainer attivo. Approva almeno un trainer prima di creare un'offerta PT.");

    // trainers: {"id", "username", "profile_picture"} maps, in display order.
    TrainerMultiSelect(QList<QJsonObject> trainers, QSet<QString> selectedIds, std::function<void(const QString&)> onToggle,
                       QWidget* parent = nullptr);

    void setSelection(QSet<QString> selectedIds);
    QList<TrainerChip*> chips() const { return m_chips; }

private:
    QList<QJsonObject> m_trainers;
    std::function<void(const QString&)> m_onToggle;
    QList<TrainerChip*> m_chips;
};

// One trainer: a round avatar (the initial in violet while there is no
// picture), the name in bold and, when chosen, a tick; colours animate over 160 ms.
// A screen reader reads it as a push button named by the trainer ("demo.trainer,
// scelto" when chosen) whose press is a tap.
class TrainerChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimMs = 160;
    TrainerChip(const QString& id, const QString& name, const QString& picture, bool selected, std::function<void()> onTap,
                QWidget* parent = nullptr);
    QString trainerId() const { return m_id; }
    QString name() const { return m_name; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The colour mix now: 0 plain, 1 chosen.
    double mix() const { return m_mix; }
    // What a tap does (a screen reader's press).
    Q_INVOKABLE void activate();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void applyMix();
    QString accessibleText() const;
    QString m_id;
    QString m_name;
    bool m_selected;
    double m_mix;
    std::function<void()> m_onTap;
    class QLabel* m_label;
    QWidget* m_tick;
};
