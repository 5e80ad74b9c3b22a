/*
 * Refreshes on enabling as well as in each Update; an unset callback is skipped.
 */
#include "game/common/LiveView.h"

void LiveView::OnEnable() {
    if (refresh) refresh();
}

void LiveView::Update() {
    if (refresh) refresh();
}
