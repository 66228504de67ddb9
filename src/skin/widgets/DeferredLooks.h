#pragma once

#include "skin/widgets/SkinContext.h"

#include <functional>
#include <vector>

namespace lumetta {

// The cuts that give a dialog's controls their looks from the dialog's pictures, held back
// while the dialog has not read its pictures yet (CBaseDlg::deferLooks).
class DeferredLooks {
public:
    // From now on, cuts are kept until run().
    void hold() { holding_ = true; }
    bool holding() const { return holding_; }
    // Runs `cut` at once, or keeps it while holding.
    void add(std::function<void()> cut) {
        if (holding_) {
            cuts_.push_back(std::move(cut));
        } else {
            cut();
        }
    }
    // Runs the kept cuts in the order they came; later ones run at once.
    void run() {
        holding_ = false;
        std::vector<std::function<void()>> cuts = std::move(cuts_);
        cuts_.clear();
        for (auto& cut : cuts) {
            cut();
        }
    }

private:
    bool holding_ = false;
    std::vector<std::function<void()>> cuts_;
};

// Runs `cut` now, or once the context's dialog has read its pictures.
inline void WithLooks(const SkinContext& context, std::function<void()> cut) {
    if (context.deferred) {
        context.deferred->add(std::move(cut));
    } else {
        cut();
    }
}

} // namespace lumetta
