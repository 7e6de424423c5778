#pragma once
// Every step of the kit's animations (ClockTween, AppLoop, AppTween and
// AppAnim::run), with the object that stepped: what keeps the pixels of a
// part of a page between frames (an entrance's picture) drops them when
// something inside that part moved.

#include <QObject>

class AnimSteps : public QObject {
    Q_OBJECT
public:
    static AnimSteps& instance();

Q_SIGNALS:
    void stepped(QObject* animation);
};
