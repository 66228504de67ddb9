#pragma once

#include "device/channel/CommandCatalogue.h"
#include "platform/gfx/Geometry.h"
#include "skin/widgets/CBaseDlg.h"

namespace lumetta {

// Posted by an effect page to its parent after it changed the record.
inline constexpr ui::MessageId WM_EFFECT_CHANGED = 21506;

// The base of the pages shown inside the LED page: each edits one part of the record and tells
// its parent after every change; colours are edited by the LED page, a page only chooses whether
// that means its foreground or its background colour.
class CSubDlg : public CBaseDlg {
public:
    // The command channel, handed over by the LED page.
    CommandCatalogue* channel = nullptr;
    // The page's position inside the LED page, negated.
    gfx::Point backgroundOffset;

    virtual bool editsBackground() const { return editsBackground_; }
    // Shows the record's values.
    virtual void refresh() {}

protected:
    void notifyChanged();

    bool editsBackground_ = false;
};

} // namespace lumetta
