#pragma once
// A narrow pill of the builder's exercise card: the value above its label.
// With presets a tap opens them in a menu (plus "Personalizza"); without, a
// tap edits the value in place. Enter or leaving the field commits the text
// as typed; the card decides what it means.

#include "widgets/focus_mark.h"

#include <QString>
#include <QStringList>
#include <functional>

#include <qcoro/qcorotask.h>

class QLineEdit;

class BuilderMetricPill : public FocusPressable {
    Q_OBJECT
public:
    using Commit = std::function<void(const QString& text)>;
    BuilderMetricPill(const QString& value, const QString& label, Commit onCommit, QStringList presets = {},
                      QWidget* parent = nullptr);

    QString value() const { return m_value; }
    QString label() const { return m_label; }
    bool isEditing() const { return m_editing; }
    QLineEdit* editor() const { return m_editor; }
    // Starts editing: the value without anything but digits and "-", all selected.
    void startEditing();
    // Commits the editor's text and stops editing.
    void commit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> openPresets();
    void onTap();

    QString m_value;
    QString m_label;
    Commit m_onCommit;
    QStringList m_presets;
    bool m_editing = false;
    QLineEdit* m_editor = nullptr;
};
