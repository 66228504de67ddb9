#pragma once

#include "lighting/model/EffectCode.h"
#include "lighting/model/LayerRecord.h"

#include <vector>

namespace lumetta {

// What the new-effect dialog offers, in its order: every addable effect the layer's list does
// not hold yet (all of them without a layer). MULTILAYER is no layer of itself; CUSTOMIZE is
// never offered.
std::vector<EffectCode> newEffectChoices(const LayerRecord* layer, bool layerMode);

// The dialog's list state: a code and a checked flag per item, and the code clicked last.
class NewEffectChecks {
public:
    explicit NewEffectChecks(std::vector<EffectCode> codes);

    // A click on item `index`: toggles its flag (an index past the items toggles nothing) and
    // makes `code` the current item code.
    void click(int index, EffectCode code);

    const std::vector<EffectCode>& codes() const { return codes_; }
    bool checked(int index) const { return checked_.at(index); }
    EffectCode currentCode() const { return current_; }
    // The checked codes in item order: what confirming adds.
    std::vector<EffectCode> chosen() const;

private:
    std::vector<EffectCode> codes_;
    std::vector<bool> checked_;
    EffectCode current_ = EffectCode::NONE;
};

} // namespace lumetta
