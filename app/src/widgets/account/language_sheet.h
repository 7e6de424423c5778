#pragma once
// The language sheet: Italian or English. The choice is applied and stored
// by the translation (AppLang::set, "app_language"); which roles actually
// see English is the translation's rule, so the choice is stored and marked
// for every role.

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace core {
class Prefs;
}

// Opens the sheet; ends when it closes.
QCoro::Task<void> showLanguageSheet(QWidget* context, core::Prefs& prefs);

class LanguageSheet : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSheet(core::Prefs& prefs, QWidget* parent = nullptr);
    // What a tap on a row does: applies the code, then closes the sheet.
    void choose(const QString& code);

private:
    void rebuild();

    core::Prefs& m_prefs;
    QWidget* m_rows = nullptr;
};
