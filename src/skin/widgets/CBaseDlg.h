#pragma once

#include "platform/gfx/Surface.h"
#include "platform/ui/Dialog.h"
#include "skin/widgets/DeferredLooks.h"
#include "skin/widgets/SkinContext.h"

#include <string>

namespace lumetta {

// A borderless dialog whose surface is a skin picture, whose outline may follow a mask picture,
// that is moved by dragging its body and that no key closes. Controls are created from the
// layout between LoadSkin and ReleaseStatePictures (CreateControls), while the hover, pressed
// and disabled pictures exist.
//
// With deferLooks, a dialog created hidden reads its pictures when it is first shown (or drawn)
// instead: until then it only knows its size, from the normal picture's header, and its
// controls exist without looks. Pages that may never be shown then cost almost nothing.
class CBaseDlg : public ui::Dialog {
public:
    CBaseDlg();

    // A modeless child of parent made from templateId (pages use the empty child template).
    virtual bool CreateAsChild(int templateId, ui::Window* parent);
    virtual void LoadSkin();
    virtual void ReleaseStatePictures();
    // Draws the dialog's own content over the background during painting.
    virtual void DrawSkin(gfx::Painter&) {}

    // The window a press on the body moves: the dialog itself when it is a top-level skinned
    // dialog, else the outermost window it lives in.
    ui::Window* WindowToMove();

    // Reads the pictures and gives the controls their looks, when deferred and not done yet.
    void LoadLooks();
    bool LooksLoaded() const { return looksLoaded_; }
    // Reads the hover and pressed pictures and gives the controls those looks, when they were
    // left for later (stateLooksLater) and not done yet.
    void LoadStateLooks();
    bool StateLooksLoaded() const { return context.stateLooks == nullptr; }

    // Set before creation; for dialogs whose LoadSkin reads pictures and nothing more, and
    // whose controls take their looks through CreateSkinButton and CreateSkinSlider.
    bool deferLooks = false;
    // Set before creation: the dialog reads its mask, normal and disabled pictures at creation,
    // and its hover and pressed pictures only when LoadStateLooks is called, so that a window
    // whose first frame is awaited shows before those are decoded. Its controls look normal
    // under the pointer until then; every look the program itself sets is there from the start.
    bool stateLooksLater = false;
    std::u16string section = u"MAIN";
    // The picture folder under "Skins/", set by the creator.
    std::string skinFolder;
    gfx::Surface background, over, down, disabled;
    SkinContext context;

protected:
    // Reads the hover, pressed and disabled pictures that are not there (after
    // ReleaseStatePictures, for controls made later).
    void LoadStatePictures();
    // Derived dialogs create their controls here.
    virtual void CreateControls() {}
    // Shows the failure of a mask that gives no usable region.
    virtual void ShowMaskError();
    // Enter or Escape pressed anywhere in this top-level dialog, whichever control has the
    // focus: a question answers it (confirm or cancel); by default no key does anything.
    virtual void AnswerKey(int) {}

    bool onInitDialog() override;
    void paint(gfx::Painter& painter) override;
    void onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    bool preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                             ui::LParam lParam) override;
    void onDestroy() override;
    void onShow(bool visible) override;

private:
    // The size of the normal picture, read from its header.
    void SizeFromPicture();
    void PointContextAtPictures();

    DeferredLooks deferred_;
    DeferredLooks stateLooks_;
    bool looksLoaded_ = false;
};

} // namespace lumetta
