#pragma once
// A round avatar holding the first letter of a name (upper case; "?" for
// an empty name), for client rows and lists without pictures.

#include <QColor>
#include <QString>
#include <QWidget>

QString nameInitial(const QString& name);

class InitialAvatar : public QWidget {
    Q_OBJECT
public:
    InitialAvatar(const QString& name, double size, QColor fill, QColor ink, QWidget* parent = nullptr);
    QString initial() const { return m_initial; }
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_initial;
    double m_size;
    QColor m_fill;
    QColor m_ink;
};
