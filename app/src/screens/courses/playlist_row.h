#pragma once
// One music link of the course form: a playlist link (title and address
// fields, the service label that switches between Spotify and YouTube, a
// remove button) or an uploaded audio file (its name, the "MP3" badge and a
// remove button). Every edit hands a changed copy of the link to the form;
// the row's fields are filled once, from the link it was made with.

#include <QJsonObject>
#include <QWidget>
#include <functional>

class QLineEdit;
class CoursePill;

class PlaylistRow : public QWidget {
    Q_OBJECT
public:
    PlaylistRow(QJsonObject link, std::function<void(const QJsonObject&)> onChange, std::function<void()> onRemove,
                QWidget* parent = nullptr);

    const QJsonObject& link() const { return m_link; }
    bool isAudio() const;
    QLineEdit* titleField() const { return m_title; }
    QLineEdit* urlField() const { return m_url; }
    CoursePill* serviceLabel() const { return m_service; }
    QString shownName() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void change(const QString& key, const QString& value);

    QJsonObject m_link;
    std::function<void(const QJsonObject&)> m_onChange;
    std::function<void()> m_onRemove;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_url = nullptr;
    CoursePill* m_service = nullptr;
};
