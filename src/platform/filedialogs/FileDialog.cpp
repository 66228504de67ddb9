/*
 * Picks and runs a file dialog for a request. candidates turns the requested Chooser into an
 * ordered list: Scripted and BuiltIn are served directly, and the external choosers (portal,
 * zenity, kdialog) are tried in turn inside runBeside until one answers. If none can, the built-in
 * dialog takes over. A chosen path gets the default extension and, for saves, an overwrite
 * question unless the chooser already asked about that exact path. Declining the question reopens
 * the choosers in the chosen file's folder with its name proposed.
 */
#include "platform/filedialogs/FileDialog.h"

#include "platform/display/sdl/SdlDisplay.h"
#include "platform/filedialogs/BuiltInFileDialog.h"
#include "platform/filedialogs/ChooserAnswer.h"
#include "platform/filedialogs/CommandChooser.h"
#include "platform/filedialogs/FileDialogScript.h"
#include "platform/filedialogs/ModalTask.h"
#include "platform/filedialogs/PortalChooser.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

namespace lumetta::filedialogs {

namespace {

struct Names {
    Chooser chooser;
    const char* name;
};

// Maps each Chooser to the name used by chooserName and read from LUMETTA_FILE_DIALOG; Automatic's
// entry is skipped when reading the variable.
constexpr Names kNames[] = {
    {Chooser::Automatic, "automatic"}, {Chooser::Scripted, "scripted"},
    {Chooser::Portal, "portal"},       {Chooser::Zenity, "zenity"},
    {Chooser::Kdialog, "kdialog"},     {Chooser::BuiltIn, "builtin"},
};

// The owner as other programs name windows: its X window, when it has one.
unsigned long ownerX11Window(ui::Window* owner) {
    ui::Desktop* desktop = ui::Desktop::current();
    if (owner == nullptr || desktop == nullptr || !owner->exists()) {
        return 0;
    }
    // Only the SDL display can give an X window; any other backend yields 0.
    auto* sdl = dynamic_cast<display::SdlDisplay*>(&desktop->backend());
    return sdl != nullptr ? sdl->x11Window(owner->nativeWindow()) : 0;
}

std::string portalParent(unsigned long x11Window) {
    if (x11Window == 0) {
        return {};
    }
    char text[32];
    // Lowercase hex without a prefix: window 0x3a00007 gives "x11:3a00007". A zero window gives an
    // empty string instead.
    std::snprintf(text, sizeof text, "x11:%lx", x11Window);
    return text;
}

bool headless() {
    ui::Desktop* desktop = ui::Desktop::current();
    return desktop != nullptr && std::strcmp(desktop->backend().name(), "headless") == 0;
}

// What Automatic means here: scripted answers without a screen, the user's choice by name, or
// the desktop's choosers in order of preference.
std::vector<Chooser> candidates(Chooser chooser) {
    if (chooser != Chooser::Automatic) {
        return {chooser};
    }
    if (headless()) {
        return {Chooser::Scripted};
    }
    // A variable that is set but empty counts as unset. An unknown name is reported and falls
    // through to the desktop's order.
    if (const char* named = std::getenv("LUMETTA_FILE_DIALOG"); named != nullptr && *named) {
        for (const Names& n : kNames) {
            if (std::strcmp(n.name, named) == 0 && n.chooser != Chooser::Automatic) {
                return {n.chooser};
            }
        }
        std::cerr << "LUMETTA_FILE_DIALOG=" << named
                  << ": no such file dialog (portal, zenity, kdialog, builtin)\n";
    }
    // The portal is always first, and zenity and kdialog are added only when programInPath finds
    // them, so the list is never empty.
    std::vector<Chooser> out = {Chooser::Portal};
    if (programInPath("zenity")) {
        out.push_back(Chooser::Zenity);
    }
    if (programInPath("kdialog")) {
        out.push_back(Chooser::Kdialog);
    }
    return out;
}

ChooserAnswer runExternal(Chooser chooser, const FileDialogRequest& request,
                          unsigned long x11Window) {
    switch (chooser) {
    case Chooser::Portal:
        return runPortalChooser(request, portalParent(x11Window));
    case Chooser::Zenity: {
        // Passes true to runCommandChooser when the request wants confirmation or zenity's version
        // is 4 or later.
        int version = zenityVersion();
        return runCommandChooser(zenityArguments(request, version),
                                 request.confirmOverwrite || version >= 4);
    }
    case Chooser::Kdialog:
        // Its save dialog asks before replacing a file.
        return runCommandChooser(kdialogArguments(request, x11Window), true);
    default:
        return ChooserAnswer::unavailable("not a chooser of its own");
    }
}

// The first of the external choosers that can answer, run beside the user-interface thread.
ChooserAnswer askExternal(const std::vector<Chooser>& order, const FileDialogRequest& request,
                          ui::Window* owner) {
    unsigned long x11Window = ownerX11Window(owner);
    ChooserAnswer answer;
    // The lambda fills answer, which is read after runBeside returns; request and x11Window are
    // captured by reference from this call.
    runBeside(owner, [&] {
        for (Chooser c : order) {
            answer = runExternal(c, request, x11Window);
            // Stops at the first chooser that gives a path or a cancel; otherwise logs the problem
            // and tries the next. If all fail, the last Unavailable answer is returned.
            if (answer.status != ChooserAnswer::Status::Unavailable) {
                return;
            }
            std::cerr << "file dialog: " << chooserName(c) << ": " << answer.problem << "\n";
        }
    });
    return answer;
}

std::optional<std::filesystem::path> scripted(const FileDialogRequest& request) {
    std::optional<std::filesystem::path> answer = FileDialogScript::answer(request);
    // No scripted answer is treated as a cancel.
    if (!answer) {
        return std::nullopt;
    }
    return withDefaultExtension(*answer, request.defaultExtension);
}

} // namespace

const char* chooserName(Chooser chooser) {
    for (const Names& n : kNames) {
        if (n.chooser == chooser) {
            return n.name;
        }
    }
    // "?" for a value that has no entry in kNames.
    return "?";
}

std::optional<std::filesystem::path> runFileDialog(const FileDialogRequest& request,
                                                   ui::Window* owner, Chooser chooser) {
    // Never empty: each branch of candidates returns at least one chooser.
    std::vector<Chooser> order = candidates(chooser);
    if (order.front() == Chooser::Scripted) {
        return scripted(request);
    }
    if (order.front() == Chooser::BuiltIn) {
        BuiltInFileDialog dialog(request);
        return dialog.run(owner);
    }
    // A copy, so a declined overwrite can reopen the chooser with a new folder and name without
    // touching the caller's request.
    FileDialogRequest again = request;
    while (true) {
        ChooserAnswer answer = askExternal(order, again, owner);
        // No external chooser could answer, so the built-in dialog runs with the current request,
        // including any folder and name set after a declined overwrite.
        if (answer.status == ChooserAnswer::Status::Unavailable) {
            BuiltInFileDialog dialog(again);
            return dialog.run(owner);
        }
        if (answer.status == ChooserAnswer::Status::Cancelled) {
            return std::nullopt;
        }
        // With default extension "Prf", a returned "/tmp/a" becomes "/tmp/a.Prf". That differs
        // from answer.path, so a question the chooser asked no longer counts.
        std::filesystem::path path = withDefaultExtension(answer.path, request.defaultExtension);
        bool save = request.kind == FileDialogRequest::Kind::Save;
        std::error_code ec;
        // The chooser asked about the name it returned; with the extension added it may now
        // name another file that exists.
        bool confirmed = answer.overwriteAsked && path == answer.path;
        // Returned without asking when opening, when confirmation is not wanted, when already
        // confirmed, or when the file does not exist (including when the check fails).
        if (!save || !request.confirmOverwrite || confirmed || !std::filesystem::exists(path, ec)) {
            return path;
        }
        if (askYesNo(owner,
                     path.filename().string() + " already exists.\nDo you want to replace it?",
                     dialogTitle(request))) {
            return path;
        }
        // As Windows' dialog does: back to choosing, where the user left off.
        again.folder = path.parent_path();
        again.proposedName = path.filename().string();
    }
}

} // namespace lumetta::filedialogs
