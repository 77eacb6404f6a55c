// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The D-Bus interfaces of a media player and of a desktop application. Kept
// apart because moc reads it.

#include <algorithm>

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include "platform/desktop/media_bus.h"

namespace platform {

// The object the adaptors hang on. A call's reply is its context, which
// lives on the object rather than on its adaptors: an adaptor that refuses a
// call does so through it.
class BusObject : public QObject, public QDBusContext {
    Q_OBJECT
public:
    using QObject::QObject;
};

// Opens file: URIs through the controls; a refusal is the call's error.
// False when the call was refused.
bool openUris(BusObject* object, const MediaControls& controls, const QStringList& uris);

class MediaRoot : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    MediaRoot(QObject* parent, const MediaControls& controls) : QDBusAbstractAdaptor(parent), controls_(controls) {}

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const;

public Q_SLOTS:
    void Raise() { controls_.raise(); }
    void Quit() { controls_.quit(); }

private:
    const MediaControls& controls_;
};

class MediaPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ yes)
    Q_PROPERTY(bool CanGoPrevious READ yes)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ no)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)

public:
    MediaPlayer(QObject* parent, const MediaControls& controls) : QDBusAbstractAdaptor(parent), controls_(controls) {}

    QString playbackStatus() const;
    double rate() const { return 1.0; }
    QVariantMap metadata() const;
    double volume() const { return controls_.state().volume; }
    // The desktop's volume slider: the music's volume for this run. Values
    // out of range are brought into it, as the media bus asks.
    void setVolume(double volume) {
        if (controls_.setVolume && volume == volume) controls_.setVolume(std::clamp(volume, 0.0, 1.0));
    }
    qlonglong position() const { return controls_.state().elapsedSeconds * 1'000'000; }
    bool yes() const { return true; }
    bool no() const { return false; }

    static QString playbackStatus(const MediaState& state);
    static QVariantMap metadata(const MediaState& state);

public Q_SLOTS:
    void Play() { controls_.play(); }
    void Stop() { controls_.stop(); }
    void Next() { controls_.next(); }
    void Previous() { controls_.previous(); }
    void PlayPause() { controls_.state().playing ? controls_.stop() : controls_.play(); }
    // The player can neither pause nor seek.
    void Pause() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    // Appends the file, folder or list and plays it; another scheme, another
    // machine's file or nothing to play is the call's error.
    void OpenUri(const QString& uri) { openUris(qobject_cast<BusObject*>(parent()), controls_, {uri}); }

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    const MediaControls& controls_;
};

// The desktop's way to hand a running application files, and to bring it
// forward.
class ApplicationInterface : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    ApplicationInterface(QObject* parent, const MediaControls& controls)
        : QDBusAbstractAdaptor(parent), controls_(controls) {}

public Q_SLOTS:
    void Activate(const QVariantMap&) { controls_.raise(); }
    void Open(const QStringList& uris, const QVariantMap&) {
        openUris(qobject_cast<BusObject*>(parent()), controls_, uris);
    }
    void ActivateAction(const QString& action, const QVariantList&, const QVariantMap&);

private:
    const MediaControls& controls_;
};

}  // namespace platform
