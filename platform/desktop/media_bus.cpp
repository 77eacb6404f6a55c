// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/media_bus.h"

#include <sys/stat.h>

#include <QAbstractEventDispatcher>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "platform/desktop/hand_over.h"
#include "platform/desktop/media_bus_adaptors.h"
#include "platform/system/file_uri.h"
#include "platform/system/text.h"

namespace platform {

namespace {
// Publishes the player on the D-Bus session bus and carries traffic both ways. connectMediaBus
// settles the bus address, builds the bus object and attaches it, handing back null if that fails.
// Incoming calls reach adaptors that act through one shared MediaControls, and requests to open
// files all pass through openUris. Outgoing news comes from refresh, which compares a fresh state
// with the last one announced and signals the difference. The object paths go up before the names
// are claimed, and the destructor takes both down again.
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

QString busName() { return QStringLiteral("org.mpris.MediaPlayer2.") + QCoreApplication::applicationName(); }
}  // namespace

// All or nothing: each URI is turned into a path before the controls see any of them, so one bad
// entry refuses the whole list and opens nothing.
bool openUris(BusObject* object, const MediaControls& controls, const QStringList& uris) {
    // Returns false in every case, so callers can refuse in one statement. The error goes out only
    // while a D-Bus call is being handled; sendErrorReply then takes the place of the normal
    // reply.
    const auto refuse = [object](QDBusError::ErrorType type, const QString& why) {
        if (object && object->calledFromDBus()) object->sendErrorReply(type, why);
        return false;
    };
    std::vector<std::string> paths;
    for (const QString& uri : uris) {
        // Must outlive the view made from it on the next line, which points into these bytes.
        const QByteArray bytes = uri.toUtf8();
        const std::string_view text(bytes.constData(), bytes.size());
        std::optional<std::string> path = pathFromFileUri(text);
        if (!path) {
            const bool local = text.size() >= 5 && QByteArray(bytes.constData(), 5).toLower() == "file:";
            return refuse(local ? QDBusError::InvalidArgs : QDBusError::NotSupported,
                          local ? QStringLiteral("not a file of this machine: ") + uri
                                : QStringLiteral("only file: URIs are opened: ") + uri);
        }
        paths.push_back(std::move(*path));
    }
    if (paths.empty()) return refuse(QDBusError::InvalidArgs, QStringLiteral("no file named"));
    if (!controls.open) return refuse(QDBusError::NotSupported, QStringLiteral("this player opens no files"));
    const std::string why = controls.open(paths);
    if (!why.empty()) return refuse(QDBusError::InvalidArgs, QString::fromStdString(readableText(why)));
    return true;
}

// No actions are offered, so every name is refused with an error; a silent return would look like
// success to the caller.
void ApplicationInterface::ActivateAction(const QString& action, const QVariantList&, const QVariantMap&) {
    if (auto* object = qobject_cast<BusObject*>(parent()); object && object->calledFromDBus())
        object->sendErrorReply(QDBusError::NotSupported, QStringLiteral("no such action: ") + action);
}

QStringList MediaRoot::supportedMimeTypes() const {
    QStringList types;
    for (const std::string& type : controls_.mimeTypes) types << QString::fromStdString(type);
    return types;
}

QString MediaRoot::identity() const { return QString::fromStdString(controls_.identity); }
QString MediaRoot::desktopEntry() const { return QGuiApplication::desktopFileName(); }

QString MediaPlayer::playbackStatus() const { return playbackStatus(controls_.state()); }
QVariantMap MediaPlayer::metadata() const { return metadata(controls_.state()); }

QString MediaPlayer::playbackStatus(const MediaState& state) {
    return state.playing ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

QVariantMap MediaPlayer::metadata(const MediaState& state) {
    // The track id is the one entry given when nothing plays; NoTrack is the path MPRIS reserves
    // for that.
    if (!state.playing || state.path.empty())
        return {{QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack"))}};
    // Text fit for display, which may differ from the real file name; the title comes from it, but
    // a name that is not UTF-8 must build its URL from the raw bytes.
    const QString path = QString::fromStdString(readableText(state.path));
    // Readers parse this as a URI, which may hold no spaces and no raw
    // non-ASCII; a name that is not UTF-8 is escaped byte by byte, so the URI
    // still names the very file.
    const QString url = isUtf8(state.path)
                            ? QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                            : QStringLiteral("file://") +
                                  QString::fromLatin1(QByteArray::fromStdString(state.path).toPercentEncoding("/"));
    // MPRIS counts length in microseconds, so 215 seconds becomes 215000000. The title drops only
    // the last suffix: "a.b.mp3" shows as "a.b".
    return {
        {QStringLiteral("mpris:trackid"),
         QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/Track/current"))},
        {QStringLiteral("xesam:title"), QFileInfo(path).completeBaseName()},
        {QStringLiteral("xesam:url"), url},
        {QStringLiteral("mpris:length"), QVariant::fromValue<qlonglong>(state.lengthSeconds * 1'000'000)},
    };
}

namespace {

class DBusMediaBus : public MediaBus {
public:
    // The adaptors keep references, so they are given the member controls_; the parameter has been
    // moved from by then.
    explicit DBusMediaBus(MediaControls controls)
        : controls_(std::move(controls)),
          root_(&holder_, controls_),
          player_(&holder_, controls_),
          application_(&applicationHolder_, controls_) {}

    bool attach() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return false;
        // Comes before the name is claimed, so that whoever sees the name appear already finds the
        // object behind it.
        if (!bus.registerObject(QString::fromLatin1(kObjectPath), &holder_)) return false;
        // A second player beside the first takes a name of its own, so that
        // the desktop can tell them apart.
        name_ = busName();
        // This call does not queue for a taken name but fails at once, which leads to the name
        // with the process id, such as ".instance4242".
        if (!bus.registerService(name_)) {
            name_ = busName() + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
            if (!bus.registerService(name_)) {
                name_.clear();
                bus.unregisterObject(QString::fromLatin1(kObjectPath));
                return false;
            }
        }
        offerApplication(bus);
        // The baseline for the first refresh; without it the comparison would start from a default
        // MediaState and announce changes that never happened.
        last_ = controls_.state();
        // With holder_ as its context, the connection ends when holder_ is destroyed, so the
        // captured pointer is not used after that.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &holder_, [this] { refresh(); });
        return true;
    }

    ~DBusMediaBus() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!name_.isEmpty()) bus.unregisterService(name_);
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        // Set only once the application object was registered. Releasing the name also gives up a
        // place in the queue for it.
        if (!applicationPath_.isEmpty()) {
            bus.unregisterService(QGuiApplication::desktopFileName());
            bus.unregisterObject(applicationPath_);
        }
    }

    void refresh() override {
        const MediaState now = controls_.state();
        QVariantMap changed;
        if (now.playing != last_.playing) changed[QStringLiteral("PlaybackStatus")] = MediaPlayer::playbackStatus(now);
        // Metadata depends on playing as well as on path and length. Elapsed time is left out on
        // purpose: it would send a signal every second, and MPRIS readers ask for Position
        // themselves.
        if (now.playing != last_.playing || now.path != last_.path || now.lengthSeconds != last_.lengthSeconds)
            changed[QStringLiteral("Metadata")] = MediaPlayer::metadata(now);
        if (now.volume != last_.volume) changed[QStringLiteral("Volume")] = now.volume;
        last_ = now;
        if (changed.isEmpty()) return;
        // Sent by hand because Qt's adaptors do not emit PropertiesChanged themselves. Its
        // arguments are the interface, the changed values and the names of invalidated properties,
        // here none.
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
        QDBusConnection::sessionBus().send(signal);
    }

private:
    // The desktop entry's name, for launches to hand their files to. A
    // player that finds it taken waits in line, and takes it over when the
    // player before it ends.
    void offerApplication(QDBusConnection& bus) {
        const QString entry = QGuiApplication::desktopFileName();
        if (entry.isEmpty() || !controls_.open) return;
        const QString path = QString::fromStdString(applicationObjectPath(entry.toStdString()));
        // Failure here is not fatal: media controls work without this name, and applicationPath_
        // stays empty so the destructor leaves it alone.
        if (!bus.registerObject(path, &applicationHolder_)) return;
        applicationPath_ = path;
        // Goes through the bus interface since QDBusConnection's own registerService has no queue
        // option. The result is ignored, as owning the name and waiting for it are both fine.
        if (QDBusConnectionInterface* names = bus.interface())
            names->registerService(entry, QDBusConnectionInterface::QueueService,
                                   QDBusConnectionInterface::DontAllowReplacement);
    }

    // Declaration order matters: controls_ must exist before the adaptors that refer to it, and
    // the holders must outlive the adaptors, which are their children. Destroyed first, a holder
    // would delete members it did not allocate.
    MediaControls controls_;
    BusObject holder_;
    BusObject applicationHolder_;
    MediaRoot root_;
    MediaPlayer player_;
    ApplicationInterface application_;
    MediaState last_;
    QString name_;
    QString applicationPath_;
};

}  // namespace

void settleSessionBusAddress() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QByteArray socket = QFile::encodeName(runtime + QStringLiteral("/bus"));
    struct stat info {};
    // The path is escaped for a D-Bus address: "/" and "*" may stand as they are, while "~", which
    // Qt would leave alone, must be encoded. "/run/user/1000/bus" passes through unchanged.
    if (!runtime.isEmpty() && ::stat(socket.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.toPercentEncoding("/*", "~"));
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

std::unique_ptr<MediaBus> connectMediaBus(MediaControls controls) {
    // Has to precede the first use of sessionBus(), since Qt connects then and keeps that
    // connection.
    settleSessionBusAddress();
    auto bus = std::make_unique<DBusMediaBus>(std::move(controls));
    if (!bus->attach()) return nullptr;
    return bus;
}

}  // namespace platform
