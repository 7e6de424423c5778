#pragma once
// The four interface sounds. Fire-and-forget: each call starts a play and
// returns; failures are logged as "[AppSounds] <name>: <error>" and never
// reach the caller. One player per sound name for the whole process, so a
// sound restarts rather than overlapping itself. UI thread only.

#include <QString>
#include <memory>

// One audio player (the seam tests replace). Failures are thrown.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // The audio context: mixes with other audio, no ducking, no focus request.
    virtual void applyAudioContext() {}
    virtual void stop() = 0;
    // Plays the asset ("sounds/<name>.wav") at volume 0..1.
    virtual void play(const QString& asset, double volume) = 0;
};

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual std::unique_ptr<SoundPlayer> createPlayer(const QString& playerId) = 0;
};

class AppSounds {
public:
    static void conferma();  // volume 1.0
    static void tick();      // volume 0.9
    static void via();       // volume 1.0
    static void errore();    // volume 0.8, at most once per 1.5 s

    // Plays a sound by name (the operations above use it).
    static void play(const QString& name, double volume = 1.0);

    // Installs a backend (nullptr: the Qt Multimedia one); forgets every
    // player and the last error sound time. The caller keeps ownership.
    static void setBackend(SoundBackend* backend);
    // The player id of a name: "mv_sound_" + name.
    static QString playerId(const QString& name);
    // The resource an asset name is compiled into.
    static QString resourcePath(const QString& asset);
};
