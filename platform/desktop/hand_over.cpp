// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/hand_over.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace platform {

namespace {

struct Unref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
    void operator()(DBusConnection* c) const {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
using Message = std::unique_ptr<DBusMessage, Unref>;
using Connection = std::unique_ptr<DBusConnection, Unref>;

// What the desktop passes on so that the receiving window may take the
// focus: the launch's startup notification on X11, its activation token on
// Wayland.
bool appendPlatformData(DBusMessageIter* args) {
    DBusMessageIter dict;
    if (!dbus_message_iter_open_container(args, DBUS_TYPE_ARRAY, "{sv}", &dict)) return false;
    for (const auto& [key, variable] : {std::pair{"desktop-startup-id", "DESKTOP_STARTUP_ID"},
                                        std::pair{"activation-token", "XDG_ACTIVATION_TOKEN"}}) {
        const char* value = std::getenv(variable);
        if (!value || !*value || !dbus_validate_utf8(value, nullptr)) continue;
        DBusMessageIter entry, variant;
        if (!dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) ||
            !dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) ||
            !dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant) ||
            !dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value) ||
            !dbus_message_iter_close_container(&entry, &variant) || !dbus_message_iter_close_container(&dict, &entry))
            return false;
    }
    return dbus_message_iter_close_container(args, &dict);
}

struct Answer {
    HandOver verdict;
    std::string why;
};

Answer ask(const std::string& name, const std::string& path, const std::vector<std::string>& uris, int waitMs) {
    DBusError error;
    dbus_error_init(&error);
    // A private connection: nothing else in the process shares it, and it
    // is closed when done.
    Connection bus(dbus_bus_get_private(DBUS_BUS_SESSION, &error));
    if (!bus) {
        dbus_error_free(&error);
        return {HandOver::NoPlayer, {}};
    }
    dbus_connection_set_exit_on_disconnect(bus.get(), false);
    Message call(dbus_message_new_method_call(name.c_str(), path.c_str(), "org.freedesktop.Application", "Open"));
    if (!call) return {HandOver::NoAnswer, {}};
    // Never start a player through the bus: with none running, the launch
    // starts its own.
    dbus_message_set_auto_start(call.get(), false);
    DBusMessageIter args, list;
    dbus_message_iter_init_append(call.get(), &args);
    if (!dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &list)) return {HandOver::NoAnswer, {}};
    for (const std::string& uri : uris) {
        const char* text = uri.c_str();
        if (!dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &text)) return {HandOver::NoAnswer, {}};
    }
    if (!dbus_message_iter_close_container(&args, &list) || !appendPlatformData(&args)) return {HandOver::NoAnswer, {}};
    Message reply(dbus_connection_send_with_reply_and_block(bus.get(), call.get(), waitMs, &error));
    if (reply) return {HandOver::Handed, {}};
    Answer answer{HandOver::NoAnswer, {}};
    if (dbus_error_has_name(&error, DBUS_ERROR_SERVICE_UNKNOWN) ||
        dbus_error_has_name(&error, DBUS_ERROR_NAME_HAS_NO_OWNER)) {
        answer.verdict = HandOver::NoPlayer;
    } else if (dbus_error_has_name(&error, DBUS_ERROR_INVALID_ARGS) ||
               dbus_error_has_name(&error, DBUS_ERROR_NOT_SUPPORTED)) {
        // What the player itself answers when it can open none of them.
        answer = {HandOver::Refused, error.message ? error.message : ""};
    }
    dbus_error_free(&error);
    return answer;
}

}  // namespace

std::string applicationObjectPath(const std::string& desktopEntry) {
    std::string path = "/" + desktopEntry;
    for (char& c : path) {
        if (c == '.')
            c = '/';
        else if (c == '-')
            c = '_';
    }
    return path;
}

HandOver handOver(const std::string& desktopEntry, const std::vector<std::string>& uris, std::chrono::milliseconds wait,
                  std::string* why) {
    // Connecting may hang too, on a bus that is stopped: the whole exchange
    // runs beside, and is given up on at the deadline.
    std::packaged_task<Answer()> task([name = desktopEntry, path = applicationObjectPath(desktopEntry), uris,
                                       waitMs = int(wait.count())] { return ask(name, path, uris, waitMs); });
    std::future<Answer> answer = task.get_future();
    std::thread(std::move(task)).detach();
    if (answer.wait_for(wait + std::chrono::milliseconds(100)) != std::future_status::ready) return HandOver::NoAnswer;
    Answer got = answer.get();
    if (why) *why = std::move(got.why);
    return got.verdict;
}

}  // namespace platform
