#pragma once
// The keyboard focus across a view that builds its content again (a page
// that makes its chips, tabs and cards anew after a choice): the control
// that had the focus is found again in the new content by the key it was
// given, and takes the focus back, with its focus ring when the keyboard had
// brought it there.
//
//   focus_keep::setKey(chip, "crmChip:" + key);   // where the control is made
//   void Page::rebuild() {
//       focus_keep::Rebuild keep(this);           // notes the focus now ...
//       ...                                       // ... and gives it back after
//   }
// The focus goes back once the new controls show (after the call), unless a
// modal layer (a dialog the choice opened) has taken the keyboard meanwhile.

#include <QPointer>
#include <QString>

class QWidget;

namespace focus_keep {

// The key that names a control across rebuilds (empty: none).
void setKey(QWidget* control, const QString& key);
QString keyOf(const QWidget* control);

// The control inside `view` with that key, shown and enabled (none: nullptr).
QWidget* findKey(QWidget* view, const QString& key);

class Rebuild {
public:
    explicit Rebuild(QWidget* view);
    ~Rebuild();
    Rebuild(const Rebuild&) = delete;
    Rebuild& operator=(const Rebuild&) = delete;

private:
    QPointer<QWidget> m_view;
    QString m_key;
    bool m_ring = false;
};

}  // namespace focus_keep
