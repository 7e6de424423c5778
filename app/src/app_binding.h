#pragma once
// The application object and its process-wide binding.
//
// - `Application`: the QApplication the host program creates. Its event
//   dispatch catches an error that escapes an event handler (building,
//   laying out or painting a view) and hands it to crash reporting instead
//   of ending the program. Making it installs the kit's accessibility
//   factory (widgets/kit_accessible.h) before any widget is read.
// - `AppBinding`: created at most once per process; owns the Control-click
//   translator, installed as an application-wide event filter.
// - `MacCtrlClickTranslator`: a primary-button mouse press made while Control
//   is held on the keyboard arrives as a secondary-button press, and the
//   pointer's moves report the secondary button until it is released — so a
//   Control-click opens context menus exactly like a right-click.

#include <QApplication>
#include <QObject>
#include <QSet>
#include <functional>

class QMouseEvent;

namespace movara {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

class MacCtrlClickTranslator : public QObject {
public:
    explicit MacCtrlClickTranslator(QObject* parent = nullptr);

    // What "Control held on the hardware keyboard at that moment" reads (tests
    // replace it; by default the platform is asked).
    using ModifierQuery = std::function<Qt::KeyboardModifiers()>;
    void setModifierQuery(ModifierQuery query) { m_query = std::move(query); }

    // The pointers whose current press began as a Control-click.
    const QSet<qint64>& translatedPointers() const { return m_pointers; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    // A mouse-device press of exactly the primary button with Control held.
    bool _isCtrlClick(const QMouseEvent& event) const;

private:
    bool resend(QObject* target, const QMouseEvent& event, Qt::MouseButton button, Qt::MouseButtons buttons);

    ModifierQuery m_query;
    QSet<qint64> m_pointers;
    bool m_resending = false;
};

class AppBinding : public QObject {
public:
    // The binding, created (with its translator, installed on the running
    // application) on the first call.
    static AppBinding& ensureInitialized();
    static bool _bindingIsUp();

    MacCtrlClickTranslator& translator() { return *m_translator; }

private:
    AppBinding();
    MacCtrlClickTranslator* m_translator;
};

}  // namespace movara
