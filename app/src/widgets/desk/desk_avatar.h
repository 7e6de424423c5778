#pragma once
// The desk's avatar of a member: a rounded square (corners 0.28 of its size)
// with the photo, or the white initial on a gradient of the accent colour
// when there is no photo or it cannot be loaded. A photo that is a backend
// path loads from the backend base URL.

#include <QString>
#include <QWidget>
#include <optional>

class DeskAvatar : public QWidget {
    Q_OBJECT
public:
    DeskAvatar(const QString& name, double size, const std::optional<QString>& photo, QWidget* parent = nullptr);

    bool hasPhoto() const { return m_hasPhoto; }
    QString initial() const { return m_initial; }

    // The initial square alone (also the photo's fallback).
    static QWidget* initialSquare(const QString& name, double size, QWidget* parent = nullptr);

private:
    QString m_initial;
    bool m_hasPhoto = false;
};
