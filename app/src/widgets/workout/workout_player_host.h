#pragma once
// What the cards of the workout player ask of the page that holds them.

#include "models/workout_session.h"

class WorkoutSessionController;

class WorkoutPlayerHost {
public:
    virtual ~WorkoutPlayerHost() = default;
    virtual WorkoutSessionController& controller() = 0;
    // Applies a change of the session (redraws what it touched).
    virtual void act(const workout::Outcome& outcome) = 0;
    // An input gained focus: the video panel makes room.
    virtual void collapseVideoForTyping() = 0;
    virtual void openSwap(int exerciseIndex) = 0;
    virtual void openNote(int exerciseIndex) = 0;
    virtual void openActions(int exerciseIndex) = 0;
    // Before a set is ticked: true when something it needs is missing (the
    // host asked for it, the set stays open).
    virtual bool holdForMissing(int exerciseIndex, int setIndex) = 0;
};
