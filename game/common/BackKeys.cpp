/*
 * Tries rows in the order they were added, so the topmost panel's row must be added first.
 */
#include "game/common/BackKeys.h"

BackKeyTable& BackKeyTable::Add(std::function<bool()> when, std::function<void()> act) {
    rows_.push_back({std::move(when), std::move(act)});
    return *this;
}

bool BackKeyTable::Press() const {
    for (const Row& r : rows_) {
        if (!r.when()) continue;
        if (r.act) r.act();
        return true;
    }
    return false;
}
