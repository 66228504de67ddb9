// The desktop portal's file chooser, against a stand-in portal on a private session bus: what
// the request carries, and each way the answer can come (or not).
#include "platform/filedialogs/PortalChooser.h"
#include "e2e/display/ChildProcess.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

namespace lumetta::filedialogs {
namespace {

// A session bus of the tests' own, for the life of the test program: the code under test finds
// it by DBUS_SESSION_BUS_ADDRESS, and GIO keeps its first session connection for good.
const std::string& privateBus() {
    // The statics keep one daemon for the whole program. If it fails to start, or prints no
    // address within 10 s, the address stays empty. A later call then tries again, and SetUp fails
    // every test meanwhile.
    static std::unique_ptr<test::ChildProcess> daemon;
    static std::string address;
    if (daemon == nullptr) {
        std::string error;
        daemon = test::ChildProcess::start(
            {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"}, {}, error);
        if (daemon != nullptr) {
            address = daemon->readLine(std::chrono::seconds(10)).value_or("");
        }
        // The variable must be set before any session connection is made in this process, because
        // the code under test finds the bus through it.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    return address;
}

// What the stand-in does with a request.
struct Script {
    bool offerChooser = true; // export the file chooser interface
    bool vanish = false;      // leave the bus instead of answering
    guint32 response = 0;
    std::vector<std::string> uris;
};

// Holds what the latest call carried. options is the options dictionary in GVariant text form, so
// it can be compared with portalOptionsText.
struct Seen {
    std::string method;
    std::string parent;
    std::string title;
    std::string options;
    std::string handleToken;
};

// Only the two methods and the version property are declared. Registration uses interfaces[0],
// this interface.
const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

// A portal on its own connection and thread, owning the portal's name while it lives.
class FakePortal {
public:
    // The thread uses the local promise only until it sets it, and the constructor does not return
    // before get() has seen that value. ok_ is therefore settled once construction ends.
    explicit FakePortal(Script script) : script_(std::move(script)) {
        std::promise<bool> ready;
        auto started = ready.get_future();
        thread_ = std::thread([this, &ready] { run(ready); });
        ok_ = started.get();
    }
    ~FakePortal() {
        // The quit reaches a running loop because readiness is only reported from inside it.
        g_main_loop_quit(loop_);
        thread_.join();
        if (node_ != nullptr) {
            g_dbus_node_info_unref(node_);
        }
    }
    bool ok() const { return ok_; }
    Seen seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    // A context of its own, pushed as the thread default, makes the connection's calls and idle
    // sources dispatch on this thread rather than the test's.
    void run(std::promise<bool>& ready) {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        loop_ = g_main_loop_new(context, FALSE);
        GError* error = nullptr;
        // A fresh connection, not GIO's shared session one, so the portal gets a unique name of
        // its own and can be dropped independently.
        connection_ = g_dbus_connection_new_for_address_sync(
            privateBus().c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        // Short-circuiting means the object is registered only when connected, and the name is
        // taken only after the object is in place. A call can therefore never reach the name
        // before the object exists.
        bool ok = connection_ != nullptr && exportChooser() && own();
        if (error != nullptr) {
            g_error_free(error);
        }
        if (ok) {
            // Ready only once the loop runs: a quit asked before the loop starts would be lost,
            // and the loop would then run for ever.
            GSource* running = g_idle_source_new();
            g_source_set_callback(
                running,
                [](gpointer data) -> gboolean {
                    static_cast<std::promise<bool>*>(data)->set_value(true);
                    return G_SOURCE_REMOVE;
                },
                &ready, nullptr);
            g_source_attach(running, context);
            g_source_unref(running);
            g_main_loop_run(loop_);
        } else {
            ready.set_value(false);
        }
        if (connection_ != nullptr) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    bool exportChooser() {
        // Without the chooser the name is still owned but no object answers calls. That is the "no
        // file chooser" case, and setup still counts as success.
        if (!script_.offerChooser) {
            return true;
        }
        node_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {
            &FakePortal::onCall, &FakePortal::onGet, nullptr, {}};
        // The portal's object path. The FakePortal pointer is handed over as user data and read
        // back in onCall.
        guint id = g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop",
                                                     node_->interfaces[0], &vtable, this, nullptr,
                                                     nullptr);
        return id != 0;
    }

    // The portal of an earlier test may still be leaving the bus: asked again for a while.
    bool own() {
        // Flag 4 is the bus's do-not-queue flag, and reply 1 means primary owner. Any other reply,
        // such as the name being held by a portal still leaving, is retried every 30 ms, up to 100
        // times.
        for (int attempt = 0; attempt < 100; ++attempt) {
            GVariant* reply = g_dbus_connection_call_sync(
                connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (reply == nullptr) {
                return false;
            }
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            g_variant_unref(reply);
            if (result == 1) { // the primary owner
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }

    static GVariant* onGet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GError**, gpointer) {
        // Every property read gets 3, since version is the only property declared.
        return g_variant_new_uint32(3);
    }

    static void onCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                       const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                       gpointer data) {
        auto* self = static_cast<FakePortal*>(data);
        const gchar* parent = nullptr;
        const gchar* title = nullptr;
        GVariant* options = nullptr;
        // The strings are borrowed from parameters, while options is a new reference released
        // below. handle_token stays "" when it is absent.
        g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
        const gchar* token = "";
        g_variant_lookup(options, "handle_token", "&s", &token);
        // The request path follows the portal rule: the sender's unique name without its leading
        // colon, with dots turned to underscores. For example ":1.42" with token "t7" gives
        // .../request/1_42/t7.
        std::string unique = sender + 1;
        for (char& c : unique) {
            c = c == '.' ? '_' : c;
        }
        std::string path = "/org/freedesktop/portal/desktop/request/" + unique + "/" + token;
        {
            // Stored under the mutex because seen() reads it from the test thread.
            std::lock_guard lock(self->mutex_);
            gchar* printed = g_variant_print(options, FALSE);
            self->seen_ = {method, parent, title, printed, token};
            g_free(printed);
        }
        g_variant_unref(options);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
        // Kept for answer(), which runs later on this same thread.
        self->sender_ = sender;
        self->path_ = path;
        // Answered a moment later from the portal's own loop, as a real portal does.
        GSource* later = g_idle_source_new();
        g_source_set_callback(later, &FakePortal::answer, self, nullptr);
        // The thread default here is the portal's own context, since onCall runs on the portal
        // thread.
        g_source_attach(later, g_main_context_get_thread_default());
        g_source_unref(later);
    }

    static gboolean answer(gpointer data) {
        auto* self = static_cast<FakePortal*>(data);
        // Releasing the name instead of replying, so the caller sees the portal go away without a
        // Response.
        if (self->script_.vanish) {
            g_dbus_connection_call_sync(self->connection_, "org.freedesktop.DBus",
                                        "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                        "ReleaseName",
                                        g_variant_new("(s)", "org.freedesktop.portal.Desktop"),
                                        nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            return G_SOURCE_REMOVE;
        }
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
        // With no files the "uris" key is left out altogether, which is the "chosen without a
        // file" case.
        if (!self->script_.uris.empty()) {
            std::vector<const gchar*> uris;
            for (const std::string& u : self->script_.uris) {
                uris.push_back(u.c_str());
            }
            g_variant_builder_add(&results, "{sv}", "uris",
                                  g_variant_new_strv(uris.data(), gssize(uris.size())));
        }
        // The signal is sent to the caller alone, on the request path, with the scripted code and
        // results.
        g_dbus_connection_emit_signal(
            self->connection_, self->sender_.c_str(), self->path_.c_str(),
            "org.freedesktop.portal.Request", "Response",
            g_variant_new("(u@a{sv})", self->script_.response, g_variant_builder_end(&results)),
            nullptr);
        return G_SOURCE_REMOVE;
    }

    // sender_ and path_ are touched only on the portal thread, while seen_ is shared with the test
    // thread under mutex_.
    Script script_;
    std::thread thread_;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    std::string sender_;
    std::string path_;
    bool ok_ = false;
    std::mutex mutex_;
    Seen seen_;
};

FileDialogRequest exportRequest() {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = "Export";
    r.folder = "/home/u/Desktop";
    r.proposedName = "Profile 1";
    r.defaultExtension = ".Prf";
    r.filters = {{"Profile File(*.Prf)", {"*.Prf"}}};
    return r;
}

class PortalChooserTest : public ::testing::Test {
protected:
    // The first test starts the bus, and every test fails at once if dbus-daemon could not be
    // started.
    void SetUp() override { ASSERT_FALSE(privateBus().empty()) << "dbus-daemon did not start"; }
};

TEST_F(PortalChooserTest, SaveSendsTheRequestAndReadsTheChosenFile) {
    // The URI is percent-encoded, and the path comes back decoded: "%20" becomes a space.
    FakePortal portal({true, false, 0, {"file:///home/u/Desktop/My%20Desk.Prf"}});
    ASSERT_TRUE(portal.ok());
    // The parent window handle is expected to reach the portal unchanged.
    ChooserAnswer a = runPortalChooser(exportRequest(), "x11:3a00004");
    EXPECT_EQ(a.status, ChooserAnswer::Status::Chosen) << a.problem;
    EXPECT_EQ(a.path, "/home/u/Desktop/My Desk.Prf");
    EXPECT_TRUE(a.overwriteAsked);
    Seen seen = portal.seen();
    EXPECT_EQ(seen.method, "SaveFile");
    EXPECT_EQ(seen.parent, "x11:3a00004");
    EXPECT_EQ(seen.title, "Export");
    // The options must equal portalOptionsText built with the same handle token, which the request
    // makes up itself.
    EXPECT_EQ(seen.options, portalOptionsText(exportRequest(), seen.handleToken));
    // The filter pattern arrives in case-insensitive glob form, and the folder as a byte string.
    for (const char* part : {"'current_name': <'Profile 1'>", "'modal': <true>",
                             "('Profile File(*.Prf)', [(uint32 0, '*.[Pp][Rr][Ff]')])",
                             "'current_folder': <b'/home/u/Desktop'>"}) {
        EXPECT_NE(seen.options.find(part), std::string::npos) << part << " in " << seen.options;
    }
}

TEST_F(PortalChooserTest, OpenOffersNoWildcardName) {
    FakePortal portal({true, false, 0, {"file:///tmp/a.Prf"}});
    ASSERT_TRUE(portal.ok());
    FileDialogRequest open = exportRequest();
    open.kind = FileDialogRequest::Kind::Open;
    open.proposedName = "*.Prf";
    ChooserAnswer a = runPortalChooser(open, "");
    EXPECT_EQ(a.status, ChooserAnswer::Status::Chosen) << a.problem;
    EXPECT_EQ(a.path, "/tmp/a.Prf");
    EXPECT_FALSE(a.overwriteAsked);
    Seen seen = portal.seen();
    EXPECT_EQ(seen.method, "OpenFile");
    // The wildcard proposed name of an Open is not sent as current_name.
    EXPECT_EQ(seen.options.find("current_name"), std::string::npos) << seen.options;
}

TEST_F(PortalChooserTest, EveryOtherOutcome) {
    using S = ChooserAnswer::Status;
    struct Row {
        const char* what;
        std::optional<Script> script; // none: no portal at all
        S expected;
    } rows[] = {
        // {offer the chooser, leave instead of answering, response, chosen files}
        {"cancelled", Script{true, false, 1, {}}, S::Cancelled},
        {"ended otherwise", Script{true, false, 2, {}}, S::Unavailable},
        {"chosen without a file", Script{true, false, 0, {}}, S::Unavailable},
        {"not a file", Script{true, false, 0, {"https://example.org/x"}}, S::Unavailable},
        {"no file chooser", Script{false, false, 0, {}}, S::Unavailable},
        {"gone before answering", Script{true, true, 0, {}}, S::Unavailable},
        {"no portal", std::nullopt, S::Unavailable},
    };
    for (const Row& r : rows) {
        // Declared inside the loop, so each row's portal is destroyed before the next row's portal
        // asks for the name. own() retries in case the release is slow.
        std::unique_ptr<FakePortal> portal;
        if (r.script) {
            portal = std::make_unique<FakePortal>(*r.script);
            ASSERT_TRUE(portal->ok()) << r.what;
        }
        ChooserAnswer a = runPortalChooser(exportRequest(), "");
        EXPECT_EQ(a.status, r.expected) << r.what;
        if (r.expected == S::Unavailable) {
            EXPECT_FALSE(a.problem.empty()) << r.what;
        }
    }
}

} // namespace
} // namespace lumetta::filedialogs
