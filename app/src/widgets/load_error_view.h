#pragma once
// What a view shows when its data could not be read: an optional icon and
// heading, the message ("Impossibile caricare …", or the error's own text)
// and "Riprova", centred in the space it is given; or, as a row (`inRow`),
// the icon, the message and "Riprova" side by side, for a banner above
// content that stays or a part of a sheet. The button emits
// `retryRequested`; the view does nothing else by itself. Its colours follow
// the light and the dark look (set again on every look change). Given the
// failure itself (`setFailure`, or the constructor taking it), the view words
// a time-out or a server out of reach as such ("Il server non ha risposto in
// tempo. Riprova.") and any other failure with the page's own sentence.

#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

#include "icons/app_glyph.h"

class AppActionButton;
class QLabel;

struct LoadErrorViewOptions {
    std::optional<AppGlyph> icon;  // above the texts
    bool dangerIcon = false;       // the icon in the danger colour (else the tertiary text colour)
    QString heading;               // a bold line above the message ("" none)
    bool dangerMessage = false;    // the message in the danger colour
    QString messageName;           // object names of the message and of the button
    QString retryName;
    std::optional<AppGlyph> retryIcon;  // beside "Riprova"
    bool retryShown = true;        // false: a message only (nothing to try again)
    bool inRow = false;            // a row (small icon, message, "Riprova" at its end), no margins of its own
};

class LoadErrorView : public QWidget {
    Q_OBJECT
public:
    using Options = LoadErrorViewOptions;

    explicit LoadErrorView(const QString& message, Options options = {}, QWidget* parent = nullptr);
    // The message of a failed load: loadFailureText(error, fallback).
    LoadErrorView(std::exception_ptr error, const QString& fallback, Options options = {}, QWidget* parent = nullptr);

    QString message() const;
    void setMessage(const QString& message);
    // The failure of a load again: a time-out or a server out of reach in
    // those words, anything else (or none) the fallback.
    void setFailure(std::exception_ptr error, const QString& fallback);
    QString heading() const;
    QLabel* messageLabel() const { return m_message; }
    // None when the view was built without it.
    AppActionButton* retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    void buildRow(const QString& message);
    void applyLook();

    Options m_options;
    QWidget* m_icon = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_message = nullptr;
    AppActionButton* m_retry = nullptr;
};
